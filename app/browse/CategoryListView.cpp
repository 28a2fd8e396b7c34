/*
 * Shows one category's items as a header above a stacked page that holds either a list or an
 * empty-state view. CategoryListView owns the CategoryListModel and switches between the two pages
 * when the model's rows are rebuilt. CategoryList binds that model to an item list whose rows are
 * painted by CategoryRowDelegate; painting and tooltip hit-testing share rowGeometry, so both
 * agree on where each part lies. A row clicked in the list goes to the model through select. When
 * the model's rows change, showModelSelection puts the model's selection back on the list. On the
 * first show, the view selects the inspector's target.
 */
#include "app/browse/CategoryListView.h"

#include "app/model/app/AppModel.h"
#include "app/model/browse/TreeRowPresentation.h"
#include "app/model/common/CategoryPalette.h"
#include "app/model/common/PlainText.h"
#include "app/model/desktop/IconStore.h"
#include "app/platform/InstanceIcon.h"
#include "app/platform/PaletteColors.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/BadgeViews.h"
#include "app/widgets/ContentUnavailableView.h"
#include "app/widgets/RowAccessibility.h"
#include "app/widgets/Typography.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QToolTip>
#include <QVBoxLayout>

namespace bytemere {
namespace {

// Pixel metrics shared by the row layout, the delegate's size hint and the header's symbol.
constexpr int horizontalMargin = 10;
constexpr int rowPadding = 2;
constexpr int spacing = 8;
constexpr int nameSpacing = 6;
constexpr int badgeSide = 13;
constexpr int safetySide = 16;
constexpr int sizeWidth = 72;
constexpr int headerSymbolSide = 22;

// Where the parts of a row go, from the row's rectangle.
struct RowGeometry {
    QRect icon;
    QRect text; // name and path, one above the other
    QRect safety;
    QRect size;
};

// Lays a row out from the right edge inward. For a 300-wide row, the inset rect spans x 10–289,
// the size column x 218–289 and the safety symbol x 194–209. The text gets whatever lies between
// the icon and the safety symbol, clamped at zero width on a very narrow row.
RowGeometry rowGeometry(const QRect& rowRect)
{
    const QRect rect = rowRect.adjusted(horizontalMargin, rowPadding, -horizontalMargin, -rowPadding);
    const int middle = rect.center().y();
    RowGeometry geometry;
    geometry.icon = QRect(rect.left(), middle - instanceIconSize / 2, instanceIconSize, instanceIconSize);
    geometry.size = QRect(rect.right() - sizeWidth + 1, rect.top(), sizeWidth, rect.height());
    geometry.safety
        = QRect(geometry.size.left() - spacing - safetySide, middle - safetySide / 2, safetySide, safetySide);
    const int left = geometry.icon.right() + 1 + spacing;
    geometry.text = QRect(left, rect.top(), std::max(0, geometry.safety.left() - spacing - left), rect.height());
    return geometry;
}

class CategoryRowDelegate final : public QStyledItemDelegate {
public:
    CategoryRowDelegate(CategoryListModel& model, IconStore& icons, QObject* parent)
        : QStyledItemDelegate(parent)
        , model_(model)
        , icons_(icons)
    {
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Draws the standard item background (selection, hover, focus) with the text and icon
        // cleared, so only the delegate's own drawing shows content.
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        background.icon = QIcon();
        option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
        // An index outside the model's current rows gets the background only.
        if (index.row() < 0 || index.row() >= model_.rowCount()) {
            return;
        }
        const CategoryListRow& row = model_.rows()[static_cast<std::size_t>(index.row())];
        // Saving and restoring keeps this row's fonts and pens from carrying over to the next row
        // painted.
        painter->save();
        paintRow(*painter, option, row);
        painter->restore();
    }

    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The height ignores the index: the name line, 1 px and the path line, or the icon if it
        // is taller, plus padding and 6 px. Every row therefore asks for the same size, which
        // setUniformItemSizes relies on.
        const int text = typography::lineHeight(TextStyle::body) + 1 + typography::lineHeight(TextStyle::caption2);
        return {200, 2 * rowPadding + std::max(instanceIconSize, text) + 6};
    }

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override
    {
        if (event == nullptr || view == nullptr || !index.isValid() || index.row() >= model_.rowCount()) {
            return QStyledItemDelegate::helpEvent(event, view, option, index);
        }
        const CategoryListRow& row = model_.rows()[static_cast<std::size_t>(index.row())];
        // The safety symbol's hit area is grown 3 px on each side. Hovering there shows the safety
        // label, and anywhere else on the row shows the full path. Returning true marks the event
        // handled.
        const bool onSafety = rowGeometry(option.rect).safety.adjusted(-3, -3, 3, 3).contains(event->pos());
        const QString tip = onSafety ? row.safety.label : plainText::fromBytes(row.instance.path);
        QToolTip::showText(event->globalPos(), plainText::toolTip(tip), view);
        return true;
    }

private:
    void paintRow(QPainter& painter, const QStyleOptionViewItem& option, const CategoryListRow& row) const
    {
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const QColor text = option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        // The device pixel ratio lets symbol pixmaps render sharply; 1.0 is used when the painter
        // has no device.
        const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
        const RowGeometry geometry = rowGeometry(option.rect);

        instanceIcon(icons_, row.instance).paint(&painter, geometry.icon);

        const QFont nameFont = typography::font(TextStyle::body);
        const QFont pathFont = typography::font(TextStyle::caption2);
        const QFontMetrics nameMetrics(nameFont);
        const int nameLine = nameMetrics.height();
        const int pathLine = QFontMetrics(pathFont).height();
        // Centres the two-line block (name, 1 px gap, path) vertically in the text rect.
        const int top = geometry.text.center().y() - (nameLine + 1 + pathLine) / 2;
        const std::optional<BadgeGlyph> badge = stagedBadge(row.stagedState);
        // The name is elided short enough to leave room for the staged badge. The badge is then
        // drawn right after the name's measured width, so it follows a short name rather than
        // sitting at the far edge.
        const int badgeRoom = badge ? nameSpacing + badgeSide : 0;
        const QString name = nameMetrics.elidedText(
            plainText::shownName(row.instance.name), Qt::ElideRight, std::max(0, geometry.text.width() - badgeRoom));
        const int nameWidth = nameMetrics.horizontalAdvance(name);
        painter.setFont(nameFont);
        painter.setPen(text);
        painter.drawText(QRect(geometry.text.left(), top, nameWidth + 1, nameLine),
            Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, name);
        if (badge) {
            painter.drawPixmap(QRect(geometry.text.left() + nameWidth + nameSpacing, top + (nameLine - badgeSide) / 2,
                                   badgeSide, badgeSide),
                symbolPixmap(badge->symbol, badgeSide, badgeColor(*badge), ratio));
        }
        painter.setFont(pathFont);
        // Faint on a plain row, yet readable on the highlight.
        painter.setPen(withOpacity(text, selected ? 0.75 : 0.4));
        // The path is elided in the middle, so both its start and its final component stay
        // visible.
        painter.drawText(QRect(geometry.text.left(), top + nameLine + 1, geometry.text.width(), pathLine),
            Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
            QFontMetrics(pathFont).elidedText(
                plainText::shownName(row.instance.path), Qt::ElideMiddle, geometry.text.width()));

        // On a selected row the safety symbol takes the highlighted text colour; otherwise it uses
        // its own safety colour.
        painter.drawPixmap(geometry.safety,
            symbolPixmap(row.safety.symbol, safetySide, selected ? text : toQColor(row.safety.color), ratio));

        // A right-aligned monospaced font keeps the digits of the sizes lined up from row to row.
        QFont sizeFont = typography::monospaced(TextStyle::callout);
        painter.setFont(sizeFont);
        painter.setPen(withOpacity(text, selected ? 0.9 : 0.6));
        painter.drawText(geometry.size, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, row.sizeText);
    }

    CategoryListModel& model_;
    IconStore& icons_;
};

} // namespace

// --- CategoryList

CategoryList::CategoryList(CategoryListModel& model, AppModel& app, ItemListActions& actions, QWidget* parent)
    : ItemList(actions, parent)
    , model_(model)
    , app_(app)
{
    setObjectName(QStringLiteral("categoryList"));
    setModel(&model);
    // The delegate is parented to the list and reads rows straight from the same model that the
    // list shows.
    setItemDelegate(new CategoryRowDelegate(model, app.icons(), this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    // After the rows are rebuilt, the model's selection is put back on the list, since row indexes
    // may have moved.
    connect(&model, &CategoryListModel::rowsRebuilt, this, &CategoryList::showModelSelection);
    // Icons that the store delivers later repaint the whole viewport.
    connect(&app.icons(), &IconStore::iconChanged, viewport(), qOverload<>(&QWidget::update));
    // For a screen reader, each row reads as its name with its size, is identified by its path and
    // is described by its safety label with the path. A row out of range gives an empty
    // AccessibleRow.
    setAccessibleRows(*this, AccessibleListShape::list, [this](int row) {
        AccessibleRow read;
        if (row >= 0 && row < model_.rowCount()) {
            const CategoryListRow& shown = model_.rows()[static_cast<std::size_t>(row)];
            read.name = accessiblePhrase(QString::fromStdString(shown.instance.name), {shown.sizeText});
            read.identity = QString::fromStdString(shown.instance.path);
            read.description = accessiblePhrase(shown.safety.label, {QString::fromStdString(shown.instance.path)});
        }
        return read;
    });
}

void CategoryList::showModelSelection()
{
    // Row -1 stands for no selection and clears the list's selection below.
    const int row = model_.selection() ? model_.rowOf(*model_.selection()) : -1;
    applyModelSelection([this, row] {
        if (row >= 0) {
            const QModelIndex index = model_.index(row);
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
            scrollTo(index);
        } else {
            selectionModel()->clearSelection();
        }
    });
}

void CategoryList::selectRows(const QModelIndexList& rows)
{
    std::optional<std::string> path;
    // Only the first selected row counts; an empty list or an out-of-range row leaves no path.
    if (!rows.isEmpty() && rows.front().row() < model_.rowCount()) {
        path = model_.rows()[static_cast<std::size_t>(rows.front().row())].instance.path;
    }
    if (!path) {
        // Rows rebuilt under the selection: the model keeps its path and the list shows it again.
        return;
    }
    // The keyboard moves to the list only when the model accepts the selection.
    if (model_.select(path)) {
        setFocus(Qt::OtherFocusReason);
    }
}

void CategoryList::keyPressEvent(QKeyEvent* event)
{
    // Only the plain keys: with a modifier they keep the list's own meaning.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Keys that handleItemKey doesn't consume fall through to QListView's own navigation.
    if (plain && handleItemKey(event, actions().stageSubject)) {
        return;
    }
    QListView::keyPressEvent(event);
}

QMenu* CategoryList::makeMenu(const std::vector<std::string>& paths, QWidget* parent)
{
    // The model decides which entries the menu holds; this only turns them into actions. Each
    // lambda captures its paths or staging items by value, so the actions still work after this
    // call returns.
    const CategoryListMenu content = model_.menu(paths);
    auto* menu = new QMenu(parent);
    if (content.preview) {
        connect(menu->addAction(content.preview->title), &QAction::triggered, this, [this, paths] {
            // The preview action does nothing when no preview callback was supplied.
            if (actions().quickLookPaths) {
                actions().quickLookPaths(paths);
            }
        });
    }
    if (content.showInTree) {
        connect(menu->addAction(QStringLiteral("Show in Tree")), &QAction::triggered, this,
            [this, path = *content.showInTree] { app_.revealInTree(path); });
    }
    if (content.hasDivider) {
        menu->addSeparator();
    }
    const StagingMenuItems& staging = content.staging;
    // Stage and unstage entries appear only when the model gives them a title.
    if (!staging.stageTitle.isEmpty()) {
        connect(menu->addAction(staging.stageTitle), &QAction::triggered, this,
            [this, staging] { stageMenuInstances(app_, staging); });
    }
    if (!staging.unstageTitle.isEmpty()) {
        connect(menu->addAction(staging.unstageTitle), &QAction::triggered, this,
            [this, staging] { unstageMenuInstances(app_, staging); });
    }
    return menu;
}

void CategoryList::contextMenuEvent(QContextMenuEvent* event)
{
    // The clicked row (in a single selection, the selected row when the click is on it); none on empty space.
    std::vector<std::string> paths;
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid() && index.row() < model_.rowCount()) {
        paths.push_back(model_.rows()[static_cast<std::size_t>(index.row())].instance.path);
    }
    QMenu* menu = makeMenu(paths, this);
    // A menu with no entries is never shown. exec blocks until the menu closes, so deleting it
    // right afterwards is fine.
    if (!menu->isEmpty()) {
        menu->exec(event->globalPos());
    }
    delete menu;
}

// --- CategoryListView

CategoryListView::CategoryListView(AppModel& app, FileCategory category, ItemListActions actions, QWidget* parent)
    : QWidget(parent)
    , actions_(std::move(actions))
    , model_(new CategoryListModel(app, category, this))
    , list_(new CategoryList(*model_, app, actions_, this))
    , emptyState_(new ContentUnavailableView(categorySymbol(category), model_->emptyTitle(), QString(), this))
    , stack_(new QStackedLayout)
    , subtitle_(nullptr)
{
    // Named by its category, as the main window names the view it shows.
    setObjectName(model_->title());
    // The list carries the category title for assistive technology, as the view does through its
    // object name.
    list_->setAccessibleName(model_->title());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("categoryHeader"));
    header->setAutoFillBackground(true);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 12, 12, 12);
    auto* symbol = new QLabel(header);
    symbol->setObjectName(QStringLiteral("categorySymbol"));
    // The header symbol is drawn at the widget's device pixel ratio in the category's colour.
    symbol->setPixmap(symbolPixmap(
        categorySymbol(category), headerSymbolSide, toQColor(categoryColor(category)), devicePixelRatioF()));
    headerLayout->addWidget(symbol);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel* title = typography::plainLabel(model_->title(), TextStyle::title3, Emphasis::primary, header);
    title->setObjectName(QStringLiteral("categoryTitle"));
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    texts->addWidget(title);
    subtitle_ = typography::plainLabel(QString(), TextStyle::caption, Emphasis::secondary, header);
    subtitle_->setObjectName(QStringLiteral("categorySubtitle"));
    texts->addWidget(subtitle_);
    headerLayout->addLayout(texts);
    headerLayout->addStretch(1);
    layout->addWidget(header);

    stack_->setContentsMargins(0, 0, 0, 0);
    // The stack holds two pages, the list and the empty state; showContentOrEmptyState picks
    // between them.
    stack_->addWidget(list_);
    stack_->addWidget(emptyState_);
    layout->addLayout(stack_, 1);
    // Giving focus to the view hands it to the list.
    setFocusProxy(list_);

    connect(model_, &CategoryListModel::headerChanged, this, &CategoryListView::refreshHeader);
    connect(model_, &CategoryListModel::rowsRebuilt, this, &CategoryListView::showContentOrEmptyState);
    // Both refreshes run once after connecting, so the header and the page match the model before
    // any signal arrives.
    refreshHeader();
    showContentOrEmptyState();
}

CategoryListView::~CategoryListView() = default;

bool CategoryListView::showsEmptyState() const
{
    return stack_->currentWidget() == emptyState_;
}

QString CategoryListView::subtitle() const
{
    return subtitle_->text();
}

void CategoryListView::refreshHeader()
{
    subtitle_->setText(model_->subtitle());
}

void CategoryListView::showContentOrEmptyState()
{
    // The cast gives both branches of the conditional the common type QWidget*.
    stack_->setCurrentWidget(model_->showsEmptyState() ? emptyState_ : static_cast<QWidget*>(list_));
}

void CategoryListView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Only the first show selects the target and may take focus; later shows leave the selection
    // and focus as they are.
    if (!shown_) {
        // On screen: the row of the inspector's target is selected, without moving the keyboard.
        shown_ = true;
        model_->selectTarget();
        list_->showModelSelection();
        // The list is the window's main content: it takes the keyboard when nothing holds it, as on
        // launch, but never from the sidebar that chose this category.
        if (window()->focusWidget() == nullptr) {
            list_->setFocus(Qt::OtherFocusReason);
        }
    }
}

} // namespace bytemere
