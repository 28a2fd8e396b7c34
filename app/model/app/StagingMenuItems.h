// The staging items of menus that act on category instances: one item that stages those not staged yet
// and one that unstages those staged themselves; instances inside a staged folder get neither.
#pragma once

#include "core/decisions/StagingIndex.h"
#include "core/taxonomy/CategoryInstance.h"

#include <QString>

#include <vector>

namespace bytemere {

class AppModel;

struct StagingMenuItems {
    std::vector<CategoryInstance> toStage;
    QString stageTitle; // "Stage for Deletion", "Stage 2 Items for Deletion"; empty when nothing to stage
    std::vector<CategoryInstance> toUnstage;
    QString unstageTitle; // "Unstage", "Unstage 2 Items"; empty when nothing to unstage
    bool hasDivider = false; // after the items, whenever there were instances

    bool operator==(const StagingMenuItems&) const = default;
};

// Splits the instances by their staging state, keeping their order. The lists are fixed here: a menu
// item acts on what it counted, even if the staging list changes before it is chosen.
[[nodiscard]] StagingMenuItems stagingMenuItems(
    const StagingIndex& index, const std::vector<CategoryInstance>& instances);

// What the two items do.
void stageMenuInstances(AppModel& app, const StagingMenuItems& items);
void unstageMenuInstances(AppModel& app, const StagingMenuItems& items);

} // namespace bytemere
