/*
 * Shows one recommendation as a pane. RecommendationSummaryList draws the model's rows as flat
 * instance rows with extended selection, and it mirrors that selection to and from the model as
 * sets of paths. RecommendationSummaryView owns the model, builds the header widget and places it
 * over the list in a HeaderedListScroller. It stacks that scroller against an empty state and
 * rewrites every header label in refresh whenever the model's header or empty state changes. Show
 * and hide events tell the model it appeared or disappeared. On show, the list also reapplies the
 * model's selection and takes focus.
 */
#include "app/recommendations/RecommendationSummaryView.h"

#include "app/model/app/AppModel.h"
#include "app/model/common/PlainText.h"
#include "app/model/desktop/IconStore.h"
#include "app/platform/SymbolIcon.h"
#include "app/recommendations/LearnMoreButton.h"
#include "app/recommendations/RecognizerDetailView.h"
#include "app/recommendations/RecommendationMenuPopup.h"
#include "app/recommendations/RecommendationRowDelegate.h"
#include "app/widgets/RowAccessibility.h"
#include "app/widgets/ContentUnavailableView.h"
#include "app/widgets/HeaderedListScroller.h"
#include "app/widgets/SafetyBadge.h"
#include "app/widgets/Typography.h"

#include <QContextMenuEvent>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>


namespace bytemere {

namespace {

constexpr double bigSizePoints = 34;

// Header labels start empty and get their text in refresh. Being selectable lets the user copy a
// title or size.
QLabel* selectableLabel(TextStyle style, Emphasis emphasis, QWidget* parent)
{
    QLabel* label = typography::plainLabel({}, style, emphasis, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

} // namespace

// --- RecommendationSummaryList

RecommendationSummaryList::RecommendationSummaryList(
    RecommendationSummaryModel& model, IconStore& icons, ItemListActions& actions, QWidget* parent)
    : UniformOutlineList(actions, parent)
    , model_(model)
{
    setObjectName(QStringLiteral("recommendationSummaryList"));
    setModel(&model_);
    RecommendationRowDelegate::Rows rows;
    // Every row is an instance row and the header callback is never asked for a real header, so
    // the delegate draws no group headers here.
    rows.isHeader = [](int) { return false; };
    rows.header = [](int) { return RecommendationHeader {}; };
    rows.instance = [this](int row) { return model_.row(row); };
    // Indent 0: with no group headers, the rows need no nesting.
    setItemDelegate(new RecommendationRowDelegate(std::move(rows), icons, *this, 0, this));
    setRowListLook(QAbstractItemView::ExtendedSelection);
    setMouseTracking(true);

    // The change opened at modelAboutToBeReset is closed by rowsRebuilt, not modelReset. Until
    // then, showModelSelection returns early.
    connect(&model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginModelChange(); });
    connect(&model_, &RecommendationSummaryModel::rowsRebuilt, this, [this] { endModelChange(); });
    connect(
        &model_, &RecommendationSummaryModel::selectionChanged, this, &RecommendationSummaryList::showModelSelection);
    // A newly loaded icon only needs a repaint of the visible rows; no row changes.
    connect(&icons, &IconStore::iconChanged, this, [this] { viewport()->update(); });
    // Named after the recommendation whose items it lists; each row says its size and where it is.
    const auto named = [this] {
        const std::optional<RecommendationSummaryHeader> header = model_.header();
        setAccessibleName(header ? header->title : QString());
    };
    connect(&model_, &RecommendationSummaryModel::headerChanged, this, named);
    // Run once now so the name is set before the first headerChanged arrives.
    named();
    setAccessibleRows(*this, AccessibleListShape::list, [this](int row) {
        AccessibleRow read;
        // A row outside the model gets an empty AccessibleRow rather than reading past the end.
        if (row >= 0 && row < model_.rowCount()) {
            const RecommendationRow shown = model_.row(row);
            read.name = accessiblePhrase(plainText::shownName(shown.instance.name), {shown.sizeText});
            read.description = shown.accessibleDescription();
            read.identity = QString::fromStdString(shown.instance.path);
        }
        return read;
    });
}

// Reads the path of each row the selection model holds. Indexes at or past rowCount are skipped,
// since the selection model can still hold rows the model no longer has.
RecommendationSummaryModel::PathSet RecommendationSummaryList::selectedPaths() const
{
    RecommendationSummaryModel::PathSet paths;
    for (const QModelIndex& index : selectionModel()->selectedRows()) {
        if (index.row() < model_.rowCount()) {
            paths.insert(model_.rowPath(index.row()));
        }
    }
    return paths;
}

void RecommendationSummaryList::showModelSelection()
{
    // When the list already shows exactly the model's paths, reapplying would only churn the
    // selection model, so nothing happens.
    if (modelChanging() || selectionModel() == nullptr || selectedPaths() == model_.selection()) {
        return;
    }
    applyModelSelection([this] {
        QItemSelection selection;
        for (const std::string& path : model_.selection()) {
            // A selected path with no row in the current list (rowOf below 0) is left out instead
            // of failing.
            if (const int row = model_.rowOf(path); row >= 0) {
                selection.select(model_.index(row), model_.index(row));
            }
        }
        // ClearAndSelect replaces whatever the view had, so rows the model dropped from its
        // selection lose their highlight.
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
        if (!selection.isEmpty()) {
            // NoUpdate moves the current index, where keyboard navigation starts, without touching
            // the selection just made.
            selectionModel()->setCurrentIndex(selection.indexes().front(), QItemSelectionModel::NoUpdate);
        }
    });
}

// The rows passed in are ignored: the whole selection model is read, so each selected row of an
// extended selection reaches the model as a path.
void RecommendationSummaryList::selectRows(const QModelIndexList&)
{
    model_.setSelection(selectedPaths());
}

void RecommendationSummaryList::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex index = indexAt(event->pos());
    if (!index.isValid() || index.row() >= model_.rowCount()) {
        return;
    }
    // The selected rows when the click is on one of them, else the clicked row alone.
    RecommendationSummaryModel::PathSet paths = selectedPaths();
    // With rows 2 and 3 selected, a right click on row 3 gives a menu for both rows, and a click
    // on row 5 gives one for row 5 alone. The selection itself is left unchanged.
    if (!selectionModel()->isSelected(index)) {
        paths = {model_.rowPath(index.row())};
    }
    runRecommendationMenu(
        *this, event->globalPos(), model_.rowMenu(paths),
        [this](const RecommendationMenuEntry& entry) { model_.perform(entry); }, actions().quickLookPaths);
}

// --- RecommendationSummaryView

RecommendationSummaryView::RecommendationSummaryView(
    AppModel& app, std::string ruleID, ItemListActions actions, QWidget* parent)
    : QWidget(parent)
    , actions_(std::move(actions))
    , model_(new RecommendationSummaryModel(app, std::move(ruleID), this))
    , list_(new RecommendationSummaryList(*model_, app.icons(), actions_, this))
    , emptyState_(new ContentUnavailableView(QStringLiteral("checklist"), QStringLiteral("Nothing to recommend"),
          QStringLiteral("This scan has nothing left for this recommendation."), this))
    , stack_(new QStackedLayout(this))
{
    setObjectName(QStringLiteral("Recommendation"));
    stack_->setContentsMargins(0, 0, 0, 0);

    // The header scrolls away above the rows, as the list's first row would.
    content_ = new HeaderedListScroller(*buildHeader(this), *list_,
        [this] { return model_->rowCount() > 0 ? model_->rowCount() * list_->rowHeight() : 0; }, this);
    content_->setObjectName(QStringLiteral("recommendationScroller"));
    content_->setBackgroundRole(list_->viewport()->backgroundRole());
    content_->setAutoFillBackground(true);
    // Any change in row count changes that height, so the scroller lays out again on inserts,
    // removals, resets and rebuilds alike.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
        connect(model_, signal, content_, &HeaderedListScroller::relayout);
    }
    connect(model_, &QAbstractItemModel::modelReset, content_, &HeaderedListScroller::relayout);
    connect(model_, &RecommendationSummaryModel::rowsRebuilt, content_, &HeaderedListScroller::relayout);
    stack_->addWidget(content_);
    stack_->addWidget(emptyState_);
    // Focus given to the pane goes to the list, so keyboard selection works as soon as the pane is
    // focused.
    setFocusProxy(list_);

    connect(model_, &RecommendationSummaryModel::headerChanged, this, &RecommendationSummaryView::refresh);
    connect(model_, &RecommendationSummaryModel::emptyStateChanged, this, &RecommendationSummaryView::refresh);
    connect(
        model_, &RecommendationSummaryModel::focusRequested, this, [this] { list_->setFocus(Qt::OtherFocusReason); });
    // Picks the page and fills the header once, before any model signal has fired.
    refresh();
}

// Also sets header_, titleRow_ and the label members that refresh writes to, so it must run before
// the first refresh.
QWidget* RecommendationSummaryView::buildHeader(QWidget* parent)
{
    header_ = new QWidget(parent);
    header_->setObjectName(QStringLiteral("recommendationHeader"));
    auto* header = new QVBoxLayout(header_);
    header->setContentsMargins(16, 16, 16, 12);
    header->setSpacing(12);

    titleRow_ = new QHBoxLayout;
    titleRow_->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(4);
    title_ = selectableLabel(TextStyle::title3, Emphasis::primary, header_);
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    titles->addWidget(title_);
    auto* capsules = new QHBoxLayout;
    capsules->setSpacing(6);
    safety_ = new Capsule(header_);
    safety_->setObjectName(QStringLiteral("safetyPhrase"));
    capsules->addWidget(safety_);
    category_ = typography::plainLabel({}, TextStyle::caption, Emphasis::secondary, header_);
    capsules->addWidget(category_);
    capsules->addStretch(1);
    titles->addLayout(capsules);
    // The title row starts with only the titles; refresh inserts the category tile at index 0, in
    // front of them.
    titleRow_->addLayout(titles, 1);
    header->addLayout(titleRow_);

    auto* sizes = new QVBoxLayout;
    sizes->setSpacing(2);
    size_ = selectableLabel(TextStyle::body, Emphasis::primary, header_);
    size_->setObjectName(QStringLiteral("pendingSize"));
    QFont big = size_->font();
    // Follows the user's body font: 13 points gives 34, and 15 points gives about 39.2.
    big.setPointSizeF(bigSizePoints * typography::font(TextStyle::body).pointSizeF() / 13.0);
    big.setWeight(QFont::DemiBold);
    size_->setFont(big);
    sizes->addWidget(size_);
    sentence_ = selectableLabel(TextStyle::callout, Emphasis::secondary, header_);
    sentence_->setObjectName(QStringLiteral("freeSpaceSentence"));
    sizes->addWidget(sentence_);
    reviewedNote_ = selectableLabel(TextStyle::caption, Emphasis::tertiary, header_);
    reviewedNote_->setObjectName(QStringLiteral("reviewedNote"));
    sizes->addWidget(reviewedNote_);
    header->addLayout(sizes);

    explanation_ = selectableLabel(TextStyle::callout, Emphasis::primary, header_);
    header->addWidget(explanation_);
    details_ = selectableLabel(TextStyle::callout, Emphasis::secondary, header_);
    details_->setObjectName(QStringLiteral("details"));
    header->addWidget(details_);
    learnMore_ = makeLearnMoreButton(header_);
    connect(learnMore_, &QToolButton::clicked, this, [this] {
        // With no address stored, the click emits nothing; refresh also hides the button in that
        // case.
        if (!learnMoreAddress_.isEmpty()) {
            emit learnMoreRequested(QUrl(learnMoreAddress_, QUrl::StrictMode));
        }
    });
    // The view connects its own signal to the browser, so opening the link is a default that
    // another receiver can be added beside.
    connect(this, &RecommendationSummaryView::learnMoreRequested, this,
        [](const QUrl& address) { QDesktopServices::openUrl(address); });
    header->addWidget(learnMore_, 0, Qt::AlignLeft);
    return header_;
}

RecommendationSummaryView::~RecommendationSummaryView() = default;

void RecommendationSummaryView::showRecommendation(std::string ruleID)
{
    // Only the model changes here; the header and rows follow when the model emits the signals
    // connected above.
    model_->setRuleID(std::move(ruleID));
}

bool RecommendationSummaryView::showsEmptyState() const
{
    // This tests the model's group directly, while refresh chooses the page from whether header()
    // returns a value.
    return model_->group() == nullptr;
}

void RecommendationSummaryView::refresh()
{
    const std::optional<RecommendationSummaryHeader> header = model_->header();
    // No header means the empty state page; a header means the scroller with the header and rows.
    stack_->setCurrentWidget(header ? content_ : emptyState_);
    if (!header) {
        return;
    }
    // The tile is rebuilt only when the category changes. tileCategory_ starts empty, so the first
    // header always builds one. Deleting the old tile before inserting keeps a single tile at
    // index 0.
    if (tileCategory_ != header->category) {
        delete tile_;
        tile_ = makeCategoryTile(header->category, header_);
        titleRow_->insertWidget(0, tile_, 0, Qt::AlignVCenter);
        tileCategory_ = header->category;
    }
    title_->setText(header->title);
    safety_->setCapsuleStyle(capsuleStyles::safetyPhrase(
        header->safetyPhrase, header->safetyColor, TextStyle::caption, 6, palette().color(QPalette::WindowText)));
    category_->setText(header->categoryName);
    size_->setText(header->sizeText);
    sentence_->setText(header->sentence);
    // Optional lines are hidden when absent and their text is cleared, so a hidden label keeps no
    // stale text from an earlier recommendation.
    reviewedNote_->setVisible(header->reviewedNote.has_value());
    reviewedNote_->setText(header->reviewedNote.value_or(QString()));
    explanation_->setText(header->explanation);
    details_->setVisible(header->details.has_value());
    details_->setText(header->details.value_or(QString()));
    // The stored address is what the click handler reads. Without one, the button is hidden and
    // its tooltip empty.
    learnMoreAddress_ = header->learnMoreAddress.value_or(QString());
    learnMore_->setVisible(header->learnMoreAddress.has_value());
    setPlainToolTip(*learnMore_, learnMoreAddress_);
}

void RecommendationSummaryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The model is told first, so the selection reapplied next and the focus taken after it
    // reflect the model's state on appearing.
    model_->appeared();
    list_->showModelSelection();
    list_->takeFocusUnlessHeld();
}

void RecommendationSummaryView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Spontaneous hides, which come from the window system such as minimizing, leave the model
    // thinking it still shows; only hides made by the application count.
    if (!event->spontaneous()) {
        model_->disappeared();
    }
}

} // namespace bytemere
