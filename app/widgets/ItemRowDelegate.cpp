#include "app/widgets/ItemRowDelegate.h"

#include "app/platform/SymbolIcon.h"

#include <QApplication>
#include <QStyle>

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
    background.text.clear();
    background.icon = QIcon();
    const QWidget* widget = option.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &background, painter, widget);
}

QRect ItemRowDelegate::centred(const QRect& slot, int side)
{
    return QRect(slot.left() + (slot.width() - side) / 2, slot.top() + (slot.height() - side) / 2, side, side);
}

QPixmap ItemRowDelegate::symbol(const QString& name, int side, const QColor& color, qreal ratio)
{
    return symbolPixmap(name, side, color, ratio);
}

} // namespace bytemere
