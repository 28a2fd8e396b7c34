/*
 * Paints the Voronoi map: cells and labels come from cached layers, and the hover outline and card
 * are drawn between and above them. A small spinner sits over the cell of the folder being
 * scanned. The view runs layout rounds on a single-shot timer and passes the scope, the
 * heuristics, the canvas size and the scan state to the model. When the model signals new render
 * cells, the canvas bumps its generation, which makes both the layer cache and the hover card
 * rebuild.
 */
#include "app/maps/VoronoiMapView.h"

#include "app/maps/MapLabels.h"
#include "app/maps/MapLegendFooter.h"
#include "app/model/app/AppModel.h"
#include "app/model/common/CategoryPalette.h"
#include "app/model/common/LabelContrast.h"
#include "app/model/common/PlainText.h"
#include "app/model/common/SizeText.h"
#include "app/model/maps/VoronoiMapQueries.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/platform/PaletteColors.h"
#include "app/widgets/BusyIndicator.h"
#include "app/widgets/Typography.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

namespace bytemere {

namespace {

// Cells of greater area get a second line with the size. A 100×100 cell (10000) gets one; a 90×90
// cell (8100) does not.
constexpr double sizeLineMinArea = 9000;

// Needs at least one point for front(). Every caller here checks for three or more first.
QPainterPath pathOf(const Polygon& polygon)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.moveTo(polygon.front().x, polygon.front().y);
    for (std::size_t i = 1; i < polygon.size(); ++i) {
        path.lineTo(polygon[i].x, polygon[i].y);
    }
    path.closeSubpath();
    return path;
}

// Only top-level required cells are hatched. "Other" aggregates are left plain even when required.
bool isHatched(const VoronoiMapCell& cell)
{
    return !cell.info.isOther && cell.depth == 0 && cell.info.safety == SafetyClass::required;
}

// The fill a cell is painted with, opacity included.
QColor cellFill(const VoronoiMapCell& cell)
{
    const QColor fill = toQColor(cell.fill);
    // The label background uses this same fill, so contrast is judged against the colour actually
    // painted.
    return isHatched(cell) ? withOpacity(fill, 0.6) : fill;
}

void paintCell(QPainter& painter, const VoronoiMapCell& cell)
{
    const QPainterPath path = pathOf(cell.drawPolygon);
    if (isHatched(cell)) {
        painter.fillPath(path, cellFill(cell));
        // The hatch spans the polygon's bounding box and is clipped to the polygon itself.
        const PolygonBounds bounds = polygonBounds(cell.drawPolygon);
        painter.save();
        painter.setClipPath(path, Qt::IntersectClip);
        painter.strokePath(
            hatchPainterPath(QRectF(bounds.minX, bounds.minY, bounds.maxX - bounds.minX, bounds.maxY - bounds.minY)),
            QPen(withOpacity(Qt::white, 0.18), 1));
        painter.restore();
    } else {
        painter.fillPath(path, cellFill(cell));
    }
    // Depth is tested first, so a nested reclaimable cell gets the thin dark line and not the
    // orange one.
    if (cell.depth > 0) {
        painter.strokePath(path, QPen(withOpacity(Qt::black, 0.22), 0.75));
    } else if (isReclaimable(cell.info.safety)) {
        painter.strokePath(path, QPen(typography::orange(), 2));
    } else {
        painter.strokePath(path, QPen(withOpacity(Qt::black, 0.6), 1.4));
    }
}

QRectF centredLine(const QFont& font, const QString& text, QPointF centre)
{
    const QFontMetricsF metrics(font);
    // Two units wider than the text. For advance 40 and height 14 centred on (100,50), this gives
    // x 79–121 and y 43–57.
    const double width = metrics.horizontalAdvance(text) + 2;
    const double height = metrics.height();
    return {centre.x() - width / 2, centre.y() - height / 2, width, height};
}

QFont nameFont()
{
    QFont font = typography::font(TextStyle::caption);
    font.setBold(true);
    return font;
}

// A label's text stands this far inside a title's tab.
constexpr double tabPaddingX = 5;
// Added to each side of a title's text to form its tab.
constexpr double tabPaddingY = 1;
// Labels keep this far apart, so that two never read as one.
constexpr double labelClearance = 4;

// One cell's label, centred on its centroid, unclipped: the name, and the size below it on large cells.
// A cell divided into nested cells carries its label as a title, on a tab of its own colour over them.
struct CellLabel {
    QString name;
    QRectF nameRect;
    std::optional<QString> size;
    QRectF sizeRect;
    // What the label stands on: the cell's fill, or the tab's for a title.
    QColor background;
    bool isTitle = false;

    // The name and size rectangles united when there is a size line.
    [[nodiscard]] QRectF text() const { return size ? nameRect.united(sizeRect) : nameRect; }
    [[nodiscard]] QRectF bounds() const
    {
        // A title counts its tab padding, so overlap tests cover the whole tab.
        return isTitle ? text().adjusted(-tabPaddingX, -tabPaddingY, tabPaddingX, tabPaddingY) : text();
    }
};

CellLabel labelOf(const std::vector<VoronoiMapCell>& cells, std::size_t index)
{
    const VoronoiMapCell& cell = cells[index];
    const QPointF centre(cell.centroid.x, cell.centroid.y);
    CellLabel label;
    label.name = plainText::shownName(cell.info.name);
    label.nameRect = centredLine(nameFont(), label.name, centre);
    if (cell.area > sizeLineMinArea) {
        label.size = sizeText(cell.info.bytes);
        // The size line is centred 14 units below the name, both centred on the centroid.
        label.sizeRect = centredLine(typography::font(TextStyle::caption2), *label.size, centre + QPointF(0, 14));
    }
    label.isTitle = cell.hasNested;
    // A title's tab is filled with the cell's own fill, without the reduced opacity of a hatched
    // cell.
    label.background = label.isTitle ? toQColor(cell.fill) : cellFill(cell);
    return label;
}

void paintLabel(QPainter& painter, const CellLabel& label, const QColor& canvas)
{
    if (label.isTitle) {
        const QRectF tab = label.bounds();
        QPainterPath path;
        path.addRoundedRect(tab, 3, 3);
        painter.fillPath(path, label.background);
        painter.strokePath(path, QPen(withOpacity(Qt::black, 0.35), 0.5));
    }
    // Ink is chosen against the map background, since fills may be translucent.
    const bool dark = wantsDarkLabel(label.background, canvas);
    const QFont font = nameFont();
    painter.setFont(font);
    // Light text gets a black shadow offset by 0.7 for legibility.
    if (!dark) {
        painter.setPen(withOpacity(Qt::black, 0.5));
        painter.drawText(label.nameRect.translated(0.7, 0.7), Qt::AlignCenter | Qt::TextSingleLine, label.name);
    }
    painter.setPen(dark ? withOpacity(Qt::black, darkInkOpacity) : QColor(Qt::white));
    painter.drawText(label.nameRect, Qt::AlignCenter | Qt::TextSingleLine, label.name);
    if (label.size) {
        painter.setFont(typography::font(TextStyle::caption2));
        // The size line is softer than the name: 0.7 for dark ink, 0.9 for white.
        painter.setPen(withOpacity(dark ? Qt::black : Qt::white, dark ? 0.7 : 0.9));
        painter.drawText(label.sizeRect, Qt::AlignCenter | Qt::TextSingleLine, *label.size);
    }
}

// Every candidate's label, laid out once, and the indices of those that keep clear of the larger ones.
struct LabelPlacement {
    // Sized to every cell, so entries are indexed by cell index. Non-candidates keep empty default
    // labels.
    std::vector<CellLabel> labels; // by cell index; only the candidates' are laid out
    std::vector<std::size_t> kept;
};

LabelPlacement placeLabels(const std::vector<VoronoiMapCell>& cells)
{
    // labelOrder decides priority: earlier entries keep their labels when two collide.
    const std::vector<std::size_t> order = VoronoiMapQueries::labelOrder(cells);
    LabelPlacement placement;
    placement.labels.resize(cells.size());
    // Rectangles of non-candidates stay empty. They are never read, because only `order` is
    // walked.
    std::vector<QRectF> rects(cells.size());
    for (const std::size_t index : order) {
        placement.labels[index] = labelOf(cells, index);
        rects[index] = placement.labels[index].bounds();
    }
    placement.kept = labelsWithoutOverlap(rects, order, labelClearance);
    return placement;
}

std::vector<CellLabel> placedLabels(const std::vector<VoronoiMapCell>& cells)
{
    LabelPlacement placement = placeLabels(cells);
    std::vector<CellLabel> placed;
    placed.reserve(placement.kept.size());
    for (const std::size_t index : placement.kept) {
        // The kept labels are moved out; the placement is then discarded.
        placed.push_back(std::move(placement.labels[index]));
    }
    return placed;
}

} // namespace

std::vector<std::size_t> voronoiLabels(const std::vector<VoronoiMapCell>& cells)
{
    // The same placement the painting uses, reduced to the kept indices.
    return placeLabels(cells).kept;
}

// --- Scanning indicator

ScanningIndicator::ScanningIndicator(QWidget* parent)
    : QWidget(parent)
    , spinner_(new BusyIndicator(spinnerSize, this))
{
    // Clicks and hovers pass through to the canvas underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The spinner plus `padding` on each side, which is also where the spinner is moved to.
    setFixedSize(spinnerSize + 2 * padding, spinnerSize + 2 * padding);
    spinner_->move(padding, padding);
    QPalette light = spinner_->palette();
    // A white spinner, to stand out on the dark disc painted behind it.
    light.setColor(QPalette::WindowText, Qt::white);
    spinner_->setPalette(light);
}

QPointF ScanningIndicator::centreFor(QPointF centroid, QSizeF canvas)
{
    // Each axis is clamped to [edge, size − edge], and y is first lifted by `raise`. When the
    // canvas is smaller than twice `edge`, the outer max makes the upper bound `edge`, so the
    // coordinate becomes `edge`.
    return {std::min(std::max(edge, centroid.x()), std::max(edge, canvas.width() - edge)),
        std::min(std::max(edge, centroid.y() - raise), std::max(edge, canvas.height() - edge))};
}

void ScanningIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(Qt::black, 0.35));
    painter.drawEllipse(QRectF(rect()));
}

// --- Canvas

VoronoiCanvas::VoronoiCanvas(AppModel& app, VoronoiModel& model, QWidget* parent)
    : MapCanvas(app, parent)
    , model_(model)
    , indicator_(new ScanningIndicator(this))
{
    // Hidden until a running scan reports a path that has a cell.
    indicator_->hide();
    connect(&model, &VoronoiModel::renderCellsChanged, this, [this] {
        // A new generation changes the layer key and makes the hover card stale, so both rebuild.
        ++cellsGeneration_;
        placeScanningIndicator();
        update();
    });
    const ScanSessionModel& session = app.session();
    // Progress moves the spinner to the latest path's cell. When the scan stops, the spinner
    // hides.
    connect(&session, &ScanSessionModel::progressChanged, this, &VoronoiCanvas::placeScanningIndicator);
    connect(&session, &ScanSessionModel::isScanningChanged, this, &VoronoiCanvas::placeScanningIndicator);
}

std::optional<std::size_t> VoronoiCanvas::cellAt(QPointF point)
{
    return VoronoiMapQueries::hitTest(model_.renderCells(), Point {point.x(), point.y()});
}

HoverCardContent VoronoiCanvas::cardContent(std::size_t index)
{
    const VoronoiMapCell& cell = model_.renderCells()[index];
    const VoronoiMapCellInfo& info = cell.info;
    HoverCardContent content {info.name, info.bytes, info.category, info.safety, std::nullopt};
    // "Other" aggregates show no safety, like aggregate boxes on the other maps.
    if (info.isOther) {
        content.safety.reset();
    }
    // Path and readability are shown only when the cell resolves to a folder in the session.
    if (const DirNode* node = VoronoiMapQueries::nodeForCell(cell, app().session())) {
        content.path = node->path();
        content.isUnreadable = node->flags().contains(NodeFlags::inaccessible);
    }
    return content;
}

QRegion VoronoiCanvas::outlineRegion(std::size_t index)
{
    const Polygon& polygon = model_.renderCells()[index].drawPolygon;
    // Fewer than three points draws nothing, so there is nothing to repaint.
    if (polygon.size() < 3) {
        return {};
    }
    // The outline's pen reaches 1.25 points beyond the polygon.
    const PolygonBounds bounds = polygonBounds(polygon);
    // The box is grown by 2 and rounded outward. Bounds of 10.3–50.7 become 8.3–52.7 and then
    // 8–53.
    return QRegion(QRectF(bounds.minX, bounds.minY, bounds.maxX - bounds.minX, bounds.maxY - bounds.minY)
                       .adjusted(-2, -2, 2, 2)
                       .toAlignedRect());
}

std::optional<MapCanvas::CellFolder> VoronoiCanvas::folderOf(std::size_t index)
{
    // Only while the folder still has the cell's path: ids restart with every scan.
    const DirNode* node = VoronoiMapQueries::nodeForCell(model_.renderCells()[index], app().session());
    if (node == nullptr) {
        return std::nullopt;
    }
    // Every Voronoi cell that has a folder zooms on a double click.
    return CellFolder {node, true};
}

void VoronoiCanvas::placeScanningIndicator()
{
    const ScanSessionModel& session = app().session();
    std::optional<VoronoiMapCell> cell;
    // progress() is optional, and an empty path gives no cell to mark.
    if (session.isScanning() && session.progress() && !session.progress()->recentBasePath.empty()) {
        cell = model_.cellForScanPath(session.progress()->recentBasePath);
    }
    // The model may find no cell for the path, and then the spinner hides.
    if (!cell) {
        indicator_->hide();
        return;
    }
    const QPointF centre = ScanningIndicator::centreFor(QPointF(cell->centroid.x, cell->centroid.y), QSizeF(size()));
    // Moves the top-left corner by half the spinner's size, so its centre lands on the clamped
    // point.
    indicator_->move((centre - QPointF(indicator_->width(), indicator_->height()) / 2).toPoint());
    indicator_->show();
}

void VoronoiCanvas::paintEvent(QPaintEvent*)
{
    const std::vector<VoronoiMapCell>& cells = model_.renderCells();
    // The cells and labels are redrawn only when the generation, cell count, size, ratio or
    // palette changed.
    layers_.ensure(
        *this, cellsGeneration_, cells.size(),
        [&](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            for (const VoronoiMapCell& cell : cells) {
                // Polygons of fewer than three points are skipped here and in the hover outline.
                if (cell.drawPolygon.size() >= 3) {
                    paintCell(painter, cell);
                }
            }
        },
        [&](QPainter& painter) {
            painter.setRenderHint(QPainter::Antialiasing);
            const QColor background = mapCanvasBackground(palette());
            // Labels are placed again only when the label layer is redrawn, not on every paint.
            for (const CellLabel& label : placedLabels(cells)) {
                paintLabel(painter, label, background);
            }
        });
    // The painter is clipped to what needs painting: a hover repaint touches the cell's box and a card.
    QPainter painter(this);
    // The order is cells, hover outline, labels, card, so labels stay readable over the outline.
    painter.drawPixmap(0, 0, layers_.cells());
    painter.setRenderHint(QPainter::Antialiasing);
    if (const std::optional<std::size_t> index = hoveredIndex()) {
        const VoronoiMapCell& hovered = model_.renderCells()[*index];
        if (hovered.drawPolygon.size() >= 3) {
            // A 2.5 pen reaches 1.25 past the polygon, which outlineRegion covers.
            painter.strokePath(pathOf(hovered.drawPolygon), QPen(Qt::white, 2.5));
        }
    }
    painter.drawPixmap(0, 0, layers_.labels());
    paintHoverCard(painter);
}

void VoronoiCanvas::resizeEvent(QResizeEvent* event)
{
    // Done after the base class, because centreFor uses the new size.
    MapCanvas::resizeEvent(event);
    placeScanningIndicator();
}

void VoronoiCanvas::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange
        || event->type() == QEvent::StyleChange) {
        // Font and style are not in the layer key, so the layers are cleared explicitly. The hover
        // card is rebuilt with the new fonts and palette.
        layers_.invalidate();
        forgetHoverCard();
    }
    MapCanvas::changeEvent(event);
}

// --- View

VoronoiMapView::VoronoiMapView(AppModel& app, QWidget* parent)
    : QWidget(parent)
    , app_(app)
    , canvas_(new VoronoiCanvas(app, model_, this))
{
    // The largest maps take longer to relax than a frame lasts.
    model_.setRelaxOnWorker(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(canvas_, 1);
    // The legend strip sits under the canvas, taking only its own height.
    layout->addWidget(new MapLegendFooter(QString::fromUtf8(hint), this));

    // Being single-shot and re-armed after each round, the timer never overlaps rounds and picks
    // the interval anew each time.
    rounds_.setSingleShot(true);
    rounds_.setTimerType(Qt::PreciseTimer);
    connect(&rounds_, &QTimer::timeout, this, [this] {
        layoutRound();
        rounds_.start(roundInterval());
    });
    // The database is replaced in place: the model would not see the change by its address.
    connect(&app, &AppModel::heuristicsChanged, this, [this] { model_.invalidateRound(); });
}

int VoronoiMapView::roundInterval() const
{
    // The shorter of the two intervals applies only while scanning.
    return app_.session().isScanning() ? scanningRoundInterval : idleRoundInterval;
}

void VoronoiMapView::layoutRound()
{
    const ScanSessionModel& session = app_.session();
    // The model is given the scope, heuristics, canvas size, session version and scan identity
    // each round to compare against its last layout.
    model_.round(app_.scopeNode(), app_.heuristics(), canvas_->width(), canvas_->height(), session.version(),
        session.scanIdentity());
}

void VoronoiMapView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The first round once the canvas has its size.
    rounds_.start(0);
}

void VoronoiMapView::hideEvent(QHideEvent* event)
{
    // Rounds stop while the view is hidden; showEvent starts them again.
    rounds_.stop();
    QWidget::hideEvent(event);
}

} // namespace bytemere
