/*
 * Shows a folder's entries as a painted list, or an empty page when the source gives none.
 * setSource and refresh pull entries from the source function, store them, and refill the list
 * only when they differ from the stored ones. Each item carries its size, the largest size and
 * whether it is a folder in custom roles. EntryDelegate reads those roles to paint the symbol, the
 * name cut in the middle, the bar and the size text. The largest size is taken from the first
 * entry, so the bars are proportional only when the source lists its entries largest first.
 */
#include "app/browse/FolderPeekView.h"

#include "app/browse/PeekWidgets.h"
#include "app/model/common/PlainText.h"
#include "app/model/common/SizeText.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/Divider.h"
#include "app/widgets/Typography.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace bytemere {

namespace {

// The roles start above Qt::UserRole, so they cannot collide with the roles Qt itself uses. Every
// item sets all three in refresh.
enum Role { bytesRole = Qt::UserRole + 1, largestRole, directoryRole };

constexpr int rowHeight = 24;
constexpr int symbolWidth = 16;
constexpr int spacing = 8;

// One row: symbol, the name cut in the middle, the bar and the size. Painted from the item's data, so
// scrolling costs no widgets.
class EntryDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // Every row has the same height, which matches setUniformItemSizes in the constructor; the
    // width is only a hint to the list.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {200, rowHeight}; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The style paints only the row's background and state here. Text and icon are cleared
        // first so that the style does not draw them under the custom painting below.
        QStyleOptionViewItem base(option);
        initStyleOption(&base, index);
        base.text.clear();
        base.icon = QIcon();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &base, painter, base.widget);

        // Columns are laid out from the right. For a row 300 wide at x 0, the inset row spans 8 to
        // 291, the size column starts at 221 and the bar at 153. The name starts at 31 with width
        // 153 − 8 − 23 − 8 = 114.
        const QRect row = option.rect.adjusted(spacing, 0, -spacing, 0);
        const auto bytes = index.data(bytesRole).toLongLong();
        const auto largest = index.data(largestRole).toLongLong();
        const bool isDirectory = index.data(directoryRole).toBool();
        const QPalette& palette = option.palette;
        const QColor secondary = typography::foreground(Emphasis::secondary, palette);

        painter->save();
        const QRect symbolRect(row.left(), row.top(), symbolWidth, row.height());
        // The pixel ratio comes from the paint device when there is one, so the symbol is drawn at
        // the screen's density; otherwise 1.0 is used.
        const QPixmap symbol = symbolPixmap(isDirectory ? QStringLiteral("folder") : QStringLiteral("doc"), symbolWidth,
            secondary, painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0);
        painter->drawPixmap(
            QRect(symbolRect.left(), row.top() + (row.height() - symbolWidth) / 2, symbolWidth, symbolWidth), symbol);

        const int sizeLeft = row.right() - FolderPeek::sizeColumnWidth;
        const int barLeft = sizeLeft - spacing - static_cast<int>(FolderPeek::barTrackWidth);
        // max(0, …) keeps the name width from going negative when the row is too narrow for the
        // bar and size columns.
        const QRect nameRect(symbolRect.right() + spacing, row.top(),
            std::max(0, barLeft - spacing - symbolRect.right() - spacing), row.height());
        painter->setPen(palette.color(QPalette::Text));
        const QString name = index.data(Qt::DisplayRole).toString();
        painter->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft,
            option.fontMetrics.elidedText(name, Qt::ElideMiddle, nameRect.width()));

        QColor tint = palette.color(QPalette::Highlight);
        tint.setAlphaF(0.5);
        // Bars are measured against the largest entry, so the largest entry fills the 60-point
        // track. An entry half its size gets 30 points.
        const double width = FolderPeek::barWidth(bytes, largest);
        QPainterPath capsule;
        const QRectF bar(barLeft, row.center().y() - FolderPeek::barHeight / 2, width, FolderPeek::barHeight);
        capsule.addRoundedRect(bar, FolderPeek::barHeight / 2, FolderPeek::barHeight / 2);
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillPath(capsule, tint);

        painter->setPen(secondary);
        painter->drawText(QRect(sizeLeft, row.top(), FolderPeek::sizeColumnWidth, row.height()),
            Qt::AlignVCenter | Qt::AlignRight, sizeText(bytes));
        // Restoring undoes the pen and the antialiasing hint, so state set for this row does not
        // carry into the next row's painting.
        painter->restore();
    }
};

} // namespace

FolderPeekView::FolderPeekView(QWidget* parent)
    : QWidget(parent)
{
    // The stack holds the empty page first and the list page second. refresh chooses between them;
    // until then the first page added is current.
    pages_ = new QStackedLayout(this);
    emptyPage_ = peekUnavailableWidget(QStringLiteral("No contents scanned"), QStringLiteral("folder"), this);
    pages_->addWidget(emptyPage_);

    listPage_ = new QWidget(this);
    auto* column = new QVBoxLayout(listPage_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(peekCaptionLabel(QStringLiteral("Largest items inside"), listPage_));
    column->addWidget(divider(listPage_));
    list_ = new QListWidget(listPage_);
    list_->setObjectName(QStringLiteral("folderPeekList"));
    list_->setAccessibleName(QStringLiteral("Largest items inside"));
    list_->setItemDelegate(new EntryDelegate(list_));
    list_->setUniformItemSizes(true);
    list_->setFrameShape(QFrame::NoFrame);
    // The list only displays entries: nothing can be selected or focused, so it is not a stop of
    // Tab.
    list_->setSelectionMode(QAbstractItemView::NoSelection);
    list_->setFocusPolicy(Qt::NoFocus);
    column->addWidget(list_, 1);
    pages_->addWidget(listPage_);
}

void FolderPeekView::setSource(Source source)
{
    source_ = std::move(source);
    refresh();
}

void FolderPeekView::refresh()
{
    std::vector<FolderPeekEntry> entries = source_ ? source_() : std::vector<FolderPeekEntry> {};
    // Equal entries skip clearing and refilling the items. The count check also confirms that the
    // items still match the stored entries. On a first refresh with an empty source, this path
    // selects the empty page.
    if (entries == entries_ && list_->count() == static_cast<int>(entries.size())) {
        pages_->setCurrentWidget(entries_.empty() ? emptyPage_ : listPage_);
        return;
    }
    entries_ = std::move(entries);
    list_->clear();
    // Every item stores the same largest size, taken from the front entry; an empty list needs
    // none.
    const std::int64_t largest = entries_.empty() ? 0 : entries_.front().bytes;
    for (const FolderPeekEntry& entry : entries_) {
        auto* item = new QListWidgetItem(plainText::shownName(entry.name));
        item->setData(bytesRole, QVariant::fromValue<qlonglong>(entry.bytes));
        item->setData(largestRole, QVariant::fromValue<qlonglong>(largest));
        item->setData(directoryRole, entry.isDirectory);
        // The tooltip gives the entry's absolute path, since the row shows only its name.
        item->setToolTip(plainText::toolTip(plainText::fromBytes(entry.id)));
        list_->addItem(item);
    }
    pages_->setCurrentWidget(entries_.empty() ? emptyPage_ : listPage_);
}

bool FolderPeekView::showsNoContents() const
{
    // True whenever the empty page is current, including before any source is set.
    return pages_->currentWidget() == emptyPage_;
}

} // namespace bytemere
