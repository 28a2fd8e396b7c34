/*
 * Keeps the main window's navigation state in step with the scanned tree held by ScanSessionModel.
 * Each setter stores a value and emits its signal through setAndNotify, while slots connected in
 * the constructor react to the session's scan-identity, version, node-table and vanished-folder
 * signals. A folder target carries a node id and a path, and targetNode trusts the id only while
 * that node still has the path. revealInTree, scopeInto, scopeUp and selectInstance each combine
 * several setters into one navigation step, and forget and dropScopeIfGone let go of whatever
 * refers to folders that left the tree.
 */
#include "app/model/app/NavigationModel.h"

#include "app/model/common/SetAndNotify.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/decisions/HomePath.h"
#include "core/platform/FileAccess.h"

#include <QUuid>

#include <algorithm>

namespace bytemere {
namespace {

// "/a/b" gives "/a", "/a" gives "/", "/" stays "/"; a "/" at the end is ignored first.
std::string deletingLastPathComponent(std::string path)
{
    // Trailing slashes go first, so "/a/b/" is cut at the slash before b rather than at the last
    // character; a name with no slash at all gives an empty string.
    path = platform::withoutTrailingSlashes(std::move(path));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return {};
    }
    // A slash at index 0 means the parent is the root: "/a" has its last slash at 0 and gives "/".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Whether `path` lies below `folder`, not at it. Every other absolute path lies below "/".
bool isStrictlyInside(std::string_view path, std::string_view folder)
{
    if (folder == "/") {
        return path.size() > 1 && path.front() == '/';
    }
    // Example with folder "/a": "/a/b" passes (longer than 3, starts with "/a", '/' at index 2);
    // "/abc" fails the slash check and "/a" itself fails the length check.
    return path.size() > folder.size() + 1 && path.starts_with(folder) && path[folder.size()] == '/';
}

} // namespace

std::optional<std::string> nearestRuleID(const DirNode& node)
{
    // Starts at the folder itself and climbs through parent() until nullptr, so the folder's own
    // recognizer wins over any ancestor's.
    for (const DirNode* folder = &node; folder != nullptr; folder = folder->parent()) {
        if (const std::string* ruleID = folder->ruleID()) {
            return *ruleID;
        }
    }
    return std::nullopt;
}

NavigationModel::NavigationModel(ScanSessionModel& session, QObject* parent)
    : QObject(parent)
    , session_(session)
{
    // A new or closed scan clears only the scan-bound selections; every tree version brings a
    // folder target up to date.
    connect(&session_, &ScanSessionModel::scanIdentityChanged, this, &NavigationModel::clearScanSelection);
    connect(&session_, &ScanSessionModel::versionChanged, this, &NavigationModel::refreshTargetFromTree);
    // A folder deleted before the scan read it leaves the tree mid-scan; the view zoomed into it goes up.
    connect(&session_, &ScanSessionModel::nodesByIDChanged, this, &NavigationModel::dropScopeIfGone);
    // And the selection and the inspector let go of it, as of a removed item.
    connect(&session_, &ScanSessionModel::foldersVanished, this, [this](const std::vector<std::string>& paths) {
        forget([&paths](std::string_view path) {
            return std::any_of(
                paths.begin(), paths.end(), [path](const std::string& gone) { return isAtOrInside(path, gone); });
        });
    });
}

void NavigationModel::setSidebarSelection(const std::optional<SidebarItem>& value)
{
    setAndNotify(this, sidebarSelection_, value, &NavigationModel::sidebarSelectionChanged);
}

void NavigationModel::setMainMode(MainMode value)
{
    setAndNotify(this, mainMode_, value, &NavigationModel::mainModeChanged);
}

void NavigationModel::setScopeNodeID(const std::optional<std::uint32_t>& value)
{
    setAndNotify(this, scopeNodeID_, value, &NavigationModel::scopeNodeIDChanged);
}

void NavigationModel::setTarget(const std::optional<InspectorTarget>& value)
{
    setAndNotify(this, target_, value, &NavigationModel::targetChanged);
}

void NavigationModel::updateTarget(const std::function<void(InspectorTarget&)>& change)
{
    if (target_) {
        change(*target_);
        emit targetChanged();
    }
}

void NavigationModel::setMultiSelection(const std::vector<CategoryInstance>& value)
{
    setAndNotify(this, multiSelection_, value, &NavigationModel::multiSelectionChanged);
}

void NavigationModel::setSelectedRecommendationGroup(const std::optional<std::string>& value)
{
    setAndNotify(this, selectedRecommendationGroup_, value, &NavigationModel::selectedRecommendationGroupChanged);
}

void NavigationModel::setTreeReveal(const std::optional<TreeReveal>& value)
{
    setAndNotify(this, treeReveal_, value, &NavigationModel::treeRevealChanged);
}

DirNode* NavigationModel::scopeNode() const
{
    // A stale id whose node is gone gives nullptr rather than falling back to the root.
    return scopeNodeID_ ? session_.nodeForID(*scopeNodeID_) : session_.root();
}

DirNode* NavigationModel::targetNode(const InspectorTarget& target) const
{
    if (!target.nodeID) {
        return nullptr;
    }
    DirNode* node = session_.nodeForID(*target.nodeID);
    return node != nullptr && node->hasPath(target.path) ? node : nullptr;
}

InspectorTarget NavigationModel::targetForNode(const DirNode& node)
{
    // logicalBytes stays unset for a folder, and the inaccessible flag becomes isUnreadable.
    InspectorTarget target;
    target.path = node.path();
    target.name = node.name();
    target.isDirectory = true;
    target.bytes = node.totalBytes();
    target.modifiedSec = node.newestMtimeSec();
    target.ruleID = nearestRuleID(node);
    target.nodeID = node.id();
    target.isMeasured = node.flags().contains(NodeFlags::measured);
    target.isDataless = node.flags().contains(NodeFlags::dataless);
    target.isAlreadyCounted = node.flags().contains(NodeFlags::alreadyCounted);
    target.isUnreadable = node.flags().contains(NodeFlags::inaccessible);
    return target;
}

void NavigationModel::refreshTargetFromTree()
{
    if (!target_) {
        return;
    }
    const DirNode* node = targetNode(*target_);
    if (node == nullptr) {
        return;
    }
    // Only the fields a scan changes are copied over; path, name, ruleID and nodeID of the held
    // target stay, and because setTarget compares whole targets, an unchanged node emits nothing.
    const InspectorTarget current = targetForNode(*node);
    InspectorTarget refreshed = *target_;
    refreshed.bytes = current.bytes;
    refreshed.modifiedSec = current.modifiedSec;
    refreshed.isMeasured = current.isMeasured;
    refreshed.isDataless = current.isDataless;
    refreshed.isAlreadyCounted = current.isAlreadyCounted;
    refreshed.isUnreadable = current.isUnreadable;
    setTarget(refreshed);
}

void NavigationModel::revealInTree(const std::string& path)
{
    DirNode* node = session_.nodeForPath(path);
    // The holding folder is the node's parent when the path is a scanned folder below the root;
    // otherwise it is looked up by the path's parent folder, which is how a file or the root is
    // handled.
    DirNode* holding = node != nullptr && node->parent() != nullptr
        ? node->parent()
        : session_.nodeForPath(deletingLastPathComponent(path));
    if (node == nullptr && holding == nullptr) {
        return;
    }
    // The current scope is a candidate only when the path lies strictly below it; revealing the
    // scope folder itself, or a path outside it, starts with no candidate.
    DirNode* candidate = scopeNode();
    if (candidate != nullptr && !isStrictlyInside(path, candidate->path())) {
        candidate = nullptr;
    }
    // Climbing from the holding folder, reaching the candidate keeps it, while a package met first
    // becomes the scope. Example: scope /A, path /A/P.app/x with P.app a package: the climb starts
    // at /A/P.app, which is a package, so /A/P.app becomes the scope. No candidate and no package
    // leaves the scope absent, that is the root.
    for (DirNode* folder = holding; folder != nullptr; folder = folder->parent()) {
        if (candidate != nullptr && folder->id() == candidate->id()) {
            break;
        }
        if (folder->flags().contains(NodeFlags::package)) {
            candidate = folder;
            break;
        }
    }
    setScopeNodeID(candidate != nullptr ? std::optional<std::uint32_t>(candidate->id()) : std::nullopt);
    setSidebarSelection(SidebarItem::places());
    setMainMode(MainMode::tree);
    setMultiSelection({});
    if (node != nullptr) {
        setTarget(targetForNode(*node));
    } else if (const std::optional<CategoryInstance> file = session_.fileInstanceForPath(path)) {
        selectInstance(*file);
    }
    // A fresh UUID in every request keeps two reveals of the same path from being equal values.
    setTreeReveal(TreeReveal {QUuid::createUuid(), path});
}

void NavigationModel::selectInstance(const CategoryInstance& instance)
{
    const DirNode* node = session_.nodeForPath(instance.path);
    InspectorTarget target;
    target.path = instance.path;
    target.name = instance.name;
    target.isDirectory = instance.isDirectory;
    target.bytes = instance.bytes;
    // A scanned folder reports the newest modification inside it; a file's time comes from the
    // session.
    target.modifiedSec = node != nullptr ? node->newestMtimeSec() : session_.fileModifiedSec(instance.path);
    target.ruleID = instance.ruleID;
    target.nodeID = node != nullptr ? std::optional<std::uint32_t>(node->id()) : std::nullopt;
    // Any unscanned item counts as measured, and a folder only once its flag says so; the
    // dataless, already-counted and unreadable flags stay false here.
    target.isMeasured = node == nullptr || node->flags().contains(NodeFlags::measured);
    setTarget(target);
}

void NavigationModel::scopeInto(const DirNode& node)
{
    // A folder with no child folders is entered only in tree mode and only when filesInFolder
    // lists something for it.
    if (node.children().empty() && (mainMode_ != MainMode::tree || session_.filesInFolder(node)->empty())) {
        return;
    }
    if (node.flags().contains(NodeFlags::package)) {
        return;
    }
    setScopeNodeID(node.id());
}

void NavigationModel::scopeUp()
{
    const DirNode* scope = scopeNode();
    // At the root, with a stale scope or without a scan, the scope becomes absent and the target
    // is left alone; from a child of the root the root's id is set, and one more call then clears
    // it.
    if (scope == nullptr || scope->parent() == nullptr) {
        setScopeNodeID(std::nullopt);
        return;
    }
    setScopeNodeID(scope->parent()->id());
    // The selection lands on the folder left, as the keyboard does in a file manager: what was selected
    // inside it is out of sight now.
    setTarget(targetForNode(*scope));
}

void NavigationModel::reset()
{
    // The main mode and the tree outline memory are left as they are.
    setScopeNodeID(std::nullopt);
    setTarget(std::nullopt);
    setSidebarSelection(SidebarItem::places());
    clearScanSelection();
}

void NavigationModel::forget(const std::function<bool(std::string_view)>& isGone)
{
    if (target_ && isGone(target_->path)) {
        setTarget(std::nullopt);
    }
    // Filters a copy so setMultiSelection receives a different value and emits; erase_if returns
    // how many were removed.
    std::vector<CategoryInstance> kept = multiSelection_;
    if (std::erase_if(kept, [&isGone](const CategoryInstance& instance) { return isGone(instance.path); }) > 0) {
        setMultiSelection(kept);
    } else {
        // Its observers look again even when none of the selected items went: what they show beside
        // them (totals, the staged state, the inspector) may have changed with what did.
        emit multiSelectionChanged();
    }
    // The scope is checked against the session's tree, not against isGone.
    dropScopeIfGone();
}

void NavigationModel::dropScopeIfGone()
{
    // An absent scope already means the root, so only a present id that nodeForID no longer finds
    // is cleared.
    if (scopeNodeID_ && session_.nodeForID(*scopeNodeID_) == nullptr) {
        setScopeNodeID(std::nullopt);
    }
}

void NavigationModel::clearScanSelection()
{
    // The target and the scope are kept; only the selections tied to a scan are cleared.
    setMultiSelection({});
    setSelectedRecommendationGroup(std::nullopt);
}

} // namespace bytemere
