/*
 * Draws each row of the tree outline in fixed columns. rowLayout measures the name in the view's
 * font and takes one indent for the whole outline from the deepest row's depth, then hands both to
 * the static layout, which places every part of the row. paint and helpEvent both call rowLayout
 * with the same rect, row and font, so a tooltip lands on the part that was drawn there. The
 * deepest depth is cached in deepest_ and cleared whenever the model rebuilds or resets its rows.
 * paintIndicator reads the spinner angle that the view sets from outside.
 */
#include "app/browse/TreeRowDelegate.h"

#include "app/model/browse/TreeOutlineModel.h"
#include "app/model/common/PlainText.h"
#include "app/platform/PaletteColors.h"
#include "app/widgets/BadgeViews.h"
#include "app/widgets/Typography.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace bytemere {

namespace {

// The gap between neighbouring columns; indentFor and layout both count three of these in a row
// (after the indicator, after the symbol and before the size).
constexpr int contentSpacing = 8;
constexpr int disclosureSpacing = 4;
// The symbol pixmap is 14 px, centred in the 16 px symbolSide slot.
constexpr int rowSymbolSide = 14;
constexpr int hourglassSide = 13;
constexpr double dotSide = 8;
// The busy ring's diameter is leadingSide * spinnerScale - 2, which is 15 * 0.85 - 2 = 10.75 px.
constexpr double spinnerScale = 0.85;

// The opacity a tone gives the text colour. tertiary, and any value the switch does not list,
// falls through to 0.35.
double toneAlpha(RowTone tone)
{
    switch (tone) {
    case RowTone::primary: return 1.0;
    case RowTone::secondary: return 0.55;
    case RowTone::tertiary: break;
    }
    return 0.35;
}

// The view's own font, used both to measure the name and to draw it, so that paint and helpEvent
// measure alike.
QFont nameFont(const QStyleOptionViewItem& option)
{
    return option.font;
}

// Only the text changes with this font; the size column stays sizeWidth wide whatever it measures.
QFont sizeFont()
{
    return typography::font(TextStyle::callout);
}

} // namespace

TreeRowDelegate::TreeRowDelegate(const TreeOutlineModel& model, QObject* parent)
    : ItemRowDelegate(parent)
    , model_(model)
{
    // Setting -1 makes the next deepestDepth scan the runs again. Both a rebuild and a full reset
    // can change the deepest row.
    const auto rowsChanged = [this] { deepest_ = -1; };
    connect(&model_, &TreeOutlineModel::rowsRebuilt, this, rowsChanged);
    connect(&model_, &QAbstractItemModel::modelReset, this, rowsChanged);
}

// The result is computed lazily and kept in the mutable deepest_. For runs whose first rows are at
// depths 0, 2 and 1 it is 2; with no runs it is 0.
int TreeRowDelegate::deepestDepth() const
{
    if (deepest_ < 0) {
        // A run's rows share its first row's depth: this takes time in runs, not rows.
        deepest_ = 0;
        for (const TreeRowRun& run : model_.rows().runs) {
            deepest_ = std::max(deepest_, static_cast<int>(run.first.depth));
        }
    }
    return deepest_;
}

// With deepest at 0 or below there is nothing to divide, so the full indent is kept. fixed comes
// to 16+16+4+15+16+24+72 = 163. At width 400, keptRoom 80 and deepest 5: (400-163-80)/5 = 31,
// clamped to 16. At width 250: 7/5 = 1, raised to 4. A negative share is also raised to 4.
int TreeRowDelegate::indentFor(int width, int deepest, int keptRoom)
{
    if (deepest <= 0) {
        return indentPerLevel;
    }
    // A row without its bar: margins, chevron, indicator, symbol and size with their spacing, then its name.
    const int fixed = 2 * horizontalMargin + disclosureSide + disclosureSpacing + leadingSide + symbolSide
        + 3 * contentSpacing + sizeWidth;
    const int forIndent = width - fixed - keptRoom;
    return std::clamp(forIndent / deepest, minimumIndentPerLevel, static_cast<int>(indentPerLevel));
}

// This measures twelve zeros, the ellipsis and one pixel, whatever the name is. Because of that,
// every row and every name gets the same indent.
int TreeRowDelegate::keptRoom(const QFontMetrics& metrics)
{
    // A figure is as wide as the wider lower-case letters; names often carry figures.
    return metrics.horizontalAdvance(QString(keptNameCharacters, QLatin1Char('0')) + QChar(0x2026)) + 1;
}

// Both the full width and the kept width are measured in the caller's font. The indent depends on
// the outline's current deepest row.
TreeRowLayout TreeRowDelegate::rowLayout(
    const QRect& rect, const TreeRowPresentation& row, const QFontMetrics& metrics) const
{
    return layout(rect, row, metrics.horizontalAdvance(row.name), keptNameWidth(row.name, metrics),
        indentFor(rect.width(), deepestDepth(), keptRoom(metrics)));
}

// The method is pure and static. Columns advance from the left, and the size column is pinned to
// the right. Example at width 400, depth 0: name starts at x 75, size at 320, room 237. A 100 px
// name leaves 129, so the bar is 90 and the name is whole. With room 130 and kept 60, the bar
// drops to 24 and the name is cut to 98. With room 80, there is no bar and the name is cut to 80.
TreeRowLayout TreeRowDelegate::layout(
    const QRect& rect, const TreeRowPresentation& row, int nameWidth, int keptNameWidth, int indent)
{
    TreeRowLayout result;
    const int middle = rect.top() + rect.height() / 2;
    // A negative depth is indented like depth 0.
    int x = rect.left() + horizontalMargin + std::max(0, row.depth) * indent;
    result.chevron = QRect(x, middle - disclosureSide / 2, disclosureSide, disclosureSide);
    x += disclosureSide + disclosureSpacing;
    result.leading = QRect(x, middle - leadingSide / 2, leadingSide, leadingSide);
    x += leadingSide + contentSpacing;
    result.symbol = QRect(x, middle - symbolSide / 2, symbolSide, symbolSide);
    x += symbolSide + contentSpacing;

    const int right = rect.left() + rect.width() - horizontalMargin;
    // The size column spans the full row height, so its text is vertically centred by the paint
    // call.
    result.size = QRect(right - sizeWidth, rect.top(), sizeWidth, rect.height());

    // Room for each badge present is reserved before the bar is sized, so the badges always fit
    // ahead of the bar.
    const int badgeCount = (row.reviewBadge ? 1 : 0) + (row.stagedBadge ? 1 : 0);
    const int badgesWidth = badgeCount * (contentSpacing + badgeSide);
    // The room between the symbol and the size for the name, its badges and the bar with the spacing
    // before it.
    const int room = std::max(0, result.size.left() - contentSpacing - x - badgesWidth);
    const int wanted = std::max(0, nameWidth);
    // For a name shorter than its kept form, kept equals wanted, so the second branch below never
    // asks for more than the whole name.
    const int kept = std::clamp(keptNameWidth, 0, wanted);
    int bar = 0;
    // The first case: the whole name fits and at least minimumBarWidth is left, so the bar takes
    // up to barWidth of what remains.
    if (room - wanted - contentSpacing >= minimumBarWidth) {
        bar = std::min(barWidth, room - wanted - contentSpacing);
    } else if (room - kept - contentSpacing >= minimumBarWidth) {
        bar = minimumBarWidth;
    }
    // Without a bar, the name also gets the spacing that would have stood before it.
    const int available = bar > 0 ? room - contentSpacing - bar : room;
    if (bar > 0) {
        result.bar = QRect(result.size.left() - contentSpacing - bar, rect.top(), bar, rect.height());
    }
    const int shownWidth = std::min(wanted, available);
    // paint reads this flag to elide the name, and helpEvent reads it to offer the full name as a
    // tooltip.
    result.nameIsCut = wanted > available;
    result.name = QRect(x, rect.top(), shownWidth, rect.height());
    // Badges follow the shown end of the name rather than a fixed column. They come in the order
    // review, then staged, which the loops in paint and helpEvent rely on.
    int badgeX = x + shownWidth;
    for (int badge = 0; badge < badgeCount; ++badge) {
        badgeX += contentSpacing;
        result.badges.emplace_back(badgeX, middle - badgeSide / 2, badgeSide, badgeSide);
        badgeX += badgeSide;
    }
    return result;
}

// Length is counted in QString units. A 20-unit name keeps its first 6 and last 6 around the
// ellipsis. A name of exactly 12 is measured whole, without the extra pixel.
int TreeRowDelegate::keptNameWidth(const QString& name, const QFontMetrics& metrics)
{
    if (name.size() <= keptNameCharacters) {
        return metrics.horizontalAdvance(name);
    }
    // Eliding in the middle keeps as many characters on each side; a pixel more keeps a width measured
    // in whole pixels from rounding one of them away.
    const int half = keptNameCharacters / 2;
    return metrics.horizontalAdvance(name.left(half) + QChar(0x2026) + name.right(half)) + 1;
}

// Every row is rowHeight tall. When the option carries no positive width, 400 is reported instead.
// The index plays no part.
QSize TreeRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    Q_UNUSED(index);
    return QSize(option.rect.width() > 0 ? option.rect.width() : 400, rowHeight);
}

void TreeRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // presentation is looked up by row number, so an index past the model's rows draws nothing.
    if (!index.isValid() || index.row() >= model_.rowCount()) {
        return;
    }
    const RowPaint paint = beginRow(painter, option, index);
    const QColor& text = paint.text;
    const qreal ratio = paint.ratio;
    // The presentation is taken once here and used for both layout and drawing.
    const TreeRowPresentation row = model_.presentation(index.row());
    const QFont font = nameFont(option);
    const QFontMetrics metrics(font);
    const TreeRowLayout parts = rowLayout(option.rect, row, metrics);

    // The save and restore keep this row's opacity, font and pen from leaking into the next item
    // the view paints.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    // The chevron is drawn before setOpacity, so it stays fully opaque while the rest of the row
    // is dimmed by contentOpacity.
    if (row.hasChevron) {
        paintChevron(*painter, parts.chevron, chevronTurn(option, index, row.isExpanded), paint);
    }

    // This opacity applies to everything drawn after it, down to the size text.
    painter->setOpacity(row.contentOpacity);

    paintIndicator(*painter, parts.leading, row.indicator, row.indicatorColor, text, ratio);

    painter->drawPixmap(centred(parts.symbol, rowSymbolSide),
        symbol(row.symbol, rowSymbolSide, withOpacity(text, toneAlpha(row.symbolTone)), ratio));

    painter->setFont(font);
    painter->setPen(withOpacity(text, toneAlpha(row.nameTone)));
    // The name is elided in the middle to the layout's width, matching keptNameWidth's
    // half-from-each-end measure. Uncut names are drawn as they are.
    const QString name = parts.nameIsCut ? metrics.elidedText(row.name, Qt::ElideMiddle, parts.name.width()) : row.name;
    painter->drawText(parts.name, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, name);

    std::size_t badgeIndex = 0;
    // badgeIndex advances only for badges that are present, so it walks layout's badges vector in
    // the same order it was filled. The size check guards against reading past its end.
    for (const std::optional<BadgeGlyph>& badge : {row.reviewBadge, row.stagedBadge}) {
        if (badge && badgeIndex < parts.badges.size()) {
            painter->drawPixmap(parts.badges[badgeIndex], symbol(badge->symbol, badgeSide, badgeColor(*badge), ratio));
            ++badgeIndex;
        }
    }

    // The bar's rect is empty when layout found no room for it.
    if (!parts.bar.isEmpty()) {
        paintSizeBar(
            *painter, parts.bar, row.barFraction, row.barHasFill, withOpacity(toQColor(row.barColor), 0.85), paint);
    }

    // The size uses its own font, right-aligned in the fixed column.
    painter->setFont(sizeFont());
    painter->setPen(withOpacity(text, toneAlpha(row.sizeTone)));
    painter->drawText(parts.size, Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, row.sizeText);

    painter->restore();
}

void TreeRowDelegate::paintIndicator(QPainter& painter, const QRect& slot, RowIndicator indicator, HsbColor dotColor,
    const QColor& text, qreal ratio) const
{
    const QRectF leading(slot);
    // none draws nothing, so the slot stays blank.
    switch (indicator) {
    case RowIndicator::none: break;
    case RowIndicator::category:
        painter.setPen(Qt::NoPen);
        painter.setBrush(toQColor(dotColor));
        // An 8 px dot centred on the slot, filled with no outline.
        painter.drawEllipse(
            QRectF(leading.center().x() - dotSide / 2, leading.center().y() - dotSide / 2, dotSide, dotSide));
        break;
    case RowIndicator::pending:
        painter.drawPixmap(centred(slot, hourglassSide),
            symbol(QStringLiteral("hourglass"), hourglassSide, withOpacity(text, 0.35), ratio));
        break;
    case RowIndicator::scanning: {
        // With leadingSide 15, this gives a 10.75 px ring. The 270-degree arc leaves a quarter
        // open, and that gap is what shows the turn.
        const double side = leadingSide * spinnerScale - 2;
        const QRectF ring(leading.center().x() - side / 2, leading.center().y() - side / 2, side, side);
        QPen pen(withOpacity(text, 0.55), 1.6);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // Qt counts angles counter-clockwise in sixteenths of a degree; the marker turns clockwise.
        painter.drawArc(ring, static_cast<int>(-spinnerAngle_ * 16), 270 * 16);
        break;
    }
    }
}

bool TreeRowDelegate::helpEvent(
    QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option, const QModelIndex& index)
{
    // Anything other than a tooltip, or a row the model no longer has, is passed to the default
    // handling.
    if (event == nullptr || event->type() != QEvent::ToolTip || !index.isValid() || index.row() >= model_.rowCount()) {
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    const TreeRowPresentation row = model_.presentation(index.row());
    // The rect, row and font are the same ones paint uses, so the hit rects below match what is on
    // screen.
    const TreeRowLayout parts = rowLayout(option.rect, row, QFontMetrics(nameFont(option)));
    // Later matches overwrite earlier ones, so a badge wins over the size and the size wins over
    // the name wherever they overlap.
    QString tip;
    if (parts.nameIsCut && parts.name.contains(event->pos())) {
        tip = plainText::toolTip(row.name);
    }
    if (!row.sizeHelp.isEmpty() && parts.size.contains(event->pos())) {
        tip = plainText::toolTip(row.sizeHelp);
    }
    std::size_t badgeIndex = 0;
    for (const std::optional<BadgeGlyph>& badge : {row.reviewBadge, row.stagedBadge}) {
        if (badge && badgeIndex < parts.badges.size()) {
            if (parts.badges[badgeIndex].contains(event->pos())) {
                tip = plainText::toolTip(badge->helpText);
            }
            ++badgeIndex;
        }
    }
    // With no part under the pointer, any tooltip already shown is hidden. The event is still
    // reported as handled.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // Passing the row's rect lets Qt hide the tip once the pointer leaves this row.
    QToolTip::showText(event->globalPos(), tip, view, option.rect);
    return true;
}

} // namespace bytemere
