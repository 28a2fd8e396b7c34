/*
 * Paints the block treemap in two passes over the same cells. paintCells fills each undivided box
 * with its colour, gloss and hatching, and outlines boxes according to kind, depth and safety
 * class. paintLabels first asks placeLabels which labels fit: the tab titles of top-level divided
 * boxes come first, then the centred labels of undivided boxes, and any that overlap are dropped.
 * It then draws each kept label with a text colour chosen for contrast against its fill. The hover
 * helpers draw the white frame and report the area it covers.
 */
#include "app/maps/BlockTreemapPainting.h"

#include "app/maps/MapLabels.h"
#include "app/model/common/CategoryPalette.h"
#include "app/model/common/LabelContrast.h"
#include "app/model/common/PlainText.h"
#include "app/model/common/SizeText.h"
#include "app/platform/PaletteColors.h"
#include "app/widgets/Typography.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <optional>

namespace bytemere::BlockTreemapPainting {
namespace {

using Kind = BlockTreemapCell::Kind;

// The outline of a cell: colour and width, or no pen.
QPen outlinePen(const BlockTreemapCell& cell)
{
    // Reclaimable folders are checked first, so they keep their orange outline even when divided.
    // Other divided folders are outlined only at the top level, because their children draw their
    // own edges.
    const bool top = cell.depth == 0;
    const QColor strong = withOpacity(Qt::black, 0.6);
    const QColor faint = withOpacity(Qt::black, 0.25);
    if (cell.kind == Kind::directory && isReclaimable(cell.safety)) {
        return QPen(typography::orange(), top ? 2 : 1.5);
    }
    if (cell.kind == Kind::directory && cell.subdivided) {
        return top ? QPen(strong, 1.4) : QPen(Qt::NoPen);
    }
    return top ? QPen(strong, 1.4) : QPen(faint, 0.5);
}

// The colour a cell is filled with (before its gloss and hatching).
QColor fillColor(const BlockTreemapCell& cell)
{
    // Files boxes show their node colour at 0.3 and aggregates a fixed colour. Folders show it
    // whole, or at 0.6 when required.
    switch (cell.kind) {
    case Kind::files: return withOpacity(toQColor(nodeColor(cell.category, cell.nodeID)), 0.3);
    case Kind::aggregate: return toQColor(aggregateColor());
    case Kind::directory: break;
    }
    const QColor color = toQColor(nodeColor(cell.category, cell.nodeID));
    return cell.safety == SafetyClass::required ? withOpacity(color, 0.6) : color;
}

void fill(QPainter& painter, const BlockTreemapCell& cell)
{
    const QRectF& r = cell.rect;
    painter.fillRect(r, fillColor(cell));
    // Hatching goes only on required folders wider than 16 px. The clip stops its lines at the
    // box's edges, and the restore turns antialiasing and the clip back off for the next cell.
    if (cell.kind == Kind::directory && cell.safety == SafetyClass::required && r.width() > 16) {
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setClipRect(r, Qt::IntersectClip);
        painter.setPen(QPen(withOpacity(Qt::white, 0.18), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(hatchPainterPath(r));
        painter.restore();
    }
}

// The text is elided at its end to maxWidth and drawn centred, one line high, in a rect maxWidth
// wide about centre.
void drawCentred(QPainter& painter, const QFont& font, const QString& text, QPointF centre, double maxWidth)
{
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, maxWidth);
    const double height = metrics.height();
    painter.setFont(font);
    painter.drawText(
        QRectF(centre.x() - maxWidth / 2, centre.y() - height / 2, maxWidth, height), Qt::AlignCenter, shown);
}

QFont nameFont()
{
    return typography::font(TextStyle::caption);
}

QFont boldNameFont()
{
    QFont font = nameFont();
    font.setBold(true);
    return font;
}

QFont sizeFont()
{
    return typography::font(TextStyle::caption2);
}

// A title's text stands this far inside its tab, and the tab this far inside its box's outline.
constexpr double tabPaddingX = 5;
constexpr double tabPaddingY = 1;
constexpr double tabInset = 1.5;

// The text's own width and the room a label has in its box.
struct LabelLayout {
    QString name;
    QString size;
    bool withSize = false;
    double width = 0; // the room across the box
    QPointF nameAt;
};

// width leaves 3 px each side, matching paintLeaf's clip. For an 80×40 box centred at (40,20) with
// its size shown, the name sits at (40,13) and the size at (40,28).
LabelLayout leafLayout(const BlockTreemapCell& cell)
{
    const QRectF& r = cell.rect;
    LabelLayout layout;
    layout.width = r.width() - 6;
    layout.name = plainText::shownName(cell.name);
    // A size cut short would read as another number: it is shown whole or not at all.
    layout.size = sizeText(cell.bytes);
    // The size line needs the box at least sizeLineHeight tall and its unelided text to fit
    // across.
    layout.withSize
        = r.height() >= sizeLineHeight && QFontMetricsF(sizeFont()).horizontalAdvance(layout.size) <= layout.width;
    layout.nameAt = layout.withSize ? r.center() - QPointF(0, 7) : r.center();
    return layout;
}

// The rectangle a centred line of text takes once elided to `maxWidth`.
QRectF centredExtent(const QFont& font, const QString& text, QPointF centre, double maxWidth)
{
    const QFontMetricsF metrics(font);
    const double width
        = std::min(metrics.horizontalAdvance(metrics.elidedText(text, Qt::ElideRight, maxWidth)), maxWidth);
    return {centre.x() - width / 2, centre.y() - metrics.height() / 2, width, metrics.height()};
}

// The label's extent is cut to paintLeaf's clip rect, so the overlap test uses only what can
// actually appear. The font choice mirrors paintLeaf: plain for files, bold otherwise.
QRectF leafRect(const BlockTreemapCell& cell)
{
    const LabelLayout layout = leafLayout(cell);
    const QFont font = cell.kind == Kind::files ? nameFont() : boldNameFont();
    QRectF rect = centredExtent(font, layout.name, layout.nameAt, layout.width);
    if (layout.withSize) {
        rect = rect.united(centredExtent(sizeFont(), layout.size, cell.rect.center() + QPointF(0, 8), layout.width));
    }
    return rect.intersected(cell.rect.adjusted(3, 2, -3, -2));
}

// The tab of a divided box's title: the name, and the size after it when both fit, at the box's top
// left corner.
struct Title {
    QString name;
    std::optional<QString> size;
    QRectF tab;
};

// The tab sits 1.5 px inside the box, with 5 px of text padding each side. In a 200 px box, room
// is 187; a 60 px name with a 40 px two-space-and-size run fits in 100, making the tab 110 wide.
// An elided name never gets a size.
Title titleOf(const BlockTreemapCell& cell)
{
    const QRectF inner = cell.rect.adjusted(tabInset, tabInset, -tabInset, -tabInset);
    const QFontMetricsF nameMetrics(boldNameFont());
    const QFontMetricsF sizeMetrics(sizeFont());
    const double room = std::max(inner.width() - 2 * tabPaddingX, 0.0);
    Title title;
    title.name = nameMetrics.elidedText(plainText::shownName(cell.name), Qt::ElideRight, room);
    double width = nameMetrics.horizontalAdvance(title.name);
    const QString size = sizeText(cell.bytes);
    const double withSize = width + sizeMetrics.horizontalAdvance(QStringLiteral("  ") + size);
    if (title.name == plainText::shownName(cell.name) && withSize <= room) {
        title.size = size;
        width = withSize;
    }
    // The tab is one name line tall plus 1 px above and below. Its width never exceeds the room.
    title.tab = QRectF(
        inner.left(), inner.top(), std::min(width, room) + 2 * tabPaddingX, nameMetrics.height() + 2 * tabPaddingY);
    return title;
}

// Only top-level divided boxes at least labelMinWidth wide get a tab.
bool isTitled(const BlockTreemapCell& cell)
{
    return cell.subdivided && cell.depth == 0 && cell.rect.width() >= labelMinWidth;
}

void paintTitle(QPainter& painter, const BlockTreemapCell& cell, const QColor& canvas)
{
    const Title title = titleOf(cell);
    // The tab takes the box's colour whole: its children show through nothing.
    QColor fill = toQColor(nodeColor(cell.category, cell.nodeID));
    painter.fillRect(title.tab, fill);
    painter.setPen(QPen(withOpacity(Qt::black, 0.35), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(title.tab);
    // Contrast is judged on the tab's own fill against the canvas background. Light text gets a
    // dark shadow 0.7 px down and right.
    const bool dark = wantsDarkLabel(fill, canvas);
    const QRectF text = title.tab.adjusted(tabPaddingX, tabPaddingY, -tabPaddingX, -tabPaddingY);
    painter.setFont(boldNameFont());
    if (!dark) {
        painter.setPen(withOpacity(Qt::black, 0.5));
        painter.drawText(text.translated(0.7, 0.7), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title.name);
    }
    painter.setPen(dark ? withOpacity(Qt::black, darkInkOpacity) : QColor(Qt::white));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title.name);
    if (title.size) {
        painter.setFont(sizeFont());
        painter.setPen(withOpacity(dark ? Qt::black : Qt::white, dark ? 0.7 : 0.9));
        // The size is drawn right-aligned in the same padded rect as the name, so it ends at the
        // tab's right padding.
        painter.drawText(text, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, *title.size);
    }
}

// The clip keeps text 3 px from the sides and 2 px from the top and bottom of the box. Files
// labels use the palette's primary colour. Other boxes pick dark or light ink from their fill, the
// same choice paintTitle makes.
void paintLeaf(QPainter& painter, const BlockTreemapCell& cell, const QColor& primary, const QColor& canvas)
{
    painter.save();
    painter.setClipRect(cell.rect.adjusted(3, 2, -3, -2), Qt::IntersectClip);
    const LabelLayout layout = leafLayout(cell);
    const QPointF sizeAt = cell.rect.center() + QPointF(0, 8);
    if (cell.kind == Kind::files) {
        painter.setPen(withOpacity(primary, 0.75));
        drawCentred(painter, nameFont(), layout.name, layout.nameAt, layout.width);
        if (layout.withSize) {
            painter.setPen(withOpacity(primary, 0.6));
            drawCentred(painter, sizeFont(), layout.size, sizeAt, layout.width);
        }
    } else {
        const bool dark = wantsDarkLabel(fillColor(cell), canvas);
        if (!dark) {
            painter.setPen(withOpacity(Qt::black, 0.5));
            drawCentred(painter, boldNameFont(), layout.name, layout.nameAt + QPointF(0.7, 0.7), layout.width);
        }
        painter.setPen(dark ? withOpacity(Qt::black, darkInkOpacity) : QColor(Qt::white));
        drawCentred(painter, boldNameFont(), layout.name, layout.nameAt, layout.width);
        if (layout.withSize) {
            painter.setPen(withOpacity(dark ? Qt::black : Qt::white, dark ? 0.7 : 0.9));
            drawCentred(painter, sizeFont(), layout.size, sizeAt, layout.width);
        }
    }
    painter.restore();
}

} // namespace

// The brush is built once. ObjectMode stretches its 0-to-1 coordinates over each rect it fills,
// shading from white at the top left, through clear at 0.45, to black at the bottom right.
const QBrush& glossBrush()
{
    static const QBrush brush = [] {
        QLinearGradient gradient(0, 0, 1, 1);
        gradient.setCoordinateMode(QGradient::ObjectMode);
        gradient.setColorAt(0, withOpacity(Qt::white, 0.22));
        gradient.setColorAt(0.45, Qt::transparent);
        gradient.setColorAt(1, withOpacity(Qt::black, 0.22));
        return QBrush(gradient);
    }();
    return brush;
}

// Divided boxes are never filled, only outlined. Undivided ones get fill, hatching and gloss,
// except files boxes, which take no gloss.
void paintCells(QPainter& painter, std::span<const BlockTreemapCell> cells)
{
    painter.save();
    painter.setBrush(Qt::NoBrush);
    for (const BlockTreemapCell& cell : cells) {
        if (!cell.subdivided) {
            // Fills without antialiasing: boxes of fractional size still tile exactly (each pixel
            // goes to the box holding its centre), at half the cost of a map with thousands of boxes.
            painter.setRenderHint(QPainter::Antialiasing, false);
            fill(painter, cell);
            if (cell.kind != Kind::files) {
                painter.fillRect(cell.rect, glossBrush());
            }
        }
        const QPen pen = outlinePen(cell);
        // Antialiasing, switched off for fills, is switched back on for outlines.
        if (pen.style() != Qt::NoPen) {
            painter.setRenderHint(QPainter::Antialiasing, true);
            painter.setPen(pen);
            painter.drawRect(cell.rect);
        }
    }
    painter.restore();
}

void paintHoverOutline(QPainter& painter, const BlockTreemapCell& cell)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    // The 2 px stroke is centred 1 px inside the box, so it covers the box's outermost 2 px;
    // hoverOutlineRect grows the box by 1 px for the edge that antialiasing touches.
    painter.drawRect(cell.rect.adjusted(1, 1, -1, -1));
    painter.restore();
}

QRectF hoverOutlineRect(const BlockTreemapCell& cell)
{
    return cell.rect.adjusted(-1, -1, 1, 1);
}

std::vector<BoxLabel> placeLabels(std::span<const BlockTreemapCell> cells)
{
    // Titles are added before leaf labels, so they come first in the order handed to
    // labelsWithoutOverlap.
    std::vector<BoxLabel> candidates;
    for (std::size_t index = 0; index < cells.size(); ++index) {
        if (isTitled(cells[index])) {
            candidates.push_back(BoxLabel {index, titleOf(cells[index]).tab, true});
        }
    }
    for (std::size_t index = 0; index < cells.size(); ++index) {
        const BlockTreemapCell& cell = cells[index];
        // A leaf label needs its box to be at least labelMinWidth wide and labelMinHeight tall.
        if (!cell.subdivided && cell.rect.width() >= labelMinWidth && cell.rect.height() >= labelMinHeight) {
            candidates.push_back(BoxLabel {index, leafRect(cell), false});
        }
    }
    std::vector<QRectF> rects;
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        rects.push_back(candidates[k].rect);
        order.push_back(k);
    }
    // Undivided boxes never overlap one another and a title's tab lies inside its own box, so only a
    // title can push a label out.
    std::vector<BoxLabel> placed;
    // The indexes returned point into candidates, and each kept entry still carries its cell
    // index.
    for (const std::size_t k : labelsWithoutOverlap(rects, order)) {
        placed.push_back(candidates[k]);
    }
    return placed;
}

void paintLabels(QPainter& painter, std::span<const BlockTreemapCell> cells, const QPalette& palette)
{
    const QColor primary = typography::foreground(Emphasis::primary, palette);
    // The canvas background is what wantsDarkLabel weighs each fill against.
    const QColor canvas = mapCanvasBackground(palette);
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const BoxLabel& label : placeLabels(cells)) {
        if (label.isTitle) {
            paintTitle(painter, cells[label.cell], canvas);
        } else {
            paintLeaf(painter, cells[label.cell], primary, canvas);
        }
    }
    painter.restore();
}

} // namespace bytemere::BlockTreemapPainting
