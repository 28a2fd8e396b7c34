// What the main window's detail area and toolbar show for a state of the app-wide model, as plain
// values that tests check without widgets.
#pragma once

#include "app/model/app/MainMode.h"
#include "app/model/app/SidebarItem.h"

#include <optional>
#include <string>
#include <vector>

namespace bytemere {

struct DetailContent {
    enum class Kind { scanning, failed, mode, recommendations, staged, category, recommendation };

    Kind kind = Kind::scanning;
    MainMode mode = MainMode::tree; // mode only
    FileCategory category = FileCategory::other; // category only
    std::string text {}; // the recognizer id, or the failure's message

    bool operator==(const DetailContent&) const = default;
};

// The selection decides the view; without a selection or with places, the scan's folders: "Scanning…"
// until the first folder arrives (the failure's message instead when the scan could not start), then
// the view of the mode.
[[nodiscard]] DetailContent detailContent(const std::optional<SidebarItem>& selection, bool hasRoot,
    const std::optional<std::string>& failureMessage, MainMode mode);

// The mode picker shows only while the selection is exactly places (not when nothing is selected).
[[nodiscard]] bool showsModePicker(const std::optional<SidebarItem>& selection);

// The picker's modes in order: tree and blocks always, an experimental mode while experimental views
// are on or while it is the current mode.
[[nodiscard]] std::vector<MainMode> offeredModes(bool showExperimental, MainMode current);

// The mode after experimental views were switched off: blocks in place of an experimental mode.
[[nodiscard]] MainMode modeWithoutExperimental(MainMode current);

} // namespace bytemere
