/*
 * An OutlineList over StagedItemsModel in which the model holds the state. Clicks, keys and menus
 * call the model to toggle, unstage, select or request removal. The model's signals bring the view
 * back in line: selectionChanged reselects rows by path, rowsRebuilt restores the keyboard row
 * saved at modelAboutToBeReset, and currentRowMoved moves the current row. StagedRowDelegate draws
 * the rows, and its static layout is reused to hit-test the chevron, unstage and reveal parts on
 * mouse presses. accessibleRow describes each row, with its actions, for assistive tools.
 */
#include "app/staging/StagedList.h"

#include "app/model/common/PlainText.h"
#include "app/staging/StagedRowDelegate.h"
#include "core/platform/PlatformTexts.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>

namespace bytemere {

namespace {

QString revealTitle()
{
    return plainText::fromBytes(platform::texts::revealInFileManager);
}

} // namespace

StagedList::StagedList(StagedItemsModel& model, ItemListActions& actions, QWidget* parent)
    : OutlineList(actions, parent)
    , model_(model)
    , delegate_(new StagedRowDelegate(model, this))
{
    setObjectName(QStringLiteral("stagedList"));
    setAccessibleName(QStringLiteral("Staged items"));
    setModel(&model_);
    setItemDelegate(delegate_);
    setRowListLook(QAbstractItemView::ExtendedSelection);
    setMouseTracking(true);

    // The keyboard row is saved by path, since row numbers mean nothing once the rows are rebuilt.
    // beginModelChange here pairs with endModelChange in the rowsRebuilt handler.
    connect(&model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        beginModelChange();
        keyboardRow_ = currentPath();
    });
    connect(&model_, &StagedItemsModel::rowsRebuilt, this, [this] {
        // Rows change height when a failure comes or goes.
        scheduleDelayedItemsLayout();
        // The keyboard stays on its row when the rows are made anew around it (another row unstaged, a
        // folder opened, the scan's news).
        if (keyboardRow_) {
            // If the path has no row any more (rowOf is negative), the current index stays as the
            // reset left it. NoUpdate moves the current row without touching the selection.
            if (const int row = model_.rowOf(*keyboardRow_); row >= 0) {
                selectionModel()->setCurrentIndex(model_.index(row), QItemSelectionModel::NoUpdate);
            }
            // The saved path is cleared either way, so a later rebuild cannot reuse a stale one.
            keyboardRow_.reset();
        }
        endModelChange();
    });
    connect(&model_, &StagedItemsModel::selectionChanged, this, &StagedList::showModelSelection);
    // The keyboard goes on from the row the user unstaged, told as the current row: the next Shift+F10 or
    // Delete acts on it, where the list would otherwise be left with no current row.
    connect(&model_, &StagedItemsModel::currentRowMoved, this, [this](const std::string& path) {
        if (const int row = model_.rowOf(path); row >= 0) {
            selectionModel()->setCurrentIndex(model_.index(row), QItemSelectionModel::NoUpdate);
        }
    });
    // Any state change in the model repaints the viewport.
    connect(&model_, &StagedItemsModel::stateChanged, viewport(), qOverload<>(&QWidget::update));
    setAccessibleRows(*this, AccessibleListShape::outline, [this](int row) { return accessibleRow(row); });
}

AccessibleRow StagedList::accessibleRow(int row) const
{
    AccessibleRow read;
    // A row outside the model's range gets an empty description.
    if (row < 0 || row >= model_.rowCount()) {
        return read;
    }
    std::vector<AccessibleRowAction>& offered = read.actions;
    const StagedRowPresentation shown = model_.presentation(row);
    // The row's text as shown, its folder first: two staged "node_modules" are told apart by where they are.
    read.name = accessiblePhrase(shown.parentText + shown.nameText, {shown.sizeText});
    read.identity = QString::fromStdString(model_.row(row).id());
    // The model's depth starts at 0, while accessible levels start at 1.
    read.level = shown.depth + 1;
    read.expandable = shown.hasChevron;
    read.expanded = shown.isExpanded;
    QStringList marks;
    if (shown.mark == StagedMark::risk) {
        marks << shown.riskTitle;
    }
    // A missing earlier size still adds an entry, an empty string.
    marks << shown.earlierSize.value_or(QString());
    if (shown.failure) {
        marks << shown.failure->message;
    }
    read.description = accessiblePhrase({}, marks);
    // Actions capture the path, not the row number, so they reach the right item even after rows
    // shift.
    const std::string path = model_.row(row).id();
    if (shown.hasChevron) {
        offered.push_back({shown.isExpanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"),
            [this, path] { model_.toggleRow(path); }});
    }
    if (shown.hasUnstageButton) {
        offered.push_back({shown.unstageLabel, [this, path] { model_.unstagePaths({path}, currentPath()); }});
    }
    if (shown.failure && shown.failure->needsFinder) {
        offered.push_back({revealTitle(), [this, path] {
                               if (actions().reveal) {
                                   actions().reveal({path});
                               }
                           }});
    }
    return read;
}

void StagedList::showModelSelection()
{
    // The selection model does not exist until a model has been set.
    if (selectionModel() == nullptr) {
        return;
    }
    QItemSelection wanted;
    QModelIndex current;
    for (const std::string& path : model_.selection()) {
        const int row = model_.rowOf(path);
        if (row >= 0) {
            const QModelIndex index = model_.index(row);
            wanted.select(index, index);
            // The last matched row becomes the candidate current row; which row is last follows
            // the order in which the selection is iterated.
            current = index;
        }
    }
    applyModelSelection([&] {
        selectionModel()->select(wanted, QItemSelectionModel::ClearAndSelect);
        // The current row moves only when it lies outside the new selection, so a keyboard
        // position inside the selection is kept.
        if (current.isValid() && !wanted.contains(currentIndex())) {
            selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        }
    });
}

void StagedList::selectRows(const QModelIndexList& rows)
{
    PathSet paths;
    for (const QModelIndex& index : rows) {
        // Indices past the row count are skipped. The set passed to the model replaces its whole
        // selection.
        if (index.row() < model_.rowCount()) {
            paths.insert(model_.row(index.row()).id());
        }
    }
    model_.setSelection(std::move(paths));
}

std::optional<std::string> StagedList::currentPath() const
{
    const QModelIndex current = currentIndex();
    // Returns nothing when there is no current index or it points past the last row.
    if (!current.isValid() || current.row() >= model_.rowCount()) {
        return std::nullopt;
    }
    return model_.row(current.row()).id();
}

void StagedList::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    // A failure message wraps to the new width.
    scheduleDelayedItemsLayout();
}

void StagedList::moveSelection(OutlineMove step)
{
    const PathSet& selected = model_.selection();
    // The selected row is passed to openOrClose only when exactly one row is selected; otherwise
    // it gets -1.
    openOrClose(selected.size() == 1 ? model_.rowOf(*selected.begin()) : -1, [&] { model_.moveSelection(step); });
}

int StagedList::rowDepth(int row) const
{
    return model_.row(row).depth;
}

void StagedList::deleteSelection()
{
    model_.unstageSelection();
}

// Tests the chevron, then the unstage button, then the reveal button, using the same rects the
// delegate paints, so a hit matches what is drawn. Returning true means the press was used.
bool StagedList::pressRowButton(const QPoint& point)
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || index.row() >= model_.rowCount()) {
        return false;
    }
    const StagedRowPresentation row = model_.presentation(index.row());
    const StagedRowLayout parts = StagedRowDelegate::layout(visualRect(index), row);
    const std::string path = model_.row(index.row()).id();
    if (row.hasChevron && parts.chevron.contains(point)) {
        openOrClose(index.row(), [&] { model_.toggleRow(path); });
        return true;
    }
    if (row.hasUnstageButton && parts.unstage.contains(point)) {
        model_.unstagePaths({path}, currentPath());
        return true;
    }
    // The reveal rect is null when the row shows no reveal button.
    if (!parts.reveal.isNull() && parts.reveal.contains(point)) {
        if (actions().reveal) {
            actions().reveal({path});
        }
        return true;
    }
    return false;
}

void StagedList::mousePressEvent(QMouseEvent* event)
{
    // Only left presses on one of a row's parts are taken here; every other press goes to
    // QListView for selection.
    if (event->button() == Qt::LeftButton && pressRowButton(event->position().toPoint())) {
        event->accept();
        return;
    }
    QListView::mousePressEvent(event);
}

void StagedList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A double-click is tested against the same parts, so a quick second click on a chevron
    // toggles it again instead of reaching the list.
    if (event->button() == Qt::LeftButton && pressRowButton(event->position().toPoint())) {
        event->accept();
        return;
    }
    // A row has no double-click action of its own: the chevron opens it.
    QListView::mouseDoubleClickEvent(event);
}

QMenu* StagedList::makeRowMenu(const PathSet& paths)
{
    const StagedRowMenu contents = model_.rowMenu(paths);
    // An empty menu description gives no menu, and contextMenuEvent then shows nothing.
    if (contents.isEmpty()) {
        return nullptr;
    }
    auto* menu = new QMenu(this);
    // Unstage appears only when there are paths to unstage, and is disabled rather than hidden
    // when canUnstage is false.
    if (!contents.unstagePaths.empty()) {
        QAction* unstage = menu->addAction(contents.unstageTitle);
        unstage->setEnabled(contents.canUnstage);
        connect(unstage, &QAction::triggered, this,
            [this, paths = contents.unstagePaths] { model_.unstagePaths(paths, currentPath()); });
    }
    // Reveal and preview always appear, and both act on revealPaths.
    QAction* reveal = menu->addAction(revealTitle());
    connect(reveal, &QAction::triggered, this, [this, paths = contents.revealPaths] {
        if (actions().reveal) {
            actions().reveal(paths);
        }
    });
    QAction* preview = menu->addAction(contents.quickLookTitle);
    connect(preview, &QAction::triggered, this, [this, paths = contents.revealPaths] {
        if (actions().quickLookPaths) {
            actions().quickLookPaths(paths);
        }
    });
    // The two removal actions appear only with removalPaths, and both follow canRemove.
    if (!contents.removalPaths.empty()) {
        menu->addSeparator();
        QAction* trash = menu->addAction(QStringLiteral("Move to Trash\u2026"));
        QAction* permanently = menu->addAction(QStringLiteral("Delete Permanently\u2026"));
        trash->setEnabled(contents.canRemove);
        permanently->setEnabled(contents.canRemove);
        connect(trash, &QAction::triggered, this,
            [this, paths = contents.removalPaths] { model_.requestRemoval(paths, RemovalMethod::moveToTrash); });
        connect(permanently, &QAction::triggered, this,
            [this, paths = contents.removalPaths] { model_.requestRemoval(paths, RemovalMethod::deletePermanently); });
    }
    return menu;
}

void StagedList::contextMenuEvent(QContextMenuEvent* event)
{
    QModelIndex index = indexAt(event->pos());
    // A menu opened from the keyboard, at a point with no row, falls back to the current row.
    if (event->reason() == QContextMenuEvent::Keyboard && !index.isValid()) {
        index = currentIndex();
    }
    if (!index.isValid() || index.row() >= model_.rowCount()) {
        return;
    }
    // A click outside the selection selects the clicked row; inside it, the menu is for the selection.
    const std::string clicked = model_.row(index.row()).id();
    // For example, with A and B selected, right-clicking B keeps both selected, while
    // right-clicking C selects only C.
    if (!model_.selection().contains(clicked)) {
        model_.setSelection(PathSet {clicked});
    }
    QMenu* menu = makeRowMenu(model_.selection());
    if (menu == nullptr) {
        return;
    }
    // A keyboard menu opens below the row's left edge, 40 px in, mapped from the viewport to
    // global coordinates; a mouse menu opens at the pointer.
    const QPoint at = event->reason() == QContextMenuEvent::Keyboard
        ? viewport()->mapToGlobal(visualRect(index).bottomLeft() + QPoint(40, 0))
        : event->globalPos();
    // exec runs its own event loop until the menu closes, and deleteLater then frees the menu,
    // which is parented to the list.
    menu->exec(at);
    menu->deleteLater();
}

} // namespace bytemere
