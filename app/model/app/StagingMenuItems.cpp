/*
 * Builds the staging entries of a context menu for category instances and carries them out.
 * stagingMenuItems sorts the instances by their state in the index and fixes the lists and titles;
 * the two action functions later act on those same lists.
 */
#include "app/model/app/StagingMenuItems.h"

#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"

namespace bytemere {

StagingMenuItems stagingMenuItems(const StagingIndex& index, const std::vector<CategoryInstance>& instances)
{
    StagingMenuItems items;
    for (const CategoryInstance& instance : instances) {
        switch (index.state(instance.path)) {
        case StagedState::notStaged: items.toStage.push_back(instance); break;
        case StagedState::staged: items.toUnstage.push_back(instance); break;
        // An instance under a staged folder goes in neither list, yet it still counts toward
        // hasDivider.
        case StagedState::coveredByAncestor: break;
        }
    }
    if (!items.toStage.empty()) {
        // For example, three unstaged instances give "Stage 3 Items for Deletion"; with none, the
        // title stays empty.
        items.stageTitle = items.toStage.size() == 1
            ? QStringLiteral("Stage for Deletion")
            : QStringLiteral("Stage %1 Items for Deletion").arg(items.toStage.size());
    }
    if (!items.toUnstage.empty()) {
        items.unstageTitle = items.toUnstage.size() == 1
            ? QStringLiteral("Unstage")
            : QStringLiteral("Unstage %1 Items").arg(items.toUnstage.size());
    }
    items.hasDivider = !instances.empty();
    return items;
}

void stageMenuInstances(AppModel& app, const StagingMenuItems& items)
{
    if (!items.toStage.empty()) {
        app.stageInstances(items.toStage);
    }
}

void unstageMenuInstances(AppModel& app, const StagingMenuItems& items)
{
    // Unstaging goes through the staging model by path, so the instances are reduced to their
    // paths first.
    std::vector<std::string> paths;
    paths.reserve(items.toUnstage.size());
    for (const CategoryInstance& instance : items.toUnstage) {
        paths.push_back(instance.path);
    }
    if (!paths.empty()) {
        app.staging().unstage(paths);
    }
}

} // namespace bytemere
