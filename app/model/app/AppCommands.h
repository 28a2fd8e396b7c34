// What the menu commands, the Delete and Space keys and the sidebar act on, as plain functions of the
// app-wide model: the items to preview, what "Stage for Deletion" stages or unstages and its title, and
// the rows of the sidebar. Main thread only, like the model.
#pragma once

#include "app/model/app/InspectorTarget.h"
#include "app/model/app/PeekItem.h"
#include "app/model/app/Recommendation.h"
#include "app/model/app/SidebarItem.h"
#include "core/taxonomy/CategoryInstance.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace bytemere {

class AppModel;

// --- Preview

// The item to preview for an absolute path: the scanned folder there, else a file instance of the scan
// or of the multiple selection, else the target's own item when the target has the path; else nothing.
[[nodiscard]] std::optional<PeekItem> peekItem(const AppModel& app, const std::string& path);

// The items of the current selection: the target's item with fewer than two selected instances, else
// one item per selected instance that resolves, in the selection's order.
[[nodiscard]] std::vector<PeekItem> quickLookItems(const AppModel& app);

// The title of a context menu's preview item: "Preview" for one item, "Preview 3 Items" for more.
[[nodiscard]] QString previewMenuTitle(std::size_t count);

// A list's context-menu item that previews the items at `paths`, in their order.
struct PreviewMenuItem {
    QString title;
    std::vector<PeekItem> items;

    bool operator==(const PreviewMenuItem&) const = default;
};

// The preview item for the clicked paths, worked out when the menu is built; none when no path resolves
// to an item (the menu then has no preview item).
[[nodiscard]] std::optional<PreviewMenuItem> previewMenuItem(
    const AppModel& app, const std::vector<std::string>& paths);

// --- Staging

// The first recommendation (reviewed items left out) whose rule has this id.
[[nodiscard]] std::optional<Recommendation> recommendationForRule(AppModel& app, const std::string& ruleID);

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

// Stages or unstages the subject; false, doing nothing, when there is none.
bool toggleStagingSubject(AppModel& app);

// The staging command's title for the current subject ("Stage 2 Items for Deletion", "Unstage").
[[nodiscard]] QString stagingTitle(AppModel& app);

// --- Sidebar

struct SidebarRow {
    SidebarItem item;
    QString title;
    QString symbol; // symbol name
    std::optional<FileCategory> category; // tints the symbol
    std::optional<std::int64_t> bytes; // shown at the trailing edge

    bool operator==(const SidebarRow&) const = default;
};

struct SidebarSection {
    QString title;
    std::vector<SidebarRow> rows;

    bool operator==(const SidebarSection&) const = default;
};

// The sidebar's sections and rows as the model stands: "Places", then "Recommendations" and
// "Categories" when they have rows.
[[nodiscard]] std::vector<SidebarSection> sidebarSections(AppModel& app);

// The staging list's size now: scanned folders at their current size, everything else as staged.
[[nodiscard]] std::int64_t stagedTotal(const AppModel& app);

// The sidebar's Delete key: a selected recommendation's instances are staged, or unstaged when all are.
// False when the selection is anything else.
bool sidebarDeleteAction(AppModel& app);

} // namespace bytemere
