// What the row delegates of the item lists share: the style's row background and tinted symbols.
#pragma once

#include <QPixmap>
#include <QRect>
#include <QStyledItemDelegate>

namespace bytemere {

class ItemRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ItemRowDelegate(QObject* parent = nullptr);

protected:
    // The style's selection and hover background of the row, without the item's own text or icon.
    void paintRowBackground(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // A square of `side` in the middle of `slot`.
    [[nodiscard]] static QRect centred(const QRect& slot, int side);
    // The symbol tinted with `color`, from the shared cache: drawing a row never renders an icon again.
    [[nodiscard]] static QPixmap symbol(const QString& name, int side, const QColor& color, qreal ratio);
};

} // namespace bytemere
