// The staging flow from the user's side, in the order the user meets it: what "Stage for Deletion" and
// the Delete key act on and the command's title; staging the selected folders, instances or target, and
// unstaging them; then asking to remove staged items, the user's confirmation and the start of the run.
// The staging model keeps the list (StagingList), checks it against the disk (StagingReconciler) and runs
// the removal (RemovalRun). When a run ends, the app model lets go of what it removed (selection, review
// marks) and starts the scan asked for meanwhile (AppModel::deferredScan). Plain functions of the
// app-wide model, on the main thread.
#pragma once

#include "app/model/app/InspectorTarget.h"
#include "app/model/app/StagingModel.h"
#include "core/decisions/RemovalMethod.h"
#include "core/taxonomy/CategoryInstance.h"

#include <QString>

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace bytemere {

class AppModel;
class DirNode;

// --- What the staging command acts on

struct StagingSubject {
    struct Instances {
        std::vector<CategoryInstance> instances;
        bool operator==(const Instances&) const = default;
    };
    struct Target {
        InspectorTarget target;
        bool operator==(const Target&) const = default;
    };
    struct StagedOwners {
        std::vector<std::string> paths;
        bool operator==(const StagedOwners&) const = default;
    };

    std::variant<Instances, Target, StagedOwners> value;

    bool operator==(const StagingSubject&) const = default;
};

// What the staging command acts on now, worked out afresh from the selection.
[[nodiscard]] std::optional<StagingSubject> stagingSubject(AppModel& app);

// The staging command's title for the current subject ("Stage 2 Items for Deletion", "Unstage").
[[nodiscard]] QString stagingTitle(AppModel& app);

// Whether the staging command can act now: there is a subject and no removal is under way.
[[nodiscard]] bool canToggleStagingSubject(AppModel& app);

// Stages or unstages the subject; false, doing nothing, when there is none.
bool toggleStagingSubject(AppModel& app);

// The sidebar's Delete key: a selected recommendation's instances are staged, or unstaged when all are.
// False when the selection is anything else.
bool sidebarDeleteAction(AppModel& app);

// --- Staging

// Scanned folders, each with the recognizer of the folder or its nearest ancestor.
void stageNodes(AppModel& app, const std::vector<const DirNode*>& nodes);
// Instances keep their own safety; one that is a scanned folder takes the folder's size and flags.
void stageInstances(AppModel& app, const std::vector<CategoryInstance>& instances);
// The target's folder while the tree holds it, else the item as the target describes it.
void stageTarget(AppModel& app, const InspectorTarget& target);
// Unstages all when every instance is staged, else stages those neither staged nor inside a staged folder.
void toggleStaging(AppModel& app, const std::vector<CategoryInstance>& instances);

// --- Removal

// Prepares the confirmation of removing the staged items at `paths` (all staged items when absent): the
// staging model's pending removal, built from their entries in staging-list order. Nothing when none of
// the paths is staged, while a scan runs or while a removal runs.
void requestRemoval(AppModel& app, const std::optional<std::vector<std::string>>& paths, RemovalMethod method);

// The user confirmed `pending`: removes the paths that are still staged, in its order, unless a scan or a
// removal runs by now. The staging model checks each item again at its turn. False when nothing was
// started.
bool confirmRemoval(AppModel& app, const StagingModel::PendingRemoval& pending);

} // namespace bytemere
