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

namespace bytemere::BlockTreemapPainting {
namespace {

using Kind = BlockTreemapCell::Kind;

// The outline of a cell: colour and width, or no pen.
QPen outlinePen(const BlockTreemapCell& cell)
{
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

void drawCentred(QPainter& painter, const QFont& font, const QString& text, QPointF centre, double maxWidth)
{
    const QFontMetricsF metrics(font);
    const QString shown = metrics.elidedText(text, Qt::ElideRight, maxWidth);
    const double height = metrics.height();
    painter.setFont(font);
    painter.drawText(
        QRectF(centre.x() - maxWidth / 2, centre.y() - height / 2, maxWidth, height), Qt::AlignCenter, shown);
}

} // namespace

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
    painter.drawRect(cell.rect.adjusted(1, 1, -1, -1));
    painter.restore();
}

QRectF hoverOutlineRect(const BlockTreemapCell& cell)
{
    return cell.rect.adjusted(-1, -1, 1, 1);
}

void paintLabels(QPainter& painter, std::span<const BlockTreemapCell> cells, const QPalette& palette)
{
    QFont nameFont = typography::font(TextStyle::caption);
    QFont boldName = nameFont;
    boldName.setBold(true);
    const QFont sizeFont = typography::font(TextStyle::caption2);
    const QFontMetricsF sizeMetrics(sizeFont);
    const QColor primary = typography::foreground(Emphasis::primary, palette);
    const QColor canvas = mapCanvasBackground(palette);

    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    for (const BlockTreemapCell& cell : cells) {
        const QRectF& r = cell.rect;
        if (cell.subdivided || r.width() < labelMinWidth || r.height() < labelMinHeight) {
            continue;
        }
        painter.save();
        painter.setClipRect(r.adjusted(3, 2, -3, -2), Qt::IntersectClip);
        const QPointF centre = r.center();
        const double width = r.width() - 6;
        // A size cut short would read as another number: it is shown whole or not at all.
        const QString size = sizeText(cell.bytes);
        const bool withSize = r.height() >= sizeLineHeight && sizeMetrics.horizontalAdvance(size) <= width;
        const QPointF nameAt = withSize ? centre - QPointF(0, 7) : centre;
        const QString name = plainText::fromBytes(cell.name);
        if (cell.kind == Kind::files) {
            painter.setPen(withOpacity(primary, 0.75));
            drawCentred(painter, nameFont, name, nameAt, width);
            if (withSize) {
                painter.setPen(withOpacity(primary, 0.6));
                drawCentred(painter, sizeFont, size, centre + QPointF(0, 8), width);
            }
        } else {
            const bool dark = wantsDarkLabel(fillColor(cell), canvas);
            if (!dark) {
                painter.setPen(withOpacity(Qt::black, 0.5));
                drawCentred(painter, boldName, name, nameAt + QPointF(0.7, 0.7), width);
            }
            painter.setPen(dark ? withOpacity(Qt::black, darkInkOpacity) : QColor(Qt::white));
            drawCentred(painter, boldName, name, nameAt, width);
            if (withSize) {
                painter.setPen(withOpacity(dark ? Qt::black : Qt::white, dark ? 0.7 : 0.9));
                drawCentred(painter, sizeFont, size, centre + QPointF(0, 8), width);
            }
        }
        painter.restore();
    }
    painter.restore();
}

} // namespace bytemere::BlockTreemapPainting
