/*
 * Builds the multi-selection summary in one pass over the items, then a size-ordered list cut to
 * the limit. It also finds which path a changed selection newly adds, for the inspector.
 */
#include "app/model/common/SelectionSummary.h"

#include <algorithm>

namespace bytemere {

SelectionSummary summarizeSelection(const std::vector<CategoryInstance>& instances, const ReviewIndex& reviews,
    const StagingIndex& staging, std::int64_t listedLimit)
{
    SelectionSummary summary;
    for (const CategoryInstance& instance : instances) {
        summary.totalBytes += instance.bytes;
        if (!summary.largest || instance.bytes > summary.largest->bytes) {
            summary.largest = instance;
        }
        if (reviews.mark(instance.path) == nullptr) {
            summary.unreviewed.push_back(instance);
        }
        if (staging.state(instance.path) == StagedState::notStaged) {
            summary.unstaged.push_back(instance);
        }
    }
    // Reviewed is everything not unreviewed, e.g. 5 items with 2 unmarked give 3.
    summary.reviewedCount
        = static_cast<std::int64_t>(instances.size()) - static_cast<std::int64_t>(summary.unreviewed.size());
    summary.listed = instances;
    std::stable_sort(summary.listed.begin(), summary.listed.end(),
        [](const CategoryInstance& a, const CategoryInstance& b) { return a.bytes > b.bytes; });
    // A negative limit counts as 0, so nothing is listed and moreCount is the whole selection,
    // e.g. 4 items with limit -1 give moreCount 4.
    const auto limit = static_cast<std::size_t>(std::max<std::int64_t>(listedLimit, 0));
    if (summary.listed.size() > limit) {
        summary.moreCount = static_cast<std::int64_t>(summary.listed.size() - limit);
        summary.listed.resize(limit);
    }
    return summary;
}

std::optional<std::string> newlyChosenPath(
    const std::set<std::string, std::less<>>& old, const std::set<std::string, std::less<>>& selection)
{
    // The set iterates in string order, so the first newcomer is the smallest new path by that
    // order, not the first one added.
    for (const std::string& path : selection) {
        if (!old.contains(path)) {
            return path;
        }
    }
    if (selection.size() == 1) {
        return *selection.begin();
    }
    return std::nullopt;
}

} // namespace bytemere
