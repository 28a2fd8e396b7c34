#include "app/windows/SidebarView.h"

#include "app/model/app/AppModel.h"
#include "app/model/app/StagingCommands.h"
#include "app/model/app/StagingModel.h"
#include "app/model/common/CategoryPalette.h"
#include "app/model/common/PlainText.h"
#include "app/model/common/SizeText.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/platform/PaletteColors.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/RowAccessibility.h"
#include "app/widgets/AccessibilityMute.h"
#include "app/widgets/RowListNews.h"
#include "app/widgets/ElidingLabel.h"
#include "app/widgets/FocusRing.h"
#include "app/widgets/Typography.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QStyledItemDelegate>

#include <algorithm>

namespace bytemere {
namespace {

constexpr int itemRole = Qt::UserRole + 1;
constexpr int symbolFrame = 18;

bool isRow(const QListWidgetItem* item)
{
    return item != nullptr && (item->flags() & Qt::ItemIsSelectable);
}

// The style's row with the focus ring in place of the style's own, a thin line in nearly the selected
// row's colour that hardly shows on it.
class SidebarRowDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem row = option;
        row.state.setFlag(QStyle::State_HasFocus, false);
        QStyledItemDelegate::paint(painter, row, index);
        paintRowFocusRing(*painter, option);
    }
};

} // namespace

SidebarView::SidebarView(AppModel& app, QWidget* parent)
    : QListWidget(parent)
    , app_(app)
{
    setObjectName(QStringLiteral("sidebar"));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(false);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setItemDelegate(new SidebarRowDelegate(this));
    // Rows named by their titles, with their sizes; section titles are headings. The current row holds
    // the focus only while the list does.
    setAccessibleRows(*this, AccessibleListShape::list, [this](int index) {
        AccessibleRow read;
        const QListWidgetItem* listItem = item(index);
        if (listItem == nullptr) {
            return read;
        }
        read.name = listItem->data(Qt::AccessibleTextRole).toString();
        read.heading = !isRow(listItem);
        if (const SidebarRow* row = rowAt(listItem); row != nullptr && row->bytes) {
            read.description = sizeText(*row->bytes);
        }
        if (index == crossedRow_ && !crossedInto_.isEmpty()) {
            read.description = accessiblePhrase(read.description, {crossedInto_ + QStringLiteral(" section")});
        }
        return read;
    });
    // Each row that comes or goes is told at its place, headings counted, so that a screen reader's count
    // of the rows stays right.
    tellAccessibleRowChanges(*this);

    connect(this, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* current) {
        paintRows();
        if (updating_ || !isRow(current)) {
            return;
        }
        const int index = current->data(itemRole).toInt();
        int position = 0;
        for (const SidebarSection& section : sections_) {
            for (const SidebarRow& row : section.rows) {
                if (position++ == index) {
                    app_.setSidebarSelection(row.item);
                    return;
                }
            }
        }
    });

    ScanSessionModel& session = app.session();
    connect(&app, &AppModel::sidebarSelectionChanged, this, [this] {
        refresh();
        engaged_ = true;
        setFocus(Qt::OtherFocusReason);
    });
    for (auto signal : {&AppModel::reviewIndexChanged, &AppModel::heuristicsChanged}) {
        connect(&app, signal, this, &SidebarView::refresh);
    }
    refreshSoon_.setSingleShot(true);
    refreshSoon_.setInterval(0);
    connect(&refreshSoon_, &QTimer::timeout, this, &SidebarView::refresh);
    // While a scan streams in, the rows follow the tree in a turn of their own, not inside the slice of
    // the scan's events that changed it along with every other view; the scan's end shows them at once.
    for (auto signal : {&ScanSessionModel::rootChanged, &ScanSessionModel::instancesVersionChanged,
             &ScanSessionModel::versionChanged, &ScanSessionModel::categoryTotalsChanged}) {
        connect(&session, signal, this, [this, &session] {
            if (session.isScanning()) {
                refreshSoon_.start();
            } else {
                refresh();
            }
        });
    }
    connect(&session, &ScanSessionModel::isScanningChanged, this, [this, &session] {
        if (!session.isScanning() && refreshSoon_.isActive()) {
            refresh();
        }
    });
    connect(&app.staging(), &StagingModel::fileChanged, this, &SidebarView::refresh);
    refresh();
}

QListWidgetItem* SidebarView::rowItem(const SidebarItem& wanted) const
{
    int position = 0;
    for (const SidebarSection& section : sections_) {
        for (const SidebarRow& row : section.rows) {
            if (row.item == wanted) {
                for (int i = 0; i < count(); ++i) {
                    if (isRow(item(i)) && item(i)->data(itemRole).toInt() == position) {
                        return item(i);
                    }
                }
            }
            ++position;
        }
    }
    return nullptr;
}

void SidebarView::refresh()
{
    refreshSoon_.stop();
    std::vector<SidebarSection> next = sidebarSections(app_);
    if (next == sections_ && count() > 0) {
        showSelection();
        return;
    }
    sections_ = std::move(next);
    reshape();
    updateRows();
    showSelection();
}

void SidebarView::reshape()
{
    updating_ = true;
    reshaping_ = true;
    crossedInto_.clear();
    crossedRow_ = -1;
    // Named after what it holds: "Places, Recommendations, Categories".
    QStringList titles;
    for (const SidebarSection& section : sections_) {
        titles << section.title;
    }
    if (const QString name = titles.join(QStringLiteral(", ")); name != accessibleName()) {
        setAccessibleName(name);
    }
    const auto headerTitle = [this](int at) {
        const QListWidgetItem* listItem = item(at);
        return listItem != nullptr && !isRow(listItem) ? listItem->data(Qt::AccessibleTextRole).toString() : QString();
    };
    const auto isShown = [this](const QString& title) {
        return std::any_of(
            sections_.begin(), sections_.end(), [&](const SidebarSection& section) { return section.title == title; });
    };
    // The rows' pictures are drawn for the eye, and the list's rows say what they hold: a picture coming or
    // going with every new category of a scan is made, placed and taken out unheard, as a screen reader
    // would ask after the objects of one gone by then.
    const auto take = [this](int at) {
        if (QWidget* widget = itemWidget(item(at))) {
            const AccessibilityMute mute;
            widget->hide();
            removeItemWidget(item(at));
        }
        delete takeItem(at);
    };
    const auto place = [this](int at, QListWidgetItem* listItem, int minimumHeight, const auto& make) {
        QWidget* widget = nullptr;
        {
            const AccessibilityMute mute;
            widget = make();
        }
        listItem->setSizeHint(QSize(0, std::max(widget->sizeHint().height(), minimumHeight)));
        insertItem(at, listItem);
        const AccessibilityMute mute;
        setItemWidget(listItem, widget);
    };
    // Sections keep their order: a header of a section no longer shown goes with its rows, one of a
    // section not yet shown comes in before the next that is, and each section gains or loses rows at
    // its end. Row widgets that stay take their new rows in updateRows.
    int at = 0;
    int position = 0;
    for (std::size_t index = 0; index < sections_.size(); ++index) {
        const SidebarSection& section = sections_[index];
        while (at < count() && headerTitle(at) != section.title && !isShown(headerTitle(at))) {
            do {
                take(at);
            } while (at < count() && isRow(item(at)));
        }
        if (headerTitle(at) != section.title) {
            auto* header = new QListWidgetItem;
            header->setFlags(Qt::NoItemFlags);
            header->setData(Qt::AccessibleTextRole, section.title);
            place(at, header, 0, [&] { return makeHeader(section.title, index == 0); });
        }
        ++at;
        for (const SidebarRow& row : section.rows) {
            if (at >= count() || !isRow(item(at))) {
                auto* listItem = new QListWidgetItem;
                listItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
                place(at, listItem, 26, [&] { return makeRow(row); });
            }
            item(at)->setData(itemRole, position++);
            ++at;
        }
        while (at < count() && isRow(item(at))) {
            take(at);
        }
    }
    while (count() > at) {
        take(at);
    }
    reshaping_ = false;
    // One layout for every row added or taken out.
    executeDelayedItemsLayout();
    updating_ = false;
}

void SidebarView::updateEditorGeometries()
{
    // Each row added or taken out would lay out every row widget again at once.
    if (!reshaping_) {
        QListWidget::updateEditorGeometries();
    }
}

QWidget* SidebarView::makeHeader(const QString& title, bool first)
{
    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("sidebarHeader"));
    auto* layout = new QHBoxLayout(widget);
    // Lined up with the rows' symbols, with air above each section but the first.
    layout->setContentsMargins(8, first ? 4 : 10, 8, 2);
    auto* label = typography::plainLabel(title, TextStyle::subheadline, Emphasis::secondary, widget);
    QFont font = label->font();
    font.setWeight(QFont::DemiBold);
    label->setFont(font);
    layout->addWidget(label);
    return widget;
}

const SidebarRow* SidebarView::rowAt(const QListWidgetItem* listItem) const
{
    if (!isRow(listItem)) {
        return nullptr;
    }
    int position = listItem->data(itemRole).toInt();
    for (const SidebarSection& section : sections_) {
        if (position < static_cast<int>(section.rows.size())) {
            return &section.rows[static_cast<std::size_t>(position)];
        }
        position -= static_cast<int>(section.rows.size());
    }
    return nullptr;
}

void SidebarView::paintRows()
{
    const QPalette& colours = palette();
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* listItem = item(i);
        const SidebarRow* row = rowAt(listItem);
        QWidget* widget = itemWidget(listItem);
        if (row == nullptr || widget == nullptr) {
            continue;
        }
        const bool selected = listItem->isSelected();
        const QColor onHighlight = colours.color(QPalette::HighlightedText);
        if (auto* symbol = widget->findChild<QLabel*>(QStringLiteral("symbol"))) {
            const QColor color = selected ? onHighlight
                : row->category           ? toQColor(categoryColor(*row->category))
                                          : colours.color(QPalette::Highlight);
            // A label given a picture lays itself out and repaints, even the same picture: this runs
            // with every change of the scan's totals.
            const QPixmap picture = symbolPixmap(row->symbol, SidebarView::symbolSize, color, devicePixelRatioF());
            if (symbol->pixmap().cacheKey() != picture.cacheKey()) {
                symbol->setPixmap(picture);
            }
        }
        if (auto* title = widget->findChild<QLabel*>(QStringLiteral("title"))) {
            typography::setForeground(title, selected ? onHighlight : colours.color(QPalette::Text));
        }
        if (auto* size = widget->findChild<QLabel*>(QStringLiteral("size"))) {
            typography::setForeground(
                size, selected ? onHighlight : typography::foreground(Emphasis::secondary, colours));
        }
    }
}

QWidget* SidebarView::makeRow(const SidebarRow& row)
{
    auto* widget = new QWidget;
    widget->setObjectName(QStringLiteral("sidebarRow"));
    auto* layout = new QHBoxLayout(widget);
    layout->setContentsMargins(8, 2, 8, 2);
    auto* symbol = new QLabel(widget);
    symbol->setObjectName(QStringLiteral("symbol"));
    symbol->setFixedWidth(symbolFrame);
    symbol->setAlignment(Qt::AlignCenter);
    layout->addWidget(symbol);
    auto* title = new ElidingLabel(widget, Qt::ElideRight);
    title->setObjectName(QStringLiteral("title"));
    title->setFullText(row.title);
    setPlainToolTip(*title, row.title);
    layout->addWidget(title, 1);
    auto* size = typography::plainLabel(
        row.bytes ? sizeText(*row.bytes) : QString(), TextStyle::caption, Emphasis::secondary, widget);
    size->setObjectName(QStringLiteral("size"));
    // Digits of equal width, so sizes line up down the column.
    size->setFont(typography::monospaced(TextStyle::caption));
    size->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    size->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    layout->addWidget(size);
    return widget;
}

void SidebarView::updateRows()
{
    std::vector<const SidebarRow*> rows;
    for (const SidebarSection& section : sections_) {
        for (const SidebarRow& row : section.rows) {
            rows.push_back(&row);
        }
    }
    for (int i = 0; i < count(); ++i) {
        QListWidgetItem* listItem = item(i);
        if (!isRow(listItem)) {
            continue;
        }
        const SidebarRow& row = *rows.at(static_cast<std::size_t>(listItem->data(itemRole).toInt()));
        listItem->setData(Qt::AccessibleTextRole, row.title);
        QWidget* widget = itemWidget(listItem);
        // The list's row says its title and size when read; its picture changes unheard, as it was made.
        const AccessibilityMute mute;
        if (auto* title = widget->findChild<ElidingLabel*>(QStringLiteral("title"));
            title != nullptr && title->fullText() != row.title) {
            title->setFullText(row.title);
            setPlainToolTip(*title, row.title);
        }
        if (auto* size = widget->findChild<QLabel*>(QStringLiteral("size"))) {
            size->setText(row.bytes ? sizeText(*row.bytes) : QString());
        }
    }
}

void SidebarView::showSelection()
{
    updating_ = true;
    QListWidgetItem* selected = app_.sidebarSelection() ? rowItem(*app_.sidebarSelection()) : nullptr;
    if (selected != nullptr) {
        setCurrentItem(selected);
    } else {
        clearSelection();
        setCurrentItem(nullptr);
    }
    updating_ = false;
    paintRows();
}

void SidebarView::resizeEvent(QResizeEvent* event)
{
    QListWidget::resizeEvent(event);
    if (event->size().width() != event->oldSize().width()) {
        scheduleDelayedItemsLayout();
    }
}

QModelIndex SidebarView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    int from = 0;
    int step = 1;
    switch (action) {
    case MoveUp:
    case MovePageUp:
        from = currentRow() - 1;
        step = -1;
        break;
    case MoveDown:
    case MovePageDown: from = currentRow() + 1; break;
    case MoveHome: from = 0; break;
    case MoveEnd:
        from = count() - 1;
        step = -1;
        break;
    default: return QListWidget::moveCursor(action, modifiers);
    }
    for (int row = from; row >= 0 && row < count(); row += step) {
        if (isRow(item(row))) {
            return indexFromItem(item(row));
        }
    }
    return currentIndex();
}

void SidebarView::keyPressEvent(QKeyEvent* event)
{
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)) {
        sidebarDeleteAction(app_);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void SidebarView::focusInEvent(QFocusEvent* event)
{
    // The window hands the keyboard to the first widget of its focus chain when it is first
    // activated; the sidebar leaves it to the detail column's view until the user comes here.
    if (event->reason() == Qt::ActiveWindowFocusReason && !engaged_) {
        clearFocus();
        return;
    }
    engaged_ = true;
    noteFocusIn(*this, *event);
    // The item view makes its first row current on its first focus; the model's selection decides.
    updating_ = true;
    focusing_ = true;
    QListWidget::focusInEvent(event);
    updating_ = false;
    showSelection();
    focusing_ = false;
    // The list is told focused after this; then its current row is, so that a screen reader says the row
    // ("Home", "Staged") and not only the list.
    tellRowAfterListFocus(*this, [this] { return !isRow(currentItem()); });
}

void SidebarView::focusOutEvent(QFocusEvent* event)
{
    tellListFocusLost(*this);
    // The section was news of the move that entered it; coming back by Tab, the row is read plainly (told
    // once the reader is at the control that takes the keyboard).
    if (const int crossed = crossedRow_; crossed >= 0) {
        crossedInto_.clear();
        crossedRow_ = -1;
        QMetaObject::invokeMethod(this, [this, crossed] { tellDescriptionChanged(crossed); }, Qt::QueuedConnection);
    }
    QListWidget::focusOutEvent(event);
}

void SidebarView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // A row the arrow brings into another section says that section's title with it, in its description.
    const int crossedBefore = crossedRow_;
    const QString section = sectionTitleAt(current.row());
    const bool crossed = current.isValid() && previous.isValid() && section != sectionTitleAt(previous.row());
    crossedInto_ = crossed ? section : QString();
    crossedRow_ = crossed ? current.row() : -1;
    if (crossed) {
        tellDescriptionChanged(crossedRow_);
    }
    // The row left says its plain description again, once the reader is at the next one.
    if (crossedBefore >= 0 && crossedBefore != crossedRow_) {
        QMetaObject::invokeMethod(
            this, [this, crossedBefore] { tellDescriptionChanged(crossedBefore); }, Qt::QueuedConnection);
    }
    tellCurrentRow(*this, current, focusing_, [&] { QAbstractItemView::currentChanged(current, previous); });
}

void SidebarView::tellDescriptionChanged(int row)
{
    if (QAccessible::isActive() && row >= 0 && row < count()) {
        QAccessibleEvent event(this, QAccessible::DescriptionChanged);
        event.setChild(row);
        QAccessible::updateAccessibility(&event);
    }
}

QString SidebarView::sectionTitleAt(int row) const
{
    for (int at = std::min(row, count() - 1); at >= 0; --at) {
        if (const QListWidgetItem* header = item(at); header != nullptr && !isRow(header)) {
            return header->data(Qt::AccessibleTextRole).toString();
        }
    }
    return {};
}

void SidebarView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Rows made again drop the selection for a moment: only the user's leaving a row is told.
    tellSelection(*this, selected, updating_ ? QItemSelection() : deselected, false);
    QAbstractItemView::selectionChanged(selected, deselected);
}

void SidebarView::changeEvent(QEvent* event)
{
    QListWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        paintRows();
    }
}

} // namespace bytemere
