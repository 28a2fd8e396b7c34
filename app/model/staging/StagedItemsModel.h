// The staged-items list as a flat list model: the outline's rows, rebuilt from the models whenever the
// staging list, the failures, the removal run, the scan or the recognizers change; the view's own state
// (selected paths, opened folders); and what the list does: opening and closing, the arrow keys, the
// Delete key, the inspector following the selection, the row menu, the toolbar and its More menu.
// Lives on the main thread; the widget over it only draws and forwards input.
#pragma once

#include "app/model/common/OutlineMove.h"
#include "app/model/staging/StagedOutline.h"
#include "core/decisions/RemovalMethod.h"
#include "core/scan/TextMap.h"

#include <QAbstractListModel>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace bytemere {

class AppModel;

// The row menu for a set of selected paths; `isEmpty` means no menu.
struct StagedRowMenu {
    std::vector<std::string> unstagePaths; // the selected staged entries, staging-list order
    QString unstageTitle; // "Unstage", "Unstage 3 Items"; empty without entries
    bool canUnstage = false; // false while a removal runs
    std::vector<std::string> revealPaths; // every selected row
    QString quickLookTitle; // the preview item's title for revealPaths
    std::vector<std::string> removalPaths; // the selected entries again: "Move to Trash…", "Delete Permanently…"
    bool canRemove = false; // false while scanning or removing

    [[nodiscard]] bool isEmpty() const { return revealPaths.empty(); }
    bool operator==(const StagedRowMenu&) const = default;
};

// The toolbar and its More menu, as enabled now.
struct StagedToolbarState {
    bool moveToTrashEnabled = false;
    QString moveToTrashHelp;
    bool moreEnabled = false;
    bool deletePermanentlyEnabled = false;
    bool unstageAllEnabled = false;

    bool operator==(const StagedToolbarState&) const = default;
};

class StagedItemsModel final : public QAbstractListModel {
    Q_OBJECT

public:
    using Move = OutlineMove;

    // `app` must outlive the model.
    explicit StagedItemsModel(AppModel& app, QObject* parent = nullptr);
    ~StagedItemsModel() override;
    Q_DISABLE_COPY_MOVE(StagedItemsModel)

    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // Display: the row's name; Qt::UserRole: its depth; Qt::ToolTipRole: its path and rule.
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    [[nodiscard]] const std::vector<StagedEntry>& entries() const noexcept { return entries_; }
    [[nodiscard]] const std::vector<StagedOutlineItem>& rows() const noexcept { return rows_; }
    [[nodiscard]] const StagedOutlineItem& row(int index) const { return rows_.at(static_cast<std::size_t>(index)); }
    // The row with this path; -1 when it is not shown.
    [[nodiscard]] int rowOf(std::string_view path) const;
    // What row `index` shows, computed now.
    [[nodiscard]] StagedRowPresentation presentation(int index) const;
    // The staged total, against which every bar is drawn.
    [[nodiscard]] std::int64_t totalBytes() const noexcept { return totalBytes_; }
    [[nodiscard]] bool isEmpty() const noexcept { return entries_.empty(); }
    [[nodiscard]] bool isRemoving() const;
    [[nodiscard]] bool isScanning() const;

    // --- Opening and closing

    [[nodiscard]] const PathSet& expanded() const noexcept { return expanded_; }
    // The chevron: opens or closes an expandable row; nothing for another row.
    void toggleRow(const std::string& path);
    void toggleExpanded(const std::string& path);
    void expand(const std::string& path);
    // Leaves the opened folders below it recorded, so they come back open.
    void collapse(const std::string& path);

    // --- Selection

    [[nodiscard]] const PathSet& selection() const noexcept { return selection_; }
    // The list's new selection: the multiple selection and the inspector target follow it.
    void setSelection(PathSet selection);
    // Left closes an open row or selects the row of the folder holding it; right opens. Only with exactly
    // one row selected.
    void moveSelection(Move move);

    // --- Actions

    // Delete: unstages the staged entries that hold the selected rows and selects the neighbour.
    void unstageSelection();
    // Unstages these absolute paths (a row's menu, its button) and forgets their selection and what was
    // open below them. When the keyboard's row `current` leaves with them, the entry that takes their
    // place becomes the selection and the keyboard's row (currentRowMoved), as after Delete; otherwise the
    // keyboard stays where it was. Nothing while a removal runs.
    void unstagePaths(const std::vector<std::string>& paths, const std::optional<std::string>& current);
    // Empties the staging list and the failures; nothing while a removal runs.
    void unstageAll();
    [[nodiscard]] StagedRowMenu rowMenu(const PathSet& paths) const;
    [[nodiscard]] StagedToolbarState toolbarState() const;
    // Asks to confirm removing these entries (all when absent).
    void requestRemoval(const std::optional<std::vector<std::string>>& paths, RemovalMethod method);
    // Every staged path, sorted, one per line with a final line break, for the clipboard. A name holding a
    // line break is written as a single-quoted shell word, so one path never reads as two.
    [[nodiscard]] QString copyPathsText() const;
    // Every staged path in staging-list order, for "Reveal All".
    [[nodiscard]] std::vector<std::string> allPaths() const;

    // --- Life of the view

    // On screen: no target, no multiple selection, and staged items gone from the disk are dropped.
    void appeared();
    // Off screen: no multiple selection, and the last removal's report is put away.
    void disappeared();
    // The application became active again: drop what vanished meanwhile.
    void applicationActivated();

signals:
    void focusRequested();
    // The rows were rebuilt: the view re-applies the selection.
    void rowsRebuilt();
    void selectionChanged();
    // The user unstaged the row the keyboard was on: it goes on from the row at `path`, now the selection,
    // which the list makes its current row.
    void currentRowMoved(const std::string& path);
    // Anything the toolbar, the placeholder or the progress shows may have changed.
    void stateChanged();

private:
    void rebuild();
    // Unstages `paths` and forgets what was open below them. With `moveOn`, the entry that takes their
    // place becomes the selection and the keyboard's row; otherwise they only leave the selection.
    void unstage(const std::vector<std::string>& paths, bool moveOn);
    void showInInspector(const StagedOutlineItem& row);
    // The entry the keyboard goes on to when the entries at `leaving` leave the list: the one right after
    // the last of them in the list's order, else the nearest before it that stays; nothing when none of
    // them is an entry or none stays.
    [[nodiscard]] std::optional<std::string> neighbourOf(const PathSet& leaving) const;

    AppModel& app_;
    std::vector<StagedEntry> entries_;
    std::vector<StagedOutlineItem> rows_;
    // Row by path, so that selections of thousands of rows are matched in linear time.
    // By row id, which a folder row builds on request: the index keeps its own copies.
    TextMap<int> rowIndex_;
    std::int64_t totalBytes_ = 0;
    PathSet selection_;
    PathSet expanded_;
};

} // namespace bytemere
