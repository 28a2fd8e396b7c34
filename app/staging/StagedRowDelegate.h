// Draws the rows of the staged-items list in fixed columns: the chevron, the risk mark (or a category dot
// inside a staged folder), the kind symbol, the parent path and the name, the earlier size, the share bar,
// the size and the unstage button; under a staged row whose removal failed, the message and, when the
// user has to act in the file manager, a link to reveal the item.
#pragma once

#include "app/model/staging/StagedOutline.h"
#include "app/widgets/ItemRowDelegate.h"

#include <QFontMetricsF>
#include <QRect>
#include <QString>

#include <optional>
#include <utility>

namespace bytemere {

class StagedItemsModel;

// Where each part of one row stands, in the view's coordinates.
struct StagedRowLayout {
    QRect chevron; // also the chevron's whole hit area
    QRect mark;
    QRect kind;
    QRect name; // parent path and name
    QRect earlier; // "was …"; empty when not shown
    QRect bar;
    QRect size;
    QRect unstage; // the button; empty for child rows
    QRect failure; // the message; empty without a failure
    QRect reveal; // the failure's link; empty unless it needs the file manager
};

// The desktop colour of a risk tint, on `palette`.
[[nodiscard]] QColor riskColor(RiskTint tint, const QPalette& palette);

class StagedRowDelegate final : public ItemRowDelegate {
    Q_OBJECT

public:
    static constexpr int lineHeight = 26;
    static constexpr int indentPerLevel = 16;
    static constexpr int disclosureSide = 16;
    static constexpr int markWidth = 15;
    static constexpr int kindWidth = 20;
    static constexpr int barWidth = 90;
    static constexpr int sizeWidth = 72;
    static constexpr int unstageSide = 16;
    static constexpr int horizontalMargin = 10;

    explicit StagedRowDelegate(const StagedItemsModel& model, QObject* parent = nullptr);

    [[nodiscard]] static StagedRowLayout layout(const QRect& rect, const StagedRowPresentation& row);
    // The height of a row: one line, and the failure's lines below it.
    [[nodiscard]] static int rowHeight(const StagedRowPresentation& row, int width);
    // The parent path and the name as shown in `room`: cut in the middle when both don't fit, the parent
    // path first, down to a quarter of the room, then the name.
    [[nodiscard]] static std::pair<QString, QString> shownPath(
        const QFontMetricsF& metrics, const QString& parent, const QString& name, qreal room);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

private:
    // Under a row whose removal failed: the warning symbol, the message and the link to reveal the item;
    // in the selection's text colour when the row is selected.
    void paintFailure(QPainter& painter, const StagedRowLayout& parts, const QString& message, const QPalette& palette,
        const std::optional<QColor>& selectedText, qreal ratio) const;

    const StagedItemsModel& model_;
};

} // namespace bytemere
