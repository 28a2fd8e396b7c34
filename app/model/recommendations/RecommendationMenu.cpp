/*
 * Builds the recommendation panes' menu entries from the staging and review indexes, and runs an
 * entry against AppModel. The staging entries are a translation of stagingMenuItems' answer. The
 * review entries come from splitting the instances by whether the review index holds a mark at
 * their path. Each entry carries its targets as instances or as paths, fixed when it is built, so
 * perform needs no index.
 */
#include "app/model/recommendations/RecommendationMenu.h"

#include "app/model/app/AppModel.h"
#include "app/model/app/StagingMenuItems.h"
#include "app/model/app/StagingModel.h"

namespace bytemere::recommendationMenu {

namespace {

using Action = RecommendationMenuEntry::Action;

// A count of 1 uses the singular title; any other count fills %1, so 3 gives "Mark 3 Items as
// Reviewed".
QString counted(const QString& one, const QString& many, std::size_t count)
{
    return count == 1 ? one : many.arg(count);
}

} // namespace

RecommendationMenu stagingItems(const std::vector<CategoryInstance>& instances, const StagingIndex& staging)
{
    const StagingMenuItems items = stagingMenuItems(staging, instances);
    RecommendationMenu menu;
    if (!items.toStage.empty()) {
        // Stage carries whole instances; unstage carries only paths, taken from the instances in
        // toUnstage.
        menu.push_back({Action::stage, items.stageTitle, items.toStage, {}});
    }
    if (!items.toUnstage.empty()) {
        std::vector<std::string> paths;
        for (const CategoryInstance& instance : items.toUnstage) {
            paths.push_back(instance.path);
        }
        menu.push_back({Action::unstage, items.unstageTitle, {}, std::move(paths)});
    }
    if (items.hasDivider) {
        // A default entry is the divider: its action is divider and its title is empty.
        menu.push_back({});
    }
    return menu;
}

RecommendationMenu reviewItems(const std::vector<CategoryInstance>& instances, const ReviewIndex& review)
{
    RecommendationMenu menu;
    std::vector<CategoryInstance> unmarked;
    std::vector<std::string> marked;
    for (const CategoryInstance& instance : instances) {
        // A marked instance contributes the mark's own stored path, which is what
        // removeReviewedMarks acts on.
        if (const ReviewMark* mark = review.mark(instance.path)) {
            marked.push_back(mark->path);
        } else {
            unmarked.push_back(instance);
        }
    }
    if (!unmarked.empty()) {
        const QString title
            = counted(QStringLiteral("Mark as Reviewed"), QStringLiteral("Mark %1 Items as Reviewed"), unmarked.size());
        // The unmarked copies move into the entry, which then owns them.
        menu.push_back({Action::markReviewed, title, std::move(unmarked), {}});
    }
    if (!marked.empty()) {
        const QString title = counted(
            QStringLiteral("Remove Reviewed Mark"), QStringLiteral("Remove %1 Reviewed Marks"), marked.size());
        menu.push_back({Action::removeReviewedMarks, title, {}, std::move(marked)});
    }
    return menu;
}

void perform(AppModel& app, const RecommendationMenuEntry& entry)
{
    switch (entry.action) {
    case Action::divider:
    case Action::quickLook: return;
    case Action::showInTree:
        // showInTree with no paths does nothing; otherwise it reveals only the first path.
        if (!entry.paths.empty()) {
            app.revealInTree(entry.paths.front());
        }
        return;
    case Action::stage: app.stageInstances(entry.instances); return;
    case Action::unstage: app.staging().unstage(entry.paths); return;
    case Action::markReviewed: app.markInstancesReviewed(entry.instances); return;
    case Action::removeReviewedMarks: app.removeReviewMarks(entry.paths); return;
    }
}

} // namespace bytemere::recommendationMenu
