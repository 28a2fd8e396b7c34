/*
 * Painting pieces shared by the row delegates. beginRow draws the style's row background and the
 * focus ring, then returns the selection state, text colour and pixel ratio that the other
 * painters take. Chevrons turn with an outline list's own angle when the view is one, and size
 * bars are a rounded track with an optional fill.
 */
#include "app/widgets/ItemRowDelegate.h"

#include "app/platform/PaletteColors.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/FocusRing.h"
#include "app/widgets/OutlineList.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace bytemere {

ItemRowDelegate::ItemRowDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void ItemRowDelegate::paintRowBackground(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem background = option;
    initStyleOption(&background, index);
    // Text and icon are cleared so the style draws only the panel behind the row, leaving the
    // caller to draw its own content.
    background.text.clear();
    background.icon = QIcon();
    const QWidget* widget = option.widget;
    // Falls back to the application style when the option names no widget.
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);
}

ItemRowDelegate::RowPaint ItemRowDelegate::beginRow(
    QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    paintRowBackground(painter, option, index);
    paintRowFocusRing(*painter, option);
    RowPaint row;
    row.selected = option.state.testFlag(QStyle::State_Selected);
    row.text = option.palette.color(row.selected ? QPalette::HighlightedText : QPalette::Text);
    // The device's ratio lets symbols render at the screen's density; it is 1.0 when there is no
    // device.
    row.ratio = painter->device() != nullptr ? painter->device()->devicePixelRatioF() : 1.0;
    return row;
}

double ItemRowDelegate::chevronTurn(const QStyleOptionViewItem& option, const QModelIndex& index, bool isExpanded)
{
    if (const auto* outline = qobject_cast<const OutlineList*>(option.widget)) {
        return outline->chevronTurn(index.row(), isExpanded);
    }
    // Any other view gets no in-between angle: fully turned or not at all.
    return isExpanded ? 1 : 0;
}

void ItemRowDelegate::paintChevron(QPainter& painter, const QRect& slot, double turn, const RowPaint& row)
{
    const QPixmap chevron
        = symbol(QStringLiteral("chevron.right"), chevronSide, withOpacity(row.text, 0.55), row.ratio);
    painter.save();
    // Rotated about the slot's centre by translating first and drawing the pixmap centred on the
    // origin. A turn of 1 is 90 degrees, from pointing right to pointing down.
    painter.translate(QRectF(slot).center());
    painter.rotate(90 * turn);
    painter.drawPixmap(QPointF(-chevronSide / 2.0, -chevronSide / 2.0), chevron);
    painter.restore();
}

void ItemRowDelegate::paintSizeBar(
    QPainter& painter, const QRect& slot, double fraction, bool hasFill, const QColor& fill, const RowPaint& row)
{
    constexpr double radius = sizeBarHeight / 2.0;
    // The track is centred vertically. For example, a 20-pixel slot with a 6-pixel bar would start
    // 7 pixels down.
    const QRectF track(slot.left(), slot.top() + (slot.height() - sizeBarHeight) / 2.0, slot.width(), sizeBarHeight);
    painter.setPen(Qt::NoPen);
    // On a selected row a coloured fill may be the selection's own blue: the bar takes the row's text
    // colour there, as its name does.
    painter.setBrush(withOpacity(row.text, row.selected ? 0.3 : 0.12));
    painter.drawRoundedRect(track, radius, radius);
    if (hasFill) {
        painter.setBrush(row.selected ? row.text : fill);
        painter.drawRoundedRect(
            QRectF(track.left(), track.top(), std::max(fraction * track.width(), 2.0), sizeBarHeight), radius, radius);
    }
}

QRect ItemRowDelegate::centred(const QRect& slot, int side)
{
    // Integer division puts an odd leftover pixel to the right and below. Example: a slot 20 wide
    // with side 15 gives a left offset of 2.
    return QRect(slot.left() + (slot.width() - side) / 2, slot.top() + (slot.height() - side) / 2, side, side);
}

QPixmap ItemRowDelegate::symbol(const QString& name, int side, const QColor& color, qreal ratio)
{
    return symbolPixmap(name, side, color, ratio);
}

} // namespace bytemere
