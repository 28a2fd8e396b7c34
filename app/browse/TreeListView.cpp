/*
 * Implements the Tree mode. TreeList, a uniform-row outline list, paints TreeOutlineModel through
 * TreeRowDelegate and turns clicks, keys, typing and context menus into calls on the model.
 * TreeListView stacks the list with two content-unavailable pages and picks one by the model's
 * empty and unreadable state. The selection lives in the model as a row id; the list only mirrors
 * it, pausing between the model's about-to-change signals and rowsRebuilt. A timer turns a spinner
 * on rows whose scan is running, repainting only those rows, and the view keeps the scroll offset
 * across being hidden and shown.
 */
#include "app/browse/TreeListView.h"

#include "app/browse/TreeRowDelegate.h"
#include "app/model/browse/TreeOutlineModel.h"
#include "app/widgets/ContentUnavailableView.h"
#include "core/platform/PlatformTexts.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace bytemere {

namespace {

// One tick every 50 ms at 30 degrees a tick gives 12 ticks, or 600 ms, per full turn.
constexpr int spinnerIntervalMs = 50;
constexpr double spinnerStepDegrees = 30;

QWidget* makeNothingToShow(QWidget* parent)
{
    auto* panel = new ContentUnavailableView(QStringLiteral("folder"), QStringLiteral("Nothing to show"),
        QStringLiteral("Scan a folder to see its contents."), parent);
    panel->setObjectName(QStringLiteral("treeEmptyState"));
    return panel;
}

// A scope the scan could not open says so, in the words the inspector uses for such a folder.
QWidget* makeUnreadableState(QWidget* parent)
{
    // Uses the shared platform texts, so the wording matches the inspector's.
    auto* panel
        = new ContentUnavailableView(QStringLiteral("lock.fill"), QString::fromUtf8(platform::texts::unreadableSize),
            QString::fromUtf8(platform::texts::unreadableFolderReason), parent);
    panel->setObjectName(QStringLiteral("treeUnreadableState"));
    return panel;
}

} // namespace

// --- TreeList

TreeList::TreeList(TreeOutlineModel& model, ItemListActions& actions, QWidget* parent)
    : UniformOutlineList(actions, parent)
    , model_(model)
    , delegate_(new TreeRowDelegate(model, this))
{
    setObjectName(QStringLiteral("treeList"));
    setModel(&model_);
    setItemDelegate(delegate_);
    // Single selection matches the model, which holds one selected row id.
    setRowListLook(QAbstractItemView::SingleSelection);

    // While the model swaps rows, the list's own selection follows the rows it loses; the model's
    // selection (a row id) is what stands, and is shown again once the rows are rebuilt.
    const auto changing = [this] { beginModelChange(); };
    connect(&model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, changing);
    connect(&model_, &QAbstractItemModel::rowsAboutToBeInserted, this, changing);
    connect(&model_, &QAbstractItemModel::modelAboutToBeReset, this, changing);
    // Scanning rows are looked for again after every rebuild, since their positions may have
    // changed.
    connect(&model_, &TreeOutlineModel::rowsRebuilt, this, [this] {
        endModelChange();
        findScanningRows();
    });
    connect(&model_, &TreeOutlineModel::selectionChanged, this, &TreeList::showModelSelection);
    // Any content change repaints the whole viewport rather than particular rows.
    connect(&model_, &TreeOutlineModel::rowContentsChanged, viewport(), qOverload<>(&QWidget::update));

    setAccessibleRows(*this, AccessibleListShape::outline, [this](int row) { return accessibleRow(row); });

    spinner_.setInterval(spinnerIntervalMs);
    connect(&spinner_, &QTimer::timeout, this, &TreeList::advanceSpinner);
    // The first pass runs here because the model may already hold scanning rows before any
    // rebuild.
    findScanningRows();
}

void TreeList::showModelSelection()
{
    // Skipped while the model is changing, and before setModel has provided a selection model.
    if (modelChanging() || selectionModel() == nullptr) {
        return;
    }
    const int row = model_.selection() ? model_.rowOf(*model_.selection()) : -1;
    showSelectedRow(row);
}

void TreeList::selectRows(const QModelIndexList& rows)
{
    // A cleared selection changes nothing.
    if (rows.isEmpty() || rows.front().row() >= model_.rowCount()) {
        return;
    }
    // Only the first index counts, since the list is single-selection. The model's
    // selectionChanged signal then brings the list back in step through showModelSelection.
    model_.setSelection(model_.item(rows.front().row()).id());
}

void TreeList::keyboardSearch(const QString& search)
{
    // A search restarts after the platform's keyboard input interval. For example, "d" then "o" in
    // quick succession give typed_ "do"; a pause and then "c" gives "c".
    const bool startsAgain
        = search.isEmpty() || !lastTyped_.isValid() || lastTyped_.elapsed() > QApplication::keyboardInputInterval();
    lastTyped_.start();
    typed_ = startsAgain ? search : typed_ + search;
    if (typed_.isEmpty()) {
        return;
    }
    // "aaa" steps through the rows starting with "a"; a new search also starts after the selected row.
    const bool sameKey = typed_.count(typed_.back()) == typed_.size();
    const int current = model_.selection() ? model_.rowOf(*model_.selection()) : -1;
    std::size_t from = 0;
    if (current >= 0) {
        // Suppose row 5 is selected. A fresh "b" searches from row 6, so the selected row is not
        // found again. Continuing to "bo" searches from row 5, so the selected row stays if it
        // also starts with "bo".
        from = static_cast<std::size_t>(current) + (startsAgain || sameKey ? 1 : 0);
    }
    const QString wanted = sameKey ? QString(typed_.front()) : typed_;
    if (const std::optional<std::size_t> found = model_.findTyped(wanted, from)) {
        model_.setSelection(model_.rows().at(*found).id());
    }
}

AccessibleRow TreeList::accessibleRow(int row) const
{
    AccessibleRow read;
    if (row < 0 || row >= model_.rowCount()) {
        return read;
    }
    const TreeRowPresentation shown = model_.presentation(row);
    read.name = accessiblePhrase(shown.name, {shown.sizeText});
    const TreeRowID id = model_.item(row).id();
    // Files are identified by path; folder and small-files rows by kind and folder id, e.g.
    // "folder 42".
    read.identity = id.kind == TreeRowID::Kind::file
        ? QStringLiteral("file ") + QString::fromStdString(id.path)
        : QStringLiteral("%1 %2").arg(id.kind == TreeRowID::Kind::node ? "folder" : "smaller").arg(id.folderID);
    // Screen-reader levels are one-based: depth 0 becomes level 1.
    read.level = shown.depth + 1;
    read.expandable = shown.hasChevron;
    read.expanded = shown.isExpanded;
    QStringList marks;
    if (shown.hasChevron) {
        read.actions.push_back({shown.isExpanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"),
            [this, id = model_.item(row).id()] { model_.toggleRow(id); }});
    }
    if (shown.indicator == RowIndicator::scanning) {
        marks << QStringLiteral("Scanning");
    } else if (shown.indicator == RowIndicator::pending) {
        marks << QStringLiteral("Not scanned yet");
    }
    for (const std::optional<BadgeGlyph>& badge : {shown.reviewBadge, shown.stagedBadge}) {
        if (badge) {
            marks << badge->helpText;
        }
    }
    // The size help always comes last, after the scanning mark and the badges.
    marks << shown.sizeHelp;
    read.description = accessiblePhrase({}, marks);
    return read;
}

void TreeList::moveSelection(OutlineMove step)
{
    openOrClose(model_.selection() ? model_.rowOf(*model_.selection()) : -1, [&] { model_.moveSelection(step); });
}

bool TreeList::openSelection()
{
    if (model_.selection()) {
        open(*model_.selection());
    }
    // Answers true even when nothing is selected.
    return true;
}

int TreeList::rowDepth(int row) const
{
    return model_.item(row).depth;
}

void TreeList::toggle(int row)
{
    openOrClose(row, [this, id = model_.item(row).id()] { model_.toggleRow(id); });
}

void TreeList::open(const TreeRowID& id)
{
    // The small files open in place; a folder becomes the scope, which no motion carries over to.
    if (id.kind == TreeRowID::Kind::smaller) {
        // Only the small files open in motion, with their current row; opening a folder changes
        // the scope instead.
        openOrClose(model_.rowOf(id), [&] { model_.openRow(id); });
    } else {
        model_.openRow(id);
    }
}

int TreeList::chevronRowAt(const QPoint& point) const
{
    const QModelIndex index = indexAt(point);
    if (!index.isValid() || index.row() >= model_.rowCount()) {
        return -1;
    }
    const TreeRowPresentation row = model_.presentation(index.row());
    if (!row.hasChevron) {
        return -1;
    }
    // The chevron's hit area comes from the same delegate layout used to paint it, so clicks match
    // what is drawn.
    const TreeRowLayout parts = delegate_->rowLayout(visualRect(index), row, fontMetrics());
    return parts.chevron.contains(point) ? index.row() : -1;
}

void TreeList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Accepting the event and returning keeps QListView's press handling from selecting the
        // row.
        if (const int row = chevronRowAt(event->position().toPoint()); row >= 0) {
            // The chevron is a button of its own: it opens or closes without selecting the row.
            toggle(row);
            event->accept();
            return;
        }
    }
    QListView::mousePressEvent(event);
}

void TreeList::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mouseDoubleClickEvent(event);
        return;
    }
    const QPoint point = event->position().toPoint();
    if (const int row = chevronRowAt(point); row >= 0) {
        toggle(row);
        event->accept();
        return;
    }
    // A double click anywhere else opens the row. The event is accepted even over empty space, so
    // the base class's double-click handling never runs for the left button.
    const QModelIndex index = indexAt(point);
    if (index.isValid() && index.row() < model_.rowCount()) {
        open(model_.item(index.row()).id());
    }
    event->accept();
}

void TreeList::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    // Empty space, and rows with no menu entries, get no menu.
    if (!index.isValid() || index.row() >= model_.rowCount()) {
        return;
    }
    const TreeRowMenu menu = model_.rowMenu(model_.item(index.row()).id());
    if (menu.entries.empty()) {
        return;
    }
    QMenu popup(this);
    std::vector<std::pair<QAction*, TreeMenuAction>> actions;
    for (const TreeMenuEntry& entry : menu.entries) {
        actions.emplace_back(popup.addAction(entry.title), entry.action);
        if (entry.action == TreeMenuAction::quickLook) {
            popup.addSeparator();
        }
    }
    // exec() blocks until a choice is made and returns null when the menu is dismissed, which
    // matches no action. The chosen entry is performed with the menu fetched before showing.
    QAction* chosen = popup.exec(event->globalPos());
    for (const auto& [action, what] : actions) {
        if (action == chosen) {
            model_.perform(menu, what);
        }
    }
}

void TreeList::findScanningRows()
{
    scanningRows_.clear();
    for (const TreeRowRun& run : model_.rows().runs) {
        // Only each run's first row is checked, at the run's start, and the loop stops at the
        // first run past the shown rows.
        if (run.start >= static_cast<std::size_t>(model_.rowCount())) {
            break;
        }
        if (run.first.isScanningHere) {
            scanningRows_.push_back(static_cast<int>(run.start));
        }
    }
    // The timer runs only while some row is scanning, so an idle outline costs no repaints.
    if (scanningRows_.empty()) {
        spinner_.stop();
    } else if (!spinner_.isActive()) {
        spinner_.start();
    }
}

void TreeList::advanceSpinner()
{
    // fmod keeps the angle in [0, 360); for example, 330 + 30 wraps to 0.
    spinnerAngle_ = std::fmod(spinnerAngle_ + spinnerStepDegrees, 360.0);
    delegate_->setSpinnerAngle(spinnerAngle_);
    for (const int row : scanningRows_) {
        // Only the scanning rows' rectangles are repainted, not the whole viewport.
        viewport()->update(visualRect(model_.index(row)));
    }
}

// --- TreeListView

TreeListView::TreeListView(AppModel& app, ItemListActions actions, QWidget* parent)
    : ItemListPane(std::move(actions), parent)
    , model_(new TreeOutlineModel(app, this))
    , list_(new TreeList(*model_, listActions(), this))
    , emptyState_(makeNothingToShow(this))
    , unreadableState_(makeUnreadableState(this))
    , stack_(stackListAndEmptyState(*list_, *emptyState_))
{
    // Named by its mode, as the main window names the view it shows.
    setObjectName(QStringLiteral("Tree"));
    // The stack holds the list, the empty state and then the unreadable state.
    stack_->addWidget(unreadableState_);
    setLayout(stack_);

    connect(model_, &TreeOutlineModel::emptyStateChanged, this, &TreeListView::showContentOrEmptyState);
    connect(model_, &TreeOutlineModel::focusRequested, this, [this] { list_->setFocus(Qt::OtherFocusReason); });
    connect(model_, &TreeOutlineModel::scrollRequested, this, [this](const TreeRowID& id) {
        // After the opened rows are laid out.
        QTimer::singleShot(0, list_, [this, id] {
            const int row = model_->rowOf(id);
            if (row >= 0) {
                list_->scrollTo(model_->index(row), QAbstractItemView::PositionAtCenter);
            }
        });
    });
    connect(model_, &TreeOutlineModel::quickLookRequested, this, [this](const std::vector<std::string>& paths) {
        // An unset quick-look action leaves the request unanswered.
        if (listActions().quickLookPaths) {
            listActions().quickLookPaths(paths);
        }
    });
    showContentOrEmptyState();
}

TreeListView::~TreeListView() = default;

bool TreeListView::showsEmptyState() const
{
    return model_->showsEmptyState();
}

void TreeListView::showContentOrEmptyState()
{
    if (!model_->showsEmptyState()) {
        stack_->setCurrentWidget(list_);
    } else {
        stack_->setCurrentWidget(model_->scopeIsUnreadable() ? unreadableState_ : emptyState_);
    }
}

void TreeListView::appeared()
{
    model_->setActive(true);
    model_->appeared();
    // Back from another view, the list opens where it was left, laid out now so no frame shows it at
    // the top first.
    if (const std::optional<int> offset = model_->rememberedScrollOffset()) {
        // Laying out first gives the scroll bar its full range. Without it, setValue would clamp
        // the offset to the old, smaller range.
        list_->doItemsLayout();
        list_->verticalScrollBar()->setValue(*offset);
    }
}

void TreeListView::disappeared()
{
    // Replaced by another view, the outline rests until it is shown again (minimised, it keeps
    // following the tree).
    model_->rememberScrollOffset(list_->verticalScrollBar()->value());
    model_->setActive(false);
}

} // namespace bytemere
