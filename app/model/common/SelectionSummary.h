// What the inspector shows of two or more selected items: their total, the largest, the reviewed
// count, the ones the stage and mark actions would take, and the largest few listed by name.
#pragma once

#include "core/decisions/ReviewIndex.h"
#include "core/decisions/StagingIndex.h"
#include "core/taxonomy/CategoryInstance.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bytemere {

struct SelectionSummary {
    std::int64_t totalBytes = 0;
    // The item with the most bytes; among equals the first selected. Absent for no items.
    std::optional<CategoryInstance> largest;
    // Items without a review mark of their own (one inside a reviewed folder counts), in selection order.
    std::vector<CategoryInstance> unreviewed;
    std::int64_t reviewedCount = 0;
    // Items neither staged nor inside a staged folder, in selection order.
    std::vector<CategoryInstance> unstaged;
    // The first `listedLimit` items by size, largest first; equal sizes keep selection order.
    std::vector<CategoryInstance> listed;
    // How many items the list leaves out.
    std::int64_t moreCount = 0;

    bool operator==(const SelectionSummary&) const = default;
};

[[nodiscard]] SelectionSummary summarizeSelection(const std::vector<CategoryInstance>& instances,
    const ReviewIndex& reviews, const StagingIndex& staging, std::int64_t listedLimit);

// The path a new multiple selection puts in the inspector: the first one that `old` lacked, else the
// only one; none when the selection only shrank to two or more (or to nothing).
[[nodiscard]] std::optional<std::string> newlyChosenPath(
    const std::set<std::string, std::less<>>& old, const std::set<std::string, std::less<>>& selection);

} // namespace bytemere
