// The tree outline as a flat list model: the rows of the scope folder with a depth each, the open
// folders and aggregate rows, the single selection, and what the outline does with them (opening and
// closing, arrow keys, the primary action, the context menu, the selection following the inspector
// target and back, revealing a path). Lives on the main thread; the widget over it only draws and
// forwards input.
#pragma once

#include "app/model/app/TreeReveal.h"
#include "app/model/browse/SessionTreeRowSource.h"
#include "app/model/browse/TreeRowPresentation.h"
#include "app/model/browse/TreeRows.h"
#include "app/model/common/OutlineMove.h"
#include "app/model/common/RowPresentationCache.h"

#include <QAbstractListModel>
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace bytemere {

class AppModel;

// What a row's context menu offers, in order; Quick Look is followed by a divider.
enum class TreeMenuAction : std::uint8_t { quickLook, stage, unstage, markReviewed, removeReviewedMark };

struct TreeMenuEntry {
    TreeMenuAction action = TreeMenuAction::quickLook;
    QString title;

    bool operator==(const TreeMenuEntry&) const = default;
};

struct TreeRowMenu {
    TreeRowID row;
    std::string path; // of the row the menu is for
    std::vector<std::string> quickLookPaths; // the paths Quick Look shows
    std::vector<TreeMenuEntry> entries; // empty: no menu

    bool operator==(const TreeRowMenu&) const = default;
};

class TreeOutlineModel final : public QAbstractListModel {
    Q_OBJECT

public:
    using Move = OutlineMove;

    // `app` must outlive the model.
    explicit TreeOutlineModel(AppModel& app, QObject* parent = nullptr);
    ~TreeOutlineModel() override;
    Q_DISABLE_COPY_MOVE(TreeOutlineModel)

    // --- The list

    // Rows are shown to the list a few thousand at a time, more as it is scrolled to its end (and down to
    // a row that is selected or revealed): a list lays out every row it is shown each time rows come
    // or go, which for a folder of a million files would take longer than a frame.
    static constexpr std::size_t rowsPerFetch = 10000;

    // The rows shown so far.
    [[nodiscard]] int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    [[nodiscard]] bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    // Display: the row's name; Qt::UserRole: its depth.
    [[nodiscard]] QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Every row of the outline, those not shown yet included.
    [[nodiscard]] const TreeRows& rows() const noexcept { return rows_; }
    // The row at `row` (0 to rowCount() - 1), made now.
    [[nodiscard]] TreeRowItem item(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    // The row with this id; -1 when it is not shown (yet). Takes time in the number of runs of rows, not
    // of rows.
    [[nodiscard]] int rowOf(const TreeRowID& id) const;
    // What row `row` shows, computed once per version of the rows (a row of the list is painted, asked
    // for its name and its tooltip many times between two changes).
    [[nodiscard]] TreeRowPresentation presentation(int row) const;
    // Type to select: the first row from `from` on, going round past the last, whose name starts with
    // `typed` (ignoring case), shown yet or not. Reads each name at most once and makes no presentation.
    [[nodiscard]] std::optional<std::size_t> findTyped(const QString& typed, std::size_t from) const;
    // No scope folder, or one without content: the outline shows "Nothing to show".
    [[nodiscard]] bool showsEmptyState() const noexcept { return showsEmptyState_; }
    // The empty scope is a folder the scan could not open: the outline says so instead.
    [[nodiscard]] bool scopeIsUnreadable() const noexcept { return scopeIsUnreadable_; }

    // The list's scroll offset when an outline of this scan and scope last went, if any; the view
    // restores it when shown, and records its own as it goes.
    [[nodiscard]] std::optional<int> rememberedScrollOffset() const;
    void rememberScrollOffset(int offset);

    // While inactive (its view hidden) the model does not follow tree changes; activating it rebuilds.
    void setActive(bool active);
    [[nodiscard]] bool isActive() const noexcept { return active_; }

    // --- Opening and closing

    [[nodiscard]] const FolderIDSet& expanded() const noexcept { return expanded_; }
    [[nodiscard]] const FolderIDSet& expandedSmaller() const noexcept { return expandedSmaller_; }
    // Opens or closes a folder row; nothing for a package or a folder without content.
    void toggleFolder(std::uint32_t folderID);
    // Opens or closes the aggregate row of a folder.
    void toggleSmaller(std::uint32_t folderID);
    // The chevron of a row: toggleFolder or toggleSmaller by its kind.
    void toggleRow(const TreeRowID& id);

    // --- Selection

    [[nodiscard]] const std::optional<TreeRowID>& selection() const noexcept { return selection_; }
    // A change to a row makes it the inspector target (a folder, a file the session knows, or nothing for
    // an aggregate row) and asks for the focus when the target's path changed. Nothing when equal.
    void setSelection(const std::optional<TreeRowID>& selection);

    // --- Actions

    // Arrow keys: right opens, left closes or moves to the containing folder's row; up and down are the
    // list's own.
    void moveSelection(Move move);
    // Double click and Return: zoom into a folder, open or close an aggregate row; nothing for a file.
    void openRow(const TreeRowID& id);
    // The context menu of a row: empty for an aggregate row and a folder no longer in the tree.
    [[nodiscard]] TreeRowMenu rowMenu(const TreeRowID& id) const;
    // Runs one entry of a menu (Quick Look is the host's: see quickLookRequested).
    void perform(const TreeRowMenu& menu, TreeMenuAction action);

    // The view has appeared: select the target's row, then run a pending reveal.
    void appeared();
    // Opens the folders down to the request's path, selects its row, asks for the focus and for the row
    // to be scrolled to the centre. Clears the request first, so each runs once (hence the copy).
    void revealPath(TreeReveal request);

signals:
    // The list should take the keyboard focus.
    void focusRequested();
    // Scroll `id`'s row to the centre, once the rows just opened are laid out.
    void scrollRequested(const bytemere::TreeRowID& id);
    void selectionChanged();
    // The rows were rebuilt, or more were shown (after the row announcements): the view re-applies the
    // selection.
    void rowsRebuilt();
    void emptyStateChanged();
    // What rows show may have changed (sizes, badges, markers) while they stayed in place: the view
    // repaints them. Not announced as dataChanged: a list view lays every row it holds out again on a
    // change of more than one row.
    void rowContentsChanged();
    // The Quick Look menu entry: preview these paths.
    void quickLookRequested(const std::vector<std::string>& paths);

private:
    // What a change of the tree may have changed besides which rows there are.
    enum class Change : std::uint8_t {
        // Sizes, dates, states: every row the list shows is drawn again.
        contents,
        // Only which rows there are (folders added, the scan moving on): the rows are drawn again when
        // they differ. While a scan streams in this holds for nearly every batch of its events.
        rows,
    };

    // Recomputes the rows and announces the difference as removed, inserted and changed rows; `reset`
    // announces a new list instead (a new scope or scan). Costs time in the number of runs of rows
    // (folders shown and opened), not in the number of files shown.
    void rebuild(bool reset = false, Change change = Change::contents);
    // Announces the rows the list shows that go and come when `fresh` replaces the rows.
    void announceDifference(TreeRows fresh, Change change);
    // Shows the rows up to `count`.
    void showRows(std::size_t count);
    // Shows the rows down to the row with this id and a screenful and more after it.
    void showRow(const TreeRowID& id);
    // The position of the row with this id among all rows, shown or not.
    [[nodiscard]] std::optional<std::size_t> find(const TreeRowID& id) const;
    // Keeps the open folders in the application model for the next outline of the same scan.
    void remember();
    void scanIdentityChanged();
    void targetChanged();
    void followTarget();
    void selectionDidChange();
    void listingsArrived();
    [[nodiscard]] const DirNode* nodeForID(std::uint32_t id) const;
    [[nodiscard]] std::optional<std::string> rowPath(const TreeRowID& id) const;
    [[nodiscard]] std::int64_t scopeBytes() const;
    [[nodiscard]] TreeRowPresentation computePresentation(int row) const;
    // Staging or the review marks changed what rows show.
    void contentsChanged();

    AppModel& app_;
    SessionTreeRowSource source_;
    TreeRows rows_;
    std::size_t shown_ = 0; // rows_ from the first on shown to the list
    FolderIDSet expanded_;
    FolderIDSet expandedSmaller_;
    std::optional<TreeRowID> selection_;
    std::optional<std::string> lastTargetPath_;
    // A revealed file whose folder's listing was still being read: selected and scrolled to once it is in.
    std::optional<TreeRowID> pendingReveal_;
    // Counts the changes to what rows show (rows rebuilt, staging, review marks): the presentations
    // computed for one version serve until the next.
    quint64 rowsVersion_ = 0;
    mutable RowPresentationCache<TreeRowPresentation> presentations_;
    bool showsEmptyState_ = true;
    bool scopeIsUnreadable_ = false;
    bool active_ = true;
    bool stale_ = false;
};

} // namespace bytemere
