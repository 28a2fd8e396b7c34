// What the menu commands, the Space key and the sidebar show and act on, as plain functions of the
// app-wide model: the items to preview, the recommendation of a rule, and the rows of the sidebar. What
// "Stage for Deletion" and the Delete key act on is in StagingCommands. Main thread only, like the model.
#pragma once

#include "app/model/app/PeekItem.h"
#include "app/model/app/Recommendation.h"
#include "app/model/app/SidebarItem.h"
#include "core/taxonomy/CategoryInstance.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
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

// --- Recommendations

// The first recommendation (reviewed items left out) whose rule has this id.
[[nodiscard]] std::optional<Recommendation> recommendationForRule(AppModel& app, const std::string& ruleID);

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

} // namespace bytemere
