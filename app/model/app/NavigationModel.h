// The main window's selection and navigation: the sidebar selection, the main mode, the scope folder, the
// inspector target, the multiple selection, the selected recommendation group and the requests to reveal a
// path in the tree, with what ties them to the scanned tree. Follows the session: a new or closed scan drops
// the instances selected in it, a change of the tree brings a folder target up to date, and a folder the
// scan finds gone leaves the target, the multiple selection and the scope. Lives on the main thread.
#pragma once

#include "app/model/app/InspectorTarget.h"
#include "app/model/app/MainMode.h"
#include "app/model/app/SidebarItem.h"
#include "app/model/app/TreeOutlineMemory.h"
#include "app/model/app/TreeReveal.h"
#include "core/taxonomy/CategoryInstance.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere {

class DirNode;
class ScanSessionModel;

// The recognizer of the folder or of its nearest ancestor that has one.
[[nodiscard]] std::optional<std::string> nearestRuleID(const DirNode& node);

class NavigationModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(std::optional<bytemere::SidebarItem> sidebarSelection READ sidebarSelection WRITE setSidebarSelection
            NOTIFY sidebarSelectionChanged)
    Q_PROPERTY(bytemere::MainMode mainMode READ mainMode WRITE setMainMode NOTIFY mainModeChanged)
    Q_PROPERTY(std::optional<std::uint32_t> scopeNodeID READ scopeNodeID WRITE setScopeNodeID NOTIFY scopeNodeIDChanged)
    Q_PROPERTY(std::optional<bytemere::InspectorTarget> target READ target WRITE setTarget NOTIFY targetChanged)
    Q_PROPERTY(std::vector<bytemere::CategoryInstance> multiSelection READ multiSelection WRITE setMultiSelection NOTIFY
            multiSelectionChanged)
    Q_PROPERTY(std::optional<std::string> selectedRecommendationGroup READ selectedRecommendationGroup WRITE
            setSelectedRecommendationGroup NOTIFY selectedRecommendationGroupChanged)
    Q_PROPERTY(
        std::optional<bytemere::TreeReveal> treeReveal READ treeReveal WRITE setTreeReveal NOTIFY treeRevealChanged)

public:
    // `session` must outlive the model.
    explicit NavigationModel(ScanSessionModel& session, QObject* parent = nullptr);
    Q_DISABLE_COPY_MOVE(NavigationModel)

    // Every setter notifies only when the value changes.
    [[nodiscard]] const std::optional<SidebarItem>& sidebarSelection() const noexcept { return sidebarSelection_; }
    void setSidebarSelection(const std::optional<SidebarItem>& value);
    [[nodiscard]] MainMode mainMode() const noexcept { return mainMode_; }
    void setMainMode(MainMode value);
    // The folder the views are zoomed into; absent means the scan's root.
    [[nodiscard]] const std::optional<std::uint32_t>& scopeNodeID() const noexcept { return scopeNodeID_; }
    void setScopeNodeID(const std::optional<std::uint32_t>& value);
    [[nodiscard]] const std::optional<InspectorTarget>& target() const noexcept { return target_; }
    void setTarget(const std::optional<InspectorTarget>& value);
    // Changes the present target in place and always notifies; nothing without a target.
    void updateTarget(const std::function<void(InspectorTarget&)>& change);
    [[nodiscard]] const std::vector<CategoryInstance>& multiSelection() const noexcept { return multiSelection_; }
    void setMultiSelection(const std::vector<CategoryInstance>& value);
    [[nodiscard]] const std::optional<std::string>& selectedRecommendationGroup() const noexcept
    {
        return selectedRecommendationGroup_;
    }
    void setSelectedRecommendationGroup(const std::optional<std::string>& value);
    [[nodiscard]] const std::optional<TreeReveal>& treeReveal() const noexcept { return treeReveal_; }
    void setTreeReveal(const std::optional<TreeReveal>& value);
    // Kept by the tree outline for the next outline of the same scan; nobody else reads it.
    [[nodiscard]] TreeOutlineMemory& treeOutlineMemory() noexcept { return treeOutlineMemory_; }

    // The scope folder: the node of scopeNodeID, else the root; nullptr without either.
    [[nodiscard]] DirNode* scopeNode() const;
    // The scanned folder the target stands for: the node with its nodeID, only while that node still
    // has the target's path (ids restart with every scan); else nullptr.
    [[nodiscard]] DirNode* targetNode(const InspectorTarget& target) const;
    // The inspector target of a scanned folder, as every view builds it: its totals and flags, the
    // recognizer of the folder or its nearest ancestor.
    [[nodiscard]] static InspectorTarget targetForNode(const DirNode& node);
    // Brings a folder target's sizes, date and flags up to date with its node while that node still
    // has the target's path; notifies only on a change. Runs on every change of the tree, so a folder
    // selected during the scan stops measuring once measured and follows removals inside it.
    void refreshTargetFromTree();

    // Shows the path in the tree outline and the inspector: scope kept while it holds the path (else
    // the innermost package holding it, else the root), sidebar places, mode tree, multiple selection
    // emptied, target from the folder or file at the path, a new reveal request. Nothing changes when
    // neither the path nor the folder holding it is scanned.
    void revealInTree(const std::string& path);
    // Makes the instance the inspector target.
    void selectInstance(const CategoryInstance& instance);
    // Zooms into a folder: never into a package, into a folder without child folders only in the tree
    // mode and only when it lists large files.
    void scopeInto(const DirNode& node);
    // Zooms out by one folder (to the root's id from a child of the root, then to absent), selecting the
    // folder left.
    void scopeUp();

    // Back to where a scan starts: the root as scope, no target, sidebar places, nothing selected.
    void reset();
    // Lets go of the items for which `isGone` answers true (asked with absolute paths): the target, the
    // instances of the multiple selection, and a scope whose folder has left the tree. The multiple
    // selection's observers are told even when none of its instances went.
    void forget(const std::function<bool(std::string_view)>& isGone);

signals:
    void sidebarSelectionChanged();
    void mainModeChanged();
    void scopeNodeIDChanged();
    void targetChanged();
    void multiSelectionChanged();
    void selectedRecommendationGroupChanged();
    void treeRevealChanged();

private:
    // The instances of a scan go with it: the Delete key must never stage an item of the previous scan.
    void clearScanSelection();
    // The root becomes the scope when the scope's folder has left the tree.
    void dropScopeIfGone();

    ScanSessionModel& session_;
    std::optional<SidebarItem> sidebarSelection_ = SidebarItem::places();
    MainMode mainMode_ = MainMode::tree;
    std::optional<std::uint32_t> scopeNodeID_;
    TreeOutlineMemory treeOutlineMemory_;
    std::optional<InspectorTarget> target_;
    std::vector<CategoryInstance> multiSelection_;
    std::optional<std::string> selectedRecommendationGroup_;
    std::optional<TreeReveal> treeReveal_;
};

} // namespace bytemere
