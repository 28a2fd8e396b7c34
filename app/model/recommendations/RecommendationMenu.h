// The context menus of the recommendation panes as plain values: each entry with its title and what
// it acts on, fixed when the menu is built; and running an entry against the app-wide model.
#pragma once

#include "core/decisions/ReviewIndex.h"
#include "core/decisions/StagingIndex.h"
#include "core/taxonomy/CategoryInstance.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

namespace bytemere {

class AppModel;

struct RecommendationMenuEntry {
    enum class Action : std::uint8_t {
        divider,
        quickLook, // the host previews `paths`
        showInTree, // paths.front()
        stage, // instances
        unstage, // paths
        markReviewed, // instances, in one write
        removeReviewedMarks // paths: the marks' stored paths, in one write
    };

    Action action = Action::divider;
    QString title;
    std::vector<CategoryInstance> instances;
    std::vector<std::string> paths;

    bool operator==(const RecommendationMenuEntry&) const = default;
};

using RecommendationMenu = std::vector<RecommendationMenuEntry>;

namespace recommendationMenu {

// The staging menu items (StagingMenuItems) as entries: "Stage for Deletion" (or "Stage 2 Items for Deletion") for
// those not staged, "Unstage" (or "Unstage 2 Items") for those staged themselves, then a divider;
// instances inside a staged folder get neither. Nothing at all for no instances.
[[nodiscard]] RecommendationMenu stagingItems(
    const std::vector<CategoryInstance>& instances, const StagingIndex& staging);

// The review items for a list of instances: "Mark as Reviewed" (or "Mark 2 Items as Reviewed") for those
// without a mark of their own, "Remove Reviewed Mark" (or "Remove 2 Reviewed Marks") for those with
// one. An instance covered only by a reviewed folder above it counts as unmarked.
[[nodiscard]] RecommendationMenu reviewItems(const std::vector<CategoryInstance>& instances, const ReviewIndex& review);

// Runs an entry; quickLook and divider are the host's and do nothing here.
void perform(AppModel& app, const RecommendationMenuEntry& entry);

} // namespace recommendationMenu
} // namespace bytemere
