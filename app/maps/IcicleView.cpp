/*
 * Draws the icicle chart and hands its cells to the shared map canvas. IcicleChart gets its bars
 * from a layout store keyed on scope, heuristics, size, tree version and scan identity. It answers
 * the canvas's hit-test, card, outline and folder hooks from those bars. paintEvent renders the
 * bars and the labels into two cached layers, then composes them with the live hover outline
 * between them and the hover card on top. Palette, font or style changes drop the layers and the
 * card, so both are rebuilt with new colours and metrics. IcicleView stacks the chart above a
 * legend footer.
 */
#include "app/maps/IcicleView.h"

#include "app/maps/MapLabels.h"
#include "app/maps/MapLegendFooter.h"
#include "app/model/app/AppModel.h"
#include "app/model/common/CategoryPalette.h"
#include "app/model/common/LabelContrast.h"
#include "app/model/common/PlainText.h"
#include "app/model/common/SizeText.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/platform/PaletteColors.h"
#include "app/widgets/Typography.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace bytemere {

namespace {

// Bars narrower than labelMinWidth get no label, those from sizeLineMinWidth also get a size line,
// and only bars wider than hatchMinWidth get the hatch.
constexpr double labelMinWidth = 40;
constexpr double sizeLineMinWidth = 68;
constexpr double hatchMinWidth = 16;

// A line of text from x, vertically centred on y, cut with an ellipsis where the bar's clip ends.
void drawLine(QPainter& painter, const QString& text, double x, double y, double right)
{
    const QFontMetricsF metrics(painter.font());
    // Clamped at zero, so text starting past the clip's right edge draws nothing instead of using
    // a negative rectangle.
    const double width = std::max(right - x, 0.0);
    const double height = metrics.height();
    painter.drawText(QRectF(x, y - height / 2, width, height), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        metrics.elidedText(text, Qt::ElideRight, width));
}

// The fill a bar is painted with, opacity included.
QColor barFill(const IcicleCell& cell)
{
    // Directory bars break out to the tail and use the full colour, dimmed to 0.6 when required.
    // File bars get the category colour at 0.3, and aggregate bars get the shared aggregate
    // colour.
    switch (cell.kind) {
    case IcicleCell::Kind::files: return withOpacity(toQColor(nodeColor(cell.category, cell.nodeID)), 0.3);
    case IcicleCell::Kind::aggregate: return toQColor(aggregateColor());
    case IcicleCell::Kind::directory: break;
    }
    const QColor fill = toQColor(nodeColor(cell.category, cell.nodeID));
    return cell.safety == SafetyClass::required ? withOpacity(fill, 0.6) : fill;
}

void paintBar(QPainter& painter, const IcicleCell& cell)
{
    // The half-point inset on each side leaves a seam between neighbouring bars. A bar one point
    // wide or less ends with no width and is skipped; the negated comparison also skips a NaN
    // width.
    const QRectF bar = cell.rect.adjusted(0.5, 0, -0.5, 0);
    if (!(bar.width() > 0)) {
        return;
    }
    const QPen thin(withOpacity(Qt::black, 0.3), 0.5);
    painter.fillRect(bar, barFill(cell));
    if (cell.kind == IcicleCell::Kind::directory && cell.safety == SafetyClass::required
        && bar.width() > hatchMinWidth) {
        // The hatch is clipped to the bar, and save and restore remove that clip before the
        // outline is drawn.
        painter.save();
        painter.setClipRect(bar, Qt::IntersectClip);
        painter.strokePath(hatchPainterPath(bar), QPen(withOpacity(Qt::white, 0.18), 1));
        painter.restore();
    }
    QPainterPath outline;
    outline.addRect(bar);
    // Reclaimable folders get a thicker orange outline in place of the thin dark one.
    if (cell.kind == IcicleCell::Kind::directory && isReclaimable(cell.safety)) {
        painter.strokePath(outline, QPen(typography::orange(), 1.5));
    } else {
        painter.strokePath(outline, thin);
    }
}

void paintLabel(QPainter& painter, const IcicleCell& cell, const QPalette& palette)
{
    const QRectF& rect = cell.rect;
    if (rect.width() < labelMinWidth) {
        return;
    }
    painter.save();
    // The label is clipped 3 points in from the sides and 2 from the top and bottom, and each line
    // is ellipsised at the clip's right edge.
    const QRectF clip = rect.adjusted(3, 2, -3, -2);
    painter.setClipRect(clip, Qt::IntersectClip);
    const double x = rect.left() + 7;
    const double middle = rect.center().y();
    const bool withSize = rect.width() >= sizeLineMinWidth;
    // With a size line, the name sits 7 above the centre and the size 8 below it. Example: a bar
    // from y 0 to 30 puts the name at 8 and the size at 23.
    const double nameY = withSize ? middle - 7 : middle;
    const QString name = plainText::shownName(cell.name);
    const QString size = sizeText(cell.bytes);
    const QColor primary = palette.color(QPalette::Text);

    // File bars use translucent text colours. Other bars use bold text whose ink is chosen for
    // contrast against the bar's fill over the canvas background.
    if (cell.kind == IcicleCell::Kind::files) {
        painter.setFont(typography::font(TextStyle::caption));
        painter.setPen(withOpacity(primary, 0.75));
        drawLine(painter, name, x, nameY, clip.right());
        if (withSize) {
            painter.setFont(typography::font(TextStyle::caption2));
            painter.setPen(withOpacity(primary, 0.6));
            drawLine(painter, size, x, middle + 8, clip.right());
        }
    } else {
        QFont bold = typography::font(TextStyle::caption);
        bold.setBold(true);
        painter.setFont(bold);
        const bool dark = wantsDarkLabel(barFill(cell), mapCanvasBackground(palette));
        // Light labels first get a half-opaque black copy offset by 0.7 as a shadow, then white
        // text on top.
        if (!dark) {
            painter.setPen(withOpacity(Qt::black, 0.5));
            drawLine(painter, name, x + 0.7, nameY + 0.7, clip.right() + 0.7);
        }
        painter.setPen(dark ? withOpacity(Qt::black, darkInkOpacity) : QColor(Qt::white));
        drawLine(painter, name, x, nameY, clip.right());
        if (withSize) {
            painter.setFont(typography::font(TextStyle::caption2));
            painter.setPen(withOpacity(dark ? Qt::black : Qt::white, dark ? 0.7 : 0.9));
            drawLine(painter, size, x, middle + 8, clip.right());
        }
    }
    painter.restore();
}

} // namespace

IcicleChart::IcicleChart(AppModel& app, QWidget* parent)
    : MapCanvas(app, parent)
{
    // These signals only schedule a repaint. cells() recomputes the layout lazily, and only when
    // its keys differ.
    const auto redraw = [this] { update(); };
    ScanSessionModel& session = app.session();
    connect(&session, &ScanSessionModel::versionChanged, this, redraw);
    connect(&session, &ScanSessionModel::rootChanged, this, redraw);
    connect(&session, &ScanSessionModel::scanIdentityChanged, this, redraw);
    connect(&session, &ScanSessionModel::nodesByIDChanged, this, redraw);
    connect(&app, &AppModel::scopeNodeIDChanged, this, redraw);
    connect(&app, &AppModel::heuristicsChanged, this, redraw);
}

const std::vector<IcicleCell>& IcicleChart::cells()
{
    const ScanSessionModel& session = app().session();
    return icicleCells(
        store_, app().scopeNode(), app().heuristics(), QSizeF(size()), session.version(), session.scanIdentity());
}

std::optional<std::size_t> IcicleChart::cellAt(QPointF point)
{
    const std::vector<IcicleCell>& bars = cells();
    const IcicleCell* cell = icicleCellAt(bars, point.x(), point.y());
    // The index is the bar's offset in the vector; a miss yields nullopt.
    return cell != nullptr ? std::optional<std::size_t>(static_cast<std::size_t>(cell - bars.data())) : std::nullopt;
}

HoverCardContent IcicleChart::cardContent(std::size_t index)
{
    return boxCard(cells()[index]);
}

QRegion IcicleChart::outlineRegion(std::size_t index)
{
    // A frame two points wide along the bar inset by one.
    const QRect outer = cells()[index].rect.toAlignedRect();
    return QRegion(outer).subtracted(QRegion(outer.adjusted(3, 3, -3, -3)));
}

std::optional<MapCanvas::CellFolder> IcicleChart::folderOf(std::size_t index)
{
    return boxFolder(cells()[index]);
}

void IcicleChart::paintEvent(QPaintEvent*)
{
    const std::vector<IcicleCell>& bars = cells();
    // The bar and label pictures are drawn through layers_, keyed on layoutCount and the bar
    // count, instead of on every repaint.
    layers_.ensure(
        *this, store_.layoutCount, bars.size(),
        [&](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            for (const IcicleCell& cell : bars) {
                paintBar(painter, cell);
            }
        },
        [&](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            for (const IcicleCell& cell : bars) {
                paintLabel(painter, cell, palette());
            }
        });
    // The painter is clipped to what needs painting: a hover repaint touches a frame and a card.
    QPainter painter(this);
    // Order matters: bars, hover outline, labels, card. This keeps labels readable over the white
    // frame and the card above everything.
    painter.drawPixmap(0, 0, layers_.cells());
    painter.setRenderHint(QPainter::Antialiasing);
    if (const std::optional<std::size_t> index = hoveredIndex()) {
        QPainterPath outline;
        outline.addRect(bars[*index].rect.adjusted(1, 1, -1, -1));
        painter.strokePath(outline, QPen(Qt::white, 2));
    }
    painter.drawPixmap(0, 0, layers_.labels());
    paintHoverCard(painter);
}

void IcicleChart::changeEvent(QEvent* event)
{
    // These changes alter colours and text metrics, so the cached layers and the measured card are
    // stale.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange
        || event->type() == QEvent::StyleChange) {
        layers_.invalidate();
        forgetHoverCard();
        update();
    }
    MapCanvas::changeEvent(event);
}

IcicleView::IcicleView(AppModel& app, QWidget* parent)
    : QWidget(parent)
    , chart_(new IcicleChart(app, this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(chart_, 1);
    // The footer shows the hint as its text.
    layout->addWidget(new MapLegendFooter(QString::fromUtf8(hint), this));
}

} // namespace bytemere
