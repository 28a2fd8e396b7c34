// Draws the rows of the tree outline in fixed columns, so that names, bars and sizes line up: the
// chevron, the leading indicator (category dot, busy marker or hourglass), the symbol, the name with its
// reviewed and staged badges, the size bar in the category's colour and the size. In a narrow column
// the bar gives way before the name does, and the indentation narrows before a name is cut to fewer
// than twelve characters. Tooltips give the full name where it is cut and the badges' help.
#pragma once

#include "app/model/browse/TreeRowPresentation.h"
#include "app/widgets/ItemRowDelegate.h"

#include <QFontMetrics>
#include <QRect>

#include <vector>

namespace bytemere {

class TreeOutlineModel;

// Where each part of one row stands, in the row's coordinates.
struct TreeRowLayout {
    QRect chevron; // the disclosure slot; also the chevron's whole hit area
    QRect leading; // the indicator slot
    QRect symbol;
    QRect name; // the room the name is drawn in
    bool nameIsCut = false;
    std::vector<QRect> badges; // review badge first, then staged; only those present
    QRect bar; // empty when the row is too narrow for one
    QRect size;
};

class TreeRowDelegate final : public ItemRowDelegate {
    Q_OBJECT

public:
    static constexpr int rowHeight = 24;
    static constexpr int indentPerLevel = 16;
    // The least a level is indented by when the column is too narrow for the deepest rows' names.
    static constexpr int minimumIndentPerLevel = 4;
    static constexpr int disclosureSide = 16;
    static constexpr int leadingSide = 15;
    static constexpr int symbolSide = 16;
    static constexpr int badgeSide = 13;
    static constexpr int barWidth = 90;
    // A bar narrower than this says too little to keep: the name takes its room instead.
    static constexpr int minimumBarWidth = 24;
    // A name is cut to no fewer characters than this (or its whole length) while its bar can go instead.
    static constexpr int keptNameCharacters = 12;
    static constexpr int sizeWidth = 72;
    static constexpr int horizontalMargin = 8;

    explicit TreeRowDelegate(const TreeOutlineModel& model, QObject* parent = nullptr);

    // The columns of a row inside `rect`, with `nameWidth` the width the full name needs and
    // `keptNameWidth` the width of the least of it shown (keptNameWidth() below). The name is shown
    // whole while the bar can narrow to make room, down to minimumBarWidth; then the name is cut, down
    // to `keptNameWidth`; then the bar goes and the name takes its room. Each level is indented by `indent`.
    [[nodiscard]] static TreeRowLayout layout(const QRect& rect, const TreeRowPresentation& row, int nameWidth,
        int keptNameWidth, int indent = indentPerLevel);
    // How far each level of an outline `width` wide is indented when its deepest rows are at `deepest`
    // (0 directly under the scope): indentPerLevel while those rows keep `keptRoom` for their names with
    // no bar; less, down to minimumIndentPerLevel, when they would not. One indent for every row of the
    // outline, so that its levels line up.
    [[nodiscard]] static int indentFor(int width, int deepest, int keptRoom);
    // The room a name cut to keptNameCharacters takes in `metrics`' font, whatever the name: twelve
    // figures and the ellipsis.
    [[nodiscard]] static int keptRoom(const QFontMetrics& metrics);
    // The width `name` needs cut in the middle to keptNameCharacters (half from each end around the
    // ellipsis), or whole when it is no longer than that.
    [[nodiscard]] static int keptNameWidth(const QString& name, const QFontMetrics& metrics);

    // The columns of `row` in `rect` as this outline draws it, in `metrics`' font: the indent follows the
    // deepest row of the outline now.
    [[nodiscard]] TreeRowLayout rowLayout(
        const QRect& rect, const TreeRowPresentation& row, const QFontMetrics& metrics) const;

    // The turn of the busy marker, 0 to 360 degrees; the view advances it while a row is being scanned.
    void setSpinnerAngle(double degrees) { spinnerAngle_ = degrees; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
        const QModelIndex& index) override;

private:
    // The leading slot: the category dot, the not-yet-scanned hourglass or the turning busy marker.
    void paintIndicator(QPainter& painter, const QRect& slot, RowIndicator indicator, HsbColor dotColor,
        const QColor& text, qreal ratio) const;

    // The depth of the outline's deepest row, found again after its rows change; -1 until then.
    [[nodiscard]] int deepestDepth() const;

    const TreeOutlineModel& model_;
    double spinnerAngle_ = 0;
    mutable int deepest_ = -1;
};

} // namespace bytemere
