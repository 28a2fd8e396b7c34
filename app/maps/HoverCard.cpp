/*
 * Measures the hover card once, then paints it from those measurements. The constructor wraps the
 * path, sizes the symbols to the font heights, and sums each row's width and height into size_.
 * paint draws the shadowed plate, then the name row, the detail row and the path lines. Each row
 * returns the y where the next one starts, so painting repeats the constructor's vertical sums
 * step for step. Any change to a row's spacing or items must be made in both places, or the card's
 * size and its drawing drift apart. hoverCardPosition then keeps the measured card inside the
 * canvas.
 */
#include "app/maps/HoverCard.h"

#include "app/model/common/CategoryPalette.h"
#include "app/model/common/PlainText.h"
#include "app/model/common/SafetyPresentation.h"
#include "app/model/common/SizeText.h"
#include "app/model/maps/PathWrapping.h"
#include "app/platform/PaletteColors.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/Typography.h"
#include "core/platform/PlatformTexts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <utility>

namespace bytemere {
namespace {

constexpr double nameSpacing = 6; // symbol to name
constexpr double detailSpacing = 5; // between the items of the second row
constexpr double rowSpacing = 3;
constexpr double pathExtraSpace = 2;
constexpr double pathLineSpacing = 1;
constexpr double cornerRadius = 8;
constexpr int pathLineLength = 52;
constexpr int pathMaxLines = 6;

// Sits between the size and the category. It is measured and drawn in the body font, not the
// caption font, in both the constructor and paintDetailRow.
const QString middleDot = QStringLiteral("\u00B7");

QString fromStd(std::string_view text)
{
    return plainText::fromBytes(text);
}

} // namespace

HoverCard::HoverCard(HoverCardContent content, std::string_view home)
    : content_(std::move(content))
    , nameFont_(typography::font(TextStyle::callout))
    , captionFont_(typography::font(TextStyle::caption))
    , caption2Font_(typography::font(TextStyle::caption2))
    , bodyFont_(typography::font(TextStyle::body))
{
    nameFont_.setBold(true);
    // The path is wrapped and cleaned once here and kept, so paint and pathLines() always show the
    // same lines. A cell without a path adds no rows.
    if (content_.path) {
        for (const std::string& line : wrapPath(*content_.path, pathLineLength, pathMaxLines, home)) {
            pathLines_.push_back(plainText::shownName(line));
        }
    }

    const QFontMetricsF nameMetrics(nameFont_);
    const QFontMetricsF captionMetrics(captionFont_);
    const QFontMetricsF caption2Metrics(caption2Font_);
    const QFontMetricsF bodyMetrics(bodyFont_);
    // Symbol sizes are rounded to whole points because symbolPixmap takes an int. Rounding here
    // makes the later static_cast<int> exact, so the drawn symbol matches the measured one.
    iconSize_ = std::round(nameMetrics.height());
    safetyIconSize_ = std::round(caption2Metrics.height());
    // The name row is as tall as the taller of the symbol and the text. After rounding, the symbol
    // can exceed the text height by up to half a point.
    nameRowHeight_ = std::max(iconSize_, nameMetrics.height());
    pathLineHeight_ = caption2Metrics.height();

    // The name is measured unelided, so the card widens to fit it. Beyond maxWidth, paintNameRow
    // elides it instead.
    double nameRow = iconSize_ + nameSpacing + nameMetrics.horizontalAdvance(plainText::shownName(content_.name));
    double detailRow = captionMetrics.horizontalAdvance(sizeText());
    detailRowHeight_ = captionMetrics.height();
    if (content_.safety) {
        // Mirrors paintDetailRow's drawItem sequence: size, spacing, dot, spacing, category,
        // spacing, symbol.
        detailRow += detailSpacing + bodyMetrics.horizontalAdvance(middleDot) + detailSpacing
            + captionMetrics.horizontalAdvance(categoryText()) + detailSpacing + safetyIconSize_;
        detailRowHeight_ = std::max({detailRowHeight_, bodyMetrics.height(), safetyIconSize_});
    }
    double contentWidth = std::max(nameRow, detailRow);
    double contentHeight = nameRowHeight_ + rowSpacing + detailRowHeight_;
    if (!pathLines_.empty()) {
        for (const QString& line : pathLines_) {
            contentWidth = std::max(contentWidth, caption2Metrics.horizontalAdvance(line));
        }
        const auto lines = static_cast<double>(pathLines_.size());
        contentHeight += rowSpacing + pathExtraSpace + lines * pathLineHeight_ + (lines - 1) * pathLineSpacing;
    }
    // Only the width is capped; the height always fits every row. Example: content 400 wide gives
    // min(320, 420) = 320, while 100.3 wide gives 101 + 20 = 121.
    size_ = QSizeF(std::min(maxWidth, std::ceil(contentWidth) + 2 * horizontalPadding),
        std::ceil(contentHeight) + 2 * verticalPadding);
}

QRectF HoverCard::paintedRect(QPointF topLeft) const
{
    // Grows by shadowReach on all four sides. Downward, the shadow's 2-point offset plus its
    // widest 7-point ring reach exactly 9.
    return QRectF(topLeft, size_).adjusted(-shadowReach, -shadowReach, shadowReach, shadowReach);
}

QString HoverCard::sizeText() const
{
    // An unreadable folder shows the platform's text in place of the byte count, whatever bytes
    // holds.
    if (content_.isUnreadable) {
        return QString::fromUtf8(platform::texts::unreadableSize);
    }
    return bytemere::sizeText(content_.bytes);
}

QString HoverCard::categoryText() const
{
    return fromStd(displayName(content_.category));
}

void HoverCard::paint(QPainter& painter, QPointF topLeft, const QPalette& palette) const
{
    // save and restore keep the antialiasing and clip from leaking into whatever the canvas paints
    // after the card.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF card(topLeft, size_);
    paintPlate(painter, card, palette);

    // Symbols are rendered at the device's pixel ratio; a painter with no device falls back to 1.
    const qreal ratio = painter.device() != nullptr ? painter.device()->devicePixelRatioF() : 1.0;
    const Row row {card.left() + horizontalPadding, card.width() - 2 * horizontalPadding, ratio};
    // IntersectClip keeps the canvas's own clip, such as the update region. It also cuts anything
    // past the padding, which matters for the detail row because it is never elided.
    painter.setClipRect(card.adjusted(horizontalPadding, 0, -horizontalPadding, 0), Qt::IntersectClip);
    double y = card.top() + verticalPadding;
    y = paintNameRow(painter, row, y, palette);
    y = paintDetailRow(painter, row, y, palette);
    paintPathLines(painter, row, y, palette);
    painter.restore();
}

void HoverCard::paintPlate(QPainter& painter, const QRectF& card, const QPalette& palette)
{
    // A soft shadow (black, radius 7, 2 points down) as rings of falling opacity.
    painter.setPen(Qt::NoPen);
    constexpr int shadowSteps = 7;
    // Rings go from the widest, faintest one inward so the inner ones stack darkest near the card.
    // Alpha is 0.33/7 * (1 - (step-1)/7): about 0.0067 at step 7 and 0.047 at step 1.
    for (int step = shadowSteps; step >= 1; --step) {
        QColor shade(0, 0, 0);
        shade.setAlphaF(static_cast<float>(0.33 / shadowSteps * (1.0 - (step - 1) / double(shadowSteps))));
        painter.setBrush(shade);
        const double grow = step;
        painter.drawRoundedRect(
            card.translated(0, 2).adjusted(-grow, -grow, grow, grow), cornerRadius + grow, cornerRadius + grow);
    }

    // Opaque: without the blur of a real material, labels showing through would be unreadable.
    painter.setBrush(palette.color(QPalette::Window));
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);
    // The edge is stroked separately with no brush, at half a point, over the filled plate.
    QColor separator = palette.color(QPalette::WindowText);
    separator.setAlphaF(0.22F);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(separator, 0.5));
    painter.drawRoundedRect(card, cornerRadius, cornerRadius);
}

double HoverCard::paintNameRow(QPainter& painter, const Row& row, double y, const QPalette& palette) const
{
    // The category's symbol in its colour, then the name on one line.
    const QPixmap categoryIcon = symbolPixmap(categorySymbol(content_.category), static_cast<int>(iconSize_),
        toQColor(categoryColor(content_.category)), row.ratio);
    // Centres the symbol vertically in the name row.
    painter.drawPixmap(QPointF(row.left, y + (nameRowHeight_ - iconSize_) / 2), categoryIcon);
    const double nameLeft = row.left + iconSize_ + nameSpacing;
    // The name gets whatever width remains from its left edge to the row's right edge and is
    // elided to that width.
    const double nameWidth = row.left + row.width - nameLeft;
    const QFontMetricsF nameMetrics(nameFont_);
    painter.setFont(nameFont_);
    painter.setPen(typography::foreground(Emphasis::primary, palette));
    painter.drawText(QRectF(nameLeft, y, nameWidth, nameRowHeight_), Qt::AlignLeft | Qt::AlignVCenter,
        nameMetrics.elidedText(plainText::shownName(content_.name), Qt::ElideRight, nameWidth));
    // Adds rowSpacing here, so the detail row starts where the constructor's height sum expects.
    return y + nameRowHeight_ + rowSpacing;
}

double HoverCard::paintDetailRow(QPainter& painter, const Row& row, double y, const QPalette& palette) const
{
    // The size, with the category and the safety's symbol when the cell has one.
    const QColor secondary = typography::foreground(Emphasis::secondary, palette);
    double x = row.left;
    // Each item advances x by its own width plus detailSpacing, the same sum the constructor used
    // for the card's width.
    auto drawItem = [&](const QString& text, const QFont& font, const QColor& color) {
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.setPen(color);
        const double width = metrics.horizontalAdvance(text);
        painter.drawText(QRectF(x, y, width + 1, detailRowHeight_), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += width + detailSpacing;
    };
    drawItem(sizeText(), captionFont_, secondary);
    if (content_.safety) {
        drawItem(middleDot, bodyFont_, typography::foreground(Emphasis::tertiary, palette));
        drawItem(categoryText(), captionFont_, secondary);
        const SafetyBadgeStyle style = safetyBadgeStyle(*content_.safety);
        const QPixmap safetyIcon
            = symbolPixmap(style.symbol, static_cast<int>(safetyIconSize_), toQColor(style.color), row.ratio);
        painter.drawPixmap(QPointF(x, y + (detailRowHeight_ - safetyIconSize_) / 2), safetyIcon);
    }
    // No rowSpacing is added here, because paintPathLines adds its own gap just as the constructor
    // does.
    return y + detailRowHeight_;
}

void HoverCard::paintPathLines(QPainter& painter, const Row& row, double y, const QPalette& palette) const
{
    if (pathLines_.empty()) {
        return;
    }
    y += rowSpacing + pathExtraSpace;
    const QFontMetricsF pathMetrics(caption2Font_);
    painter.setFont(caption2Font_);
    painter.setPen(typography::foreground(Emphasis::secondary, palette));
    for (const QString& line : pathLines_) {
        painter.drawText(QRectF(row.left, y, row.width, pathLineHeight_), Qt::AlignLeft | Qt::AlignVCenter,
            pathMetrics.elidedText(line, Qt::ElideRight, row.width));
        y += pathLineHeight_ + pathLineSpacing;
    }
}

QPointF hoverCardPosition(QPointF pointer, QSizeF canvas, QSizeF card)
{
    // Example: canvas 600x400, card 200x100, pointer (500,350). x = min(514, 392) = 392 and y =
    // min(364, 292) = 292. A card larger than the canvas is pinned at 0.
    constexpr double offset = 14;
    const double maxX = std::max(0.0, canvas.width() - card.width() - HoverCard::edgeMargin);
    const double maxY = std::max(0.0, canvas.height() - card.height() - HoverCard::edgeMargin);
    return QPointF(
        std::min(std::max(0.0, pointer.x() + offset), maxX), std::min(std::max(0.0, pointer.y() + offset), maxY));
}

} // namespace bytemere
