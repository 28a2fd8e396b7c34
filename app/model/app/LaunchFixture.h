// What a demonstration launch does once the main window is up: scan the demonstration tree in one
// piece, then stage the BYTEMERE_STAGE paths, select the BYTEMERE_VIEW view and zoom into the
// BYTEMERE_SCOPE folder, in that order. A normal launch does none of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere {

class AppModel;

// Starts the one-shot scan of the demonstration's root; when it completes (and the model still
// exists) applies the launch options with the scope as it was when the scan started. Nothing without
// a demonstration. A replaced or cancelled scan applies nothing.
void runLaunchFixture(AppModel& app);

// The completion of the demonstration scan: stage, then view, then scope.
void applyLaunchOptions(AppModel& app, const std::optional<std::string>& scopePath);

// Selects a view mode or sidebar item by its exact (case-sensitive) name: "tree", "blocks" or
// "treemap", "map" or "voronoi" or "strata", "icicle", "recommendations", "staged",
// "recommendation:<id>", "category:<case name>". Anything else changes nothing.
void applyLaunchView(AppModel& app, const std::optional<std::string>& view);

// The pieces of a comma-separated list, empty ones dropped, blanks kept as written.
[[nodiscard]] std::vector<std::string> launchStagePaths(std::string_view value);

} // namespace bytemere
