// What the row delegates of the item lists share: the style's row background, tinted symbols, the
// disclosure chevron and the size bar.
#pragma once

#include <QPixmap>
#include <QRect>
#include <QStyledItemDelegate>

namespace bytemere {

class ItemRowDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit ItemRowDelegate(QObject* parent = nullptr);

    // The disclosure chevron's side and the height of a size bar's capsules.
    static constexpr int chevronSide = 10;
    static constexpr int sizeBarHeight = 5;

protected:
    // What painting a row goes on from once its background is drawn: whether it is selected, its text
    // colour (the highlighted text's on a selected row) and the pixel ratio of the device painted on.
    struct RowPaint {
        bool selected = false;
        QColor text;
        qreal ratio = 1;
    };

    // The style's selection and hover background of the row, without the item's own text or icon.
    void paintRowBackground(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // Draws the row's background and says how to draw the rest.
    [[nodiscard]] RowPaint beginRow(
        QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;
    // The disclosure chevron in the middle of `slot`, turned clockwise by `turn` quarters: 1 when the row
    // is open, 0 when it is closed.
    static void paintChevron(QPainter& painter, const QRect& slot, double turn, const RowPaint& row);
    // How far the chevron of the row at `index` is turned: by the row's state, or, while the row opens or
    // closes, as far as that has come.
    [[nodiscard]] static double chevronTurn(
        const QStyleOptionViewItem& option, const QModelIndex& index, bool isExpanded);
    // A size bar across `slot`, centred in its height: a faint capsule track, and over it, when `hasFill`,
    // a capsule of `fill` as wide as `fraction` of the track, at least 2 wide so that a small item shows.
    static void paintSizeBar(
        QPainter& painter, const QRect& slot, double fraction, bool hasFill, const QColor& fill, const RowPaint& row);
    // A square of `side` in the middle of `slot`.
    [[nodiscard]] static QRect centred(const QRect& slot, int side);
    // The symbol tinted with `color`, from the shared cache: drawing a row never renders an icon again.
    [[nodiscard]] static QPixmap symbol(const QString& name, int side, const QColor& color, qreal ratio);
};

} // namespace bytemere
