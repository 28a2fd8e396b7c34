/*
 * Shows the recommendation groups as a two-level outline. RecommendationList draws the model's
 * flat rows, with group headers at depth 0 and instances at depth 1. It keeps one selected
 * RecommendationRowID in step with the model, and it turns chevron clicks, double clicks, arrow
 * moves and Return into model calls wrapped in openOrClose. RecommendationsView stacks a summary
 * bar over the list or an empty state, puts the "Show reviewed" toggle in the pane toolbar and
 * feeds it to the model. It refreshes the bar whenever the model's summary or empty state changes.
 */
#include "app/recommendations/RecommendationsView.h"

#include "app/model/app/AppModel.h"
#include "app/model/common/PlainText.h"
#include "app/model/desktop/IconStore.h"
#include "app/model/recommendations/RecommendationsModel.h"
#include "app/platform/SymbolIcon.h"
#include "app/recommendations/RecommendationMenuPopup.h"
#include "app/recommendations/RecommendationRowDelegate.h"
#include "app/widgets/ContentUnavailableView.h"
#include "app/widgets/PaneToolbarItems.h"
#include "app/widgets/RowAccessibility.h"
#include "app/widgets/Typography.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace bytemere {

namespace {

// Side, in the units symbolPixmap takes, of the checklist symbol in the bar.
constexpr int barSymbolSide = 22;

} // namespace

// --- RecommendationList

RecommendationList::RecommendationList(
    RecommendationsModel& model, IconStore& icons, ItemListActions& actions, QWidget* parent)
    : OutlineList(actions, parent)
    , model_(model)
{
    setObjectName(QStringLiteral("recommendationList"));
    setAccessibleName(QStringLiteral("Recommendations"));
    setModel(&model_);
    RecommendationRowDelegate::Rows rows;
    // Unlike the summary list, rows here can be group headers, so each callback asks the model
    // what the row is.
    rows.isHeader = [this](int row) { return model_.isHeader(row); };
    rows.header = [this](int row) { return model_.header(row); };
    rows.instance = [this](int row) { return model_.instanceRow(row); };
    delegate_ = new RecommendationRowDelegate(
        std::move(rows), icons, *this, RecommendationRowDelegate::explanationIndent, this);
    setItemDelegate(delegate_);
    // At most one row is selected, which matches the model's single optional selection.
    setRowListLook(QAbstractItemView::SingleSelection);
    // Adjust lays the rows out again on resize, so wrapped row contents follow the list's width.
    setResizeMode(QListView::Adjust);
    setMouseTracking(true);

    connect(&model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginModelChange(); });
    connect(&model_, &RecommendationsModel::rowsRebuilt, this, [this] {
        endModelChange();
        // A row the user marked reviewed leaves the list: the keyboard stays where it stood.
        if (hasFocus() && model_.markedSelectionNeighbour()) {
            model_.setSelection(model_.markedSelectionNeighbour());
        }
    });
    connect(&model_, &RecommendationsModel::selectionChanged, this, &RecommendationList::showModelSelection);
    connect(&icons, &IconStore::iconChanged, this, [this] { viewport()->update(); });
    // A group's chevron is its action; each row says its size.
    setAccessibleRows(*this, AccessibleListShape::outline, [this](int row) {
        AccessibleRow read;
        if (row < 0 || row >= model_.rowCount()) {
            return read;
        }
        read.identity = QString::fromStdString(model_.rowID(row).text);
        if (model_.isHeader(row)) {
            const RecommendationHeader header = model_.header(row);
            read.name = accessiblePhrase(header.title, {header.countText});
            read.description = header.safetyPhrase;
            // Headers are level 1 with an Expand or Collapse action; instances are level 2 below
            // them.
            read.level = 1;
            read.expandable = true;
            read.expanded = header.isExpanded;
            read.actions.push_back({header.isExpanded ? QStringLiteral("Collapse") : QStringLiteral("Expand"),
                [this, id = model_.rowID(row).text] { model_.toggleExpanded(id); }});
        } else {
            const RecommendationRow shown = model_.instanceRow(row);
            read.name = accessiblePhrase(plainText::shownName(shown.instance.name), {shown.sizeText});
            read.description = shown.accessibleDescription();
            read.level = 2;
        }
        return read;
    });
    // Shows the model's selection right away, without waiting for its first selectionChanged.
    showModelSelection();
}

void RecommendationList::showModelSelection()
{
    if (modelChanging() || selectionModel() == nullptr) {
        return;
    }
    const std::optional<RecommendationRowID> selected = model_.selection();
    // -1 stands for no selection, and also for a selected id that has no row in the current list.
    const int row = selected ? model_.rowOf(*selected) : -1;
    showSelectedRow(row);
}

void RecommendationList::selectRows(const QModelIndexList& rows)
{
    // Only the first row is used: the selection is single, and an index past the model's rows is
    // ignored.
    if (rows.isEmpty() || rows.front().row() >= model_.rowCount()) {
        return;
    }
    model_.setSelection(model_.rowID(rows.front().row()));
    // The selection the model settles on (an instance it cannot find keeps the old one).
    showModelSelection();
}

void RecommendationList::moveSelection(OutlineMove step)
{
    const std::optional<RecommendationRowID> selected = model_.selection();
    // The row is read before the move runs, so openOrClose is given where the selection stood.
    openOrClose(selected ? model_.rowOf(*selected) : -1, [&] { model_.moveSelection(step); });
}

bool RecommendationList::openSelection()
{
    if (const std::optional<RecommendationRowID> selected = model_.selection()) {
        // Returns true even with nothing selected, in which case no action runs.
        openOrClose(model_.rowOf(*selected), [&] { model_.primaryAction(*selected); });
    }
    return true;
}

int RecommendationList::rowDepth(int row) const
{
    // A group's instances stand under its header.
    return model_.isHeader(row) ? 0 : 1;
}

// A left press on a header's chevron toggles the group; any other press goes on to the list's own
// handling.
void RecommendationList::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QModelIndex index = indexAt(event->position().toPoint());
        if (index.isValid() && model_.isHeader(index.row())
            && RecommendationRowDelegate::chevronRect(visualRect(index))
                   .adjusted(-4, -4, 4, 4)
                   .contains(event->position().toPoint())) {
            // The chevron is a button of its own: it opens or closes without selecting the row.
            openOrClose(index.row(), [&] { model_.toggleExpanded(model_.rowID(index.row()).text); });
            // Accepting and returning skips QListView's press handling, which would otherwise
            // select the header.
            event->accept();
            return;
        }
    }
    QListView::mousePressEvent(event);
}

void RecommendationList::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Only the left button is handled here; other buttons get the list's default double-click
    // handling.
    if (event->button() != Qt::LeftButton) {
        QListView::mouseDoubleClickEvent(event);
        return;
    }
    const QModelIndex index = indexAt(event->position().toPoint());
    if (index.isValid() && index.row() < model_.rowCount()) {
        // A double click runs the row's primary action, the same one Return runs for the
        // selection.
        openOrClose(index.row(), [&] { model_.primaryAction(model_.rowID(index.row())); });
    }
    // Accepted even on empty space below the rows, so QListView's default double-click handling
    // never runs for the left button.
    event->accept();
}

void RecommendationList::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid() || index.row() >= model_.rowCount()) {
        return;
    }
    // The menu covers only the clicked row, whatever is selected, since the list holds at most one
    // selection.
    runRecommendationMenu(
        *this, event->globalPos(), model_.rowMenu(model_.rowID(index.row())),
        [this](const RecommendationMenuEntry& entry) { model_.perform(entry); }, actions().quickLookPaths);
}

// --- RecommendationsView

RecommendationsView::RecommendationsView(AppModel& app, ItemListActions actions, QWidget* parent)
    : ItemListPane(std::move(actions), parent)
    , model_(new RecommendationsModel(app, this))
    , list_(new RecommendationList(*model_, app.icons(), listActions(), this))
    , bar_(new QWidget(this))
    , barTitles_(new QWidget(bar_))
    , barSymbol_(new QLabel(bar_))
    , summary_(nullptr)
    , showReviewed_(new QToolButton(this))
{
    setObjectName(QStringLiteral("Recommendations"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The summary bar on the window's bar colour.
    bar_->setObjectName(QStringLiteral("recommendationsBar"));
    bar_->setAutoFillBackground(true);
    QPalette barPalette = bar_->palette();
    // darker(104) divides the window colour's value by 1.04, a shade under the pane's own
    // background.
    barPalette.setColor(QPalette::Window, barPalette.color(QPalette::Window).darker(104));
    bar_->setPalette(barPalette);
    auto* barLayout = new QHBoxLayout(bar_);
    barLayout->setContentsMargins(12, 12, 12, 12);
    // The symbol takes the palette's highlight colour and the screen's pixel ratio, so it stays
    // sharp on high-density displays.
    barSymbol_->setPixmap(symbolPixmap(
        QStringLiteral("checklist"), barSymbolSide, palette().color(QPalette::Highlight), devicePixelRatioF()));
    barLayout->addWidget(barSymbol_, 0, Qt::AlignVCenter);
    auto* titles = new QVBoxLayout(barTitles_);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->setSpacing(2);
    QLabel* title
        = typography::plainLabel(QStringLiteral("Recommendations"), TextStyle::title3, Emphasis::primary, barTitles_);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    titles->addWidget(title);
    summary_ = typography::plainLabel({}, TextStyle::caption, Emphasis::secondary, barTitles_);
    summary_->setObjectName(QStringLiteral("recommendationsSummary"));
    summary_->setWordWrap(true);
    titles->addWidget(summary_);
    barLayout->addWidget(barTitles_, 1);
    layout->addWidget(bar_);

    // The "Show reviewed" toggle stands in the window's toolbar while this pane shows, empty or not.
    showReviewed_->setObjectName(QStringLiteral("showReviewed"));
    showReviewed_->setText(QStringLiteral("Show reviewed"));
    showReviewed_->setCheckable(true);
    showReviewed_->setAutoRaise(true);
    showReviewed_->setToolButtonStyle(Qt::ToolButtonTextOnly);
    showReviewed_->setFocusPolicy(Qt::TabFocus);
    // The toggle lives in the pane toolbar rather than in bar_, so it stays reachable when refresh
    // hides the bar.
    setPaneToolbarItems(*this, *showReviewed_);

    auto* emptyState = new ContentUnavailableView(QStringLiteral("checklist"), QStringLiteral("No recommendations"),
        QStringLiteral("Nothing here is recognized as disposable or regenerable — or you've reviewed it all."), this);
    layout->addLayout(stackListAndEmptyState(*list_, *emptyState), 1);

    // The toggle drives the model only; what changes on screen arrives through the model's
    // signals.
    connect(showReviewed_, &QToolButton::toggled, model_, &RecommendationsModel::setShowReviewed);
    connect(model_, &RecommendationsModel::emptyStateChanged, this, &RecommendationsView::refresh);
    connect(model_, &RecommendationsModel::summaryChanged, this, &RecommendationsView::refresh);
    connect(model_, &RecommendationsModel::focusRequested, this, [this] { list_->setFocus(Qt::OtherFocusReason); });
    // Sets the page, bar visibility and summary once before any model signal.
    refresh();
}

RecommendationsView::~RecommendationsView() = default;

bool RecommendationsView::showsEmptyState() const
{
    return model_->isEmpty();
}

QString RecommendationsView::summaryText() const
{
    // Returns what the label shows, that is, the model's summary as of the last refresh.
    return summary_->text();
}

void RecommendationsView::refresh()
{
    const bool empty = model_->isEmpty();
    showEmptyState(empty);
    // The bar goes with the list: when there is nothing to list, only the empty state shows.
    bar_->setVisible(!empty);
    // The text is set even while the bar is hidden, so the label never shows an old total when the
    // bar returns.
    summary_->setText(model_->summaryText());
}

void RecommendationsView::disappeared()
{
    model_->disappeared();
}

} // namespace bytemere
