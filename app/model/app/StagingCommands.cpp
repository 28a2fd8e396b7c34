/*
 * Turns the user's selection into staging commands and removal requests on the app model's staging
 * model. subjectInPlace picks what the command acts on, checking in a fixed order: a staged
 * sidebar row, a multiple selection of two or more, a selected recommendation group, the inspector
 * target, and then a recommendation row. stagingSubject copies that choice into a StagingSubject,
 * while stagingTitle and canToggleStagingSubject read it without copying. Toggling either unstages
 * paths or builds candidates from scan nodes, instances or a target and hands them to the staging
 * model in one call. Removal takes two calls: requestRemoval sets a pending removal, and
 * confirmRemoval starts it with the paths that are still staged.
 */
#include "app/model/app/StagingCommands.h"

#include "app/model/app/AppCommands.h"
#include "app/model/app/AppModel.h"
#include "app/model/app/RemovalRequest.h"
#include "app/model/app/StagedEntry.h"
#include "app/model/common/CategorySafety.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"

#include <algorithm>
#include <set>

namespace bytemere {
namespace {

// The instances of the multiple selection, else the target's path.
std::vector<std::string> selectedPaths(const AppModel& app)
{
    std::vector<std::string> paths;
    for (const CategoryInstance& instance : app.multiSelection()) {
        paths.push_back(instance.path);
    }
    // The target stands in only when the multiple selection is empty, so a selection of one
    // instance wins over the target.
    if (paths.empty() && app.target()) {
        paths.push_back(app.target()->path);
    }
    return paths;
}

} // namespace

// --- What the staging command acts on

namespace {

// The recommendation listed for `ruleID`, in the application's list; null when none.
const Recommendation* listedRecommendation(AppModel& app, const std::string& ruleID)
{
    // The first recommendation with a matching id wins; any later one with the same id is never
    // returned.
    for (const Recommendation& recommendation : app.recommendations(false)) {
        if (recommendation.id() == ruleID) {
            return &recommendation;
        }
    }
    return nullptr;
}

// The staging subject with the instances left where they are (the multiple selection, or a group of the
// application's list), so that the menu, which follows every version of a scan, copies none of a large
// recommendation's instances. Valid until the selection or the list changes.
struct SubjectInPlace {
    const std::vector<CategoryInstance>* instances = nullptr; // when the subject is instances
    std::optional<StagingSubject> other; // a target or staged owners
};

std::optional<SubjectInPlace> subjectInPlace(AppModel& app)
{
    // The order of the checks below decides the subject: a staged sidebar row comes first, then
    // two or more selected instances, then a recommendation group, then the target, and only when
    // there is no target a single recommendation row.
    const std::optional<SidebarItem>& sidebar = app.sidebarSelection();
    if (sidebar && sidebar->kind == SidebarItem::Kind::staged) {
        // Each selected path maps to the staged item that covers it, either itself or a staged
        // ancestor. When nothing covers any of them there is nothing to unstage, so there is no
        // subject.
        std::vector<std::string> owners = app.staging().stagedOwners(selectedPaths(app));
        if (owners.empty()) {
            return std::nullopt;
        }
        return SubjectInPlace {nullptr, StagingSubject {StagingSubject::StagedOwners {std::move(owners)}}};
    }
    // A multiple selection of exactly one falls through to the checks below.
    if (app.multiSelection().size() >= 2) {
        return SubjectInPlace {&app.multiSelection(), std::nullopt};
    }
    if (sidebar && sidebar->kind == SidebarItem::Kind::recommendations && app.selectedRecommendationGroup()) {
        if (const Recommendation* found = listedRecommendation(app, *app.selectedRecommendationGroup())) {
            return SubjectInPlace {&found->instances.items(), std::nullopt};
        }
    }
    if (const std::optional<InspectorTarget>& target = app.target()) {
        // A target inside a staged folder can be neither staged again nor unstaged on its own, so
        // the command has no subject.
        if (app.staging().index().state(target->path) == StagedState::coveredByAncestor) {
            return std::nullopt;
        }
        return SubjectInPlace {nullptr, StagingSubject {StagingSubject::Target {*target}}};
    }
    // Reached only when there is no target, so a recommendation row with an inspected item acts on
    // that item instead.
    if (sidebar && sidebar->kind == SidebarItem::Kind::recommendation) {
        if (const Recommendation* found = listedRecommendation(app, sidebar->ruleID)) {
            return SubjectInPlace {&found->instances.items(), std::nullopt};
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<StagingSubject> stagingSubject(AppModel& app)
{
    std::optional<SubjectInPlace> subject = subjectInPlace(app);
    if (!subject) {
        return std::nullopt;
    }
    // Only here are the instances copied, because the caller gets a value that outlives the
    // selection and the list.
    if (subject->instances != nullptr) {
        return StagingSubject {StagingSubject::Instances {*subject->instances}};
    }
    return std::move(subject->other);
}

bool toggleStagingSubject(AppModel& app)
{
    const std::optional<StagingSubject> subject = stagingSubject(app);
    if (!subject) {
        return false;
    }
    // Instances toggle as one group through toggleStaging. The target toggles on its own staged
    // state.
    if (const auto* instances = std::get_if<StagingSubject::Instances>(&subject->value)) {
        toggleStaging(app, instances->instances);
    } else if (const auto* target = std::get_if<StagingSubject::Target>(&subject->value)) {
        // coveredByAncestor never reaches this branch, because subjectInPlace answers no subject
        // for such a target.
        if (app.staging().index().state(target->target.path) == StagedState::staged) {
            app.staging().unstage({target->target.path});
        } else {
            stageTarget(app, target->target);
        }
    } else if (const auto* owners = std::get_if<StagingSubject::StagedOwners>(&subject->value)) {
        // Staged owners were found on the staged list, so they can only be unstaged.
        app.staging().unstage(owners->paths);
    }
    return true;
}

QString stagingTitle(AppModel& app)
{
    const QString stage = QStringLiteral("Stage for Deletion");
    const QString unstage = QStringLiteral("Unstage");
    // Reads the subject in place, so asking for the title never copies a large recommendation's
    // instances.
    const std::optional<SubjectInPlace> subject = subjectInPlace(app);
    if (!subject) {
        return stage;
    }
    const StagingIndex& index = app.staging().index();
    if (const std::vector<CategoryInstance>* instances = subject->instances) {
        const auto n = static_cast<qsizetype>(instances->size());
        // The group counts as staged only when each instance is staged itself. For example, 3
        // instances with 2 staged and 1 covered by a staged folder read "Stage 3 Items for
        // Deletion", which matches toggleStaging staging rather than unstaging them.
        const bool allStaged = std::all_of(instances->begin(), instances->end(),
            [&](const CategoryInstance& instance) { return index.state(instance.path) == StagedState::staged; });
        if (allStaged) {
            return n == 1 ? unstage : QStringLiteral("Unstage %1 Items").arg(n);
        }
        return n == 1 ? stage : QStringLiteral("Stage %1 Items for Deletion").arg(n);
    }
    // With no instances, `other` is always set, because subjectInPlace fills exactly one of the
    // two.
    if (const auto* target = std::get_if<StagingSubject::Target>(&subject->other->value)) {
        return index.state(target->target.path) == StagedState::staged ? unstage : stage;
    }
    // StagedOwners is the only variant left, since subjectInPlace never puts Instances into
    // `other`.
    const auto& owners = std::get<StagingSubject::StagedOwners>(subject->other->value);
    const auto n = static_cast<qsizetype>(owners.paths.size());
    return n == 1 ? unstage : QStringLiteral("Unstage %1 Items").arg(n);
}

bool canToggleStagingSubject(AppModel& app)
{
    // A removal under way blocks the command even when a subject exists.
    return !app.staging().isRemoving() && subjectInPlace(app).has_value();
}

bool sidebarDeleteAction(AppModel& app)
{
    const std::optional<SidebarItem>& sidebar = app.sidebarSelection();
    if (!sidebar || sidebar->kind != SidebarItem::Kind::recommendation) {
        return false;
    }
    // Acts only on a single recommendation row, not on a group, and looks the rule up through
    // recommendationForRule.
    const std::optional<Recommendation> found = recommendationForRule(app, sidebar->ruleID);
    if (!found) {
        return false;
    }
    toggleStaging(app, found->instances);
    return true;
}

// --- Staging

void stageNodes(AppModel& app, const std::vector<const DirNode*>& nodes)
{
    std::vector<StagingModel::Candidate> candidates;
    candidates.reserve(nodes.size());
    for (const DirNode* node : nodes) {
        StagingModel::Candidate candidate;
        candidate.path = node->path();
        // A node with an empty name is shown under its full path.
        candidate.name = QString::fromUtf8(node->name().empty() ? std::string_view(node->path()) : node->name());
        candidate.bytes = node->totalBytes();
        candidate.isDirectory = true;
        candidate.isDataless = node->flags().contains(NodeFlags::dataless);
        candidate.ruleID = nearestRuleID(*node);
        // The category is always the staged folder's own, not that of the folder carrying the rule id.
        // A folder with no bytes counted yet (unmeasured, unreadable, reached twice) has no category to
        // vouch for it: without a rule its safety is unknown.
        const auto bytes = node->bytesByCategory();
        const bool countsNothing
            = std::all_of(bytes.begin(), bytes.end(), [](std::int64_t value) { return value == 0; });
        // With no counted bytes the category stays empty, so the safety helpers below decide
        // without one.
        const std::optional<FileCategory> category
            = countsNothing ? std::nullopt : dominantCategory(node->bytesByCategory());
        // There are three cases: no rule id, a rule id the heuristics resolve, and one they no
        // longer resolve. Only the middle case takes the rule's own safety.
        if (!candidate.ruleID) {
            candidate.safety = safetyWithoutRule(category);
        } else if (const HeuristicRule* rule = app.heuristics().rule(*candidate.ruleID)) {
            candidate.safety = rule->safety;
        } else {
            candidate.safety = safetyForUnresolvedRule(category);
        }
        candidates.push_back(std::move(candidate));
    }
    // All the candidates go to the staging model in a single call.
    app.staging().stage(candidates);
}

void stageInstances(AppModel& app, const std::vector<CategoryInstance>& instances)
{
    std::vector<StagingModel::Candidate> candidates;
    candidates.reserve(instances.size());
    for (const CategoryInstance& instance : instances) {
        StagingModel::Candidate candidate;
        // A path still in the scanned tree takes its live name, size and dataless flag from the
        // node. The instance's own rule id wins over the node's nearest one.
        if (const DirNode* node = app.session().nodeForPath(instance.path)) {
            candidate.path = node->path();
            candidate.name = QString::fromUtf8(node->name().empty() ? std::string_view(node->path()) : node->name());
            candidate.bytes = node->totalBytes();
            candidate.isDirectory = true;
            candidate.isDataless = node->flags().contains(NodeFlags::dataless);
            candidate.ruleID = instance.ruleID ? instance.ruleID : nearestRuleID(*node);
        } else {
            // Without a node the instance's recorded values stand, and isDataless keeps its
            // default of false.
            candidate.path = instance.path;
            candidate.name = QString::fromStdString(instance.name.empty() ? instance.path : instance.name);
            candidate.bytes = instance.bytes;
            candidate.isDirectory = instance.isDirectory;
            candidate.ruleID = instance.ruleID;
        }
        // Safety always comes from the instance, whichever branch filled in the rest.
        candidate.safety = instance.safety;
        candidates.push_back(std::move(candidate));
    }
    app.staging().stage(candidates);
}

void toggleStaging(AppModel& app, const std::vector<CategoryInstance>& instances)
{
    const StagingIndex& index = app.staging().index();
    std::vector<CategoryInstance> notStaged;
    std::size_t staged = 0;
    for (const CategoryInstance& instance : instances) {
        switch (index.state(instance.path)) {
        // Each instance is counted once, by its own state. Covered instances are neither counted
        // as staged nor collected.
        case StagedState::staged: ++staged; break;
        case StagedState::notStaged: notStaged.push_back(instance); break;
        case StagedState::coveredByAncestor: break;
        }
    }
    // Unstaging needs every instance to be staged itself; an empty list also matches (0 == 0) and
    // unstages nothing. Otherwise only the notStaged instances are staged. For example, with 1
    // staged, 1 covered and 1 not staged, only the last one is staged.
    if (staged == instances.size()) {
        std::vector<std::string> paths;
        paths.reserve(instances.size());
        for (const CategoryInstance& instance : instances) {
            paths.push_back(instance.path);
        }
        app.staging().unstage(paths);
    } else {
        stageInstances(app, notStaged);
    }
}

void stageTarget(AppModel& app, const InspectorTarget& target)
{
    // While the tree holds the target's folder, stageNodes derives the safety from the folder's
    // categories and nearest rule.
    if (const DirNode* node = app.targetNode(target)) {
        stageNodes(app, {node});
        return;
    }
    StagingModel::Candidate candidate;
    candidate.path = target.path;
    candidate.name = QString::fromStdString(target.name.empty() ? target.path : target.name);
    candidate.bytes = target.bytes;
    candidate.isDirectory = target.isDirectory;
    candidate.ruleID = target.ruleID;
    candidate.isDataless = target.isDataless;
    // Without a node there are no categories to go by, so a missing or unresolved rule gives
    // unknown safety.
    const HeuristicRule* rule = target.ruleID ? app.heuristics().rule(*target.ruleID) : nullptr;
    candidate.safety = rule != nullptr ? rule->safety : SafetyClass::unknown;
    app.staging().stage({candidate});
}

// --- Removal

void requestRemoval(AppModel& app, const std::optional<std::vector<std::string>>& paths, RemovalMethod method)
{
    // Entries keep the staging-list order. The filter only drops entries and never reorders them,
    // and wanted paths that are not staged simply match nothing.
    std::vector<StagedEntry> entries = stagedEntries(app);
    if (paths) {
        const std::set<std::string, std::less<>> wanted(paths->begin(), paths->end());
        std::erase_if(entries, [&](const StagedEntry& entry) { return !wanted.contains(entry.path); });
    }
    // The check runs after filtering, so a request naming only unstaged paths returns without
    // touching the pending removal.
    if (entries.empty() || app.session().isScanning() || app.staging().isRemoving()) {
        return;
    }
    app.staging().setPendingRemoval(makePendingRemoval(entries, method));
}

bool confirmRemoval(AppModel& app, const StagingModel::PendingRemoval& pending)
{
    // A scan or a removal may have started while the dialog was open, so the checks from
    // requestRemoval are made again.
    if (app.session().isScanning() || app.staging().isRemoving()) {
        return false;
    }
    // Only what the dialog named, less what stopped being staged while it was open.
    std::vector<std::string> paths;
    for (const std::string& path : pending.paths) {
        if (app.staging().index().item(path) != nullptr) {
            paths.push_back(path);
        }
    }
    if (paths.empty()) {
        return false;
    }
    app.staging().remove(paths, pending.method);
    // Whether a run started is read back from isRemoving rather than assumed.
    return app.staging().isRemoving();
}

} // namespace bytemere
