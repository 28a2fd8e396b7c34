// What the staged summary in the inspector shows, as plain values: the count line, the total, the risk
// groups with their share of the composition bar, and the lines of the last removal's report.
#pragma once

#include "app/model/app/StagedEntry.h"
#include "app/model/app/StagingModel.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace bytemere {

// "1 item", "3 items", or "Nothing left to act on" with no entries.
[[nodiscard]] QString stagedCountLine(std::size_t entryCount);

// The width of each group's segment in a bar `barWidth` wide: the group's share of the room left
// between 2-point gaps, at least 3 points.
[[nodiscard]] std::vector<double> compositionWidths(
    const std::vector<StagedRiskGroup>& groups, std::int64_t total, double barWidth);

// The caption under a group's title: "3 items. " and the risk's explanation.
[[nodiscard]] QString groupCaption(const StagedRiskGroup& group);

// The report of a removal run as the summary writes it.
struct RemovalReportLines {
    std::optional<QString> success; // "Moved 2 items (1.5 GB) to the Trash."
    std::optional<QString> trashNote; // "The space comes back when you empty the Trash."
    std::optional<QString> failure; // "1 item couldn’t be removed and is still staged."

    bool operator==(const RemovalReportLines&) const = default;
};

[[nodiscard]] RemovalReportLines reportLines(const StagingModel::Report& report);
// The report's outcome and failures as one spoken text; empty when it has neither.
[[nodiscard]] QString reportAnnouncement(const StagingModel::Report& report);

} // namespace bytemere
