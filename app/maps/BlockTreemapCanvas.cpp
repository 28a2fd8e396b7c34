#include "app/maps/BlockTreemapCanvas.h"

#include "app/maps/BlockTreemapPainting.h"
#include "app/model/app/AppModel.h"
#include "app/model/maps/BlockTreemapLayout.h"
#include "app/model/session/ScanSessionModel.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace bytemere {

BlockTreemapCanvas::BlockTreemapCanvas(AppModel& app, QWidget* parent)
    : QWidget(parent)
    , app_(app)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumSize(1, 1);
    auto redraw = [this] { update(); };
    ScanSessionModel& session = app.session();
    for (auto signal : {&ScanSessionModel::versionChanged, &ScanSessionModel::rootChanged,
             &ScanSessionModel::nodesByIDChanged, &ScanSessionModel::scanIdentityChanged}) {
        connect(&session, signal, this, redraw);
    }
    connect(&app, &AppModel::scopeNodeIDChanged, this, redraw);
    connect(&app, &AppModel::heuristicsChanged, this, redraw);
}

const DirNode* BlockTreemapCanvas::scopeFolder() const
{
    const ScanSessionModel& session = app_.session();
    if (const std::optional<std::uint32_t>& id = app_.scopeNodeID()) {
        return session.nodeForID(*id);
    }
    return session.root();
}

const std::vector<BlockTreemapCell>& BlockTreemapCanvas::cells()
{
    static const std::vector<BlockTreemapCell> none;
    const DirNode* scope = scopeFolder();
    if (scope == nullptr || !(width() > minimumSide) || !(height() > minimumSide)) {
        return none;
    }
    const ScanSessionModel& session = app_.session();
    return store_.cells(*scope, session.scanIdentity(), session.version(), QSizeF(size()), app_.heuristics());
}

std::optional<std::size_t> BlockTreemapCanvas::hoveredIndex()
{
    if (!hover_) {
        return std::nullopt;
    }
    return BlockTreemapLayout::hitTest(cells(), *hover_);
}

std::optional<HoverCardContent> BlockTreemapCanvas::hoverCardContent()
{
    const std::optional<std::size_t> index = hoveredIndex();
    if (!index) {
        return std::nullopt;
    }
    const BlockTreemapCell& cell = cells()[*index];
    HoverCardContent content {cell.name, cell.bytes, cell.category, cell.safety, std::nullopt};
    if (cell.kind == BlockTreemapCell::Kind::aggregate) {
        content.safety.reset();
    }
    if (cell.nodeID) {
        if (const DirNode* node = app_.session().nodeForID(*cell.nodeID)) {
            content.path = node->path();
            content.isUnreadable = node->flags().contains(NodeFlags::inaccessible);
        }
    }
    return content;
}

const HoverCard* BlockTreemapCanvas::hoverCard()
{
    const std::optional<std::size_t> index = hoveredIndex();
    if (!index) {
        card_.reset();
        cardIndex_.reset();
        return nullptr;
    }
    const quint64 scan = app_.session().scanIdentity();
    if (!card_ || cardIndex_ != index || cardLayout_ != store_.layoutCount() || cardScan_ != scan) {
        card_.emplace(*hoverCardContent(), app_.ruleHomePath());
        cardIndex_ = index;
        cardLayout_ = store_.layoutCount();
        cardScan_ = scan;
    }
    return &*card_;
}

std::optional<QRectF> BlockTreemapCanvas::hoverCardRect()
{
    const HoverCard* card = hoverCard();
    if (card == nullptr) {
        return std::nullopt;
    }
    return QRectF(hoverCardPosition(*hover_, QSizeF(size()), card->size()), card->size());
}

QRegion BlockTreemapCanvas::hoverRegion()
{
    QRegion region;
    if (const std::optional<std::size_t> index = hoveredIndex()) {
        const QRectF outline = BlockTreemapPainting::hoverOutlineRect(cells()[*index]);
        // The outline is a frame: only its four edges are painted.
        const QRect outer = outline.toAlignedRect();
        region += QRegion(outer).subtracted(QRegion(outer.adjusted(4, 4, -4, -4)));
    }
    if (const std::optional<QRectF> card = hoverCardRect()) {
        region += card_->paintedRect(card->topLeft()).toAlignedRect();
    }
    return region;
}

void BlockTreemapCanvas::setHoverPoint(const std::optional<QPointF>& point)
{
    if (point == hover_) {
        return;
    }
    const QRegion before = hoverRegion();
    hover_ = point;
    update(before + hoverRegion());
}

void BlockTreemapCanvas::clickAt(QPointF point, bool doubleClick)
{
    // Laid out afresh if the scan changed since the last paint: a click never acts on the boxes of
    // another scan.
    const std::vector<BlockTreemapCell>& current = cells();
    const std::optional<std::size_t> index = BlockTreemapLayout::hitTest(current, point);
    if (!index || !current[*index].nodeID) {
        return;
    }
    const BlockTreemapCell cell = current[*index];
    const DirNode* node = app_.session().nodeForID(*cell.nodeID);
    if (node == nullptr) {
        return;
    }
    if (doubleClick) {
        if (cell.kind == BlockTreemapCell::Kind::directory) {
            app_.scopeInto(*node);
        }
        return;
    }
    app_.setTarget(app_.targetForNode(*node));
}

void BlockTreemapCanvas::ensurePictures(const std::vector<BlockTreemapCell>& cells)
{
    const qreal ratio = devicePixelRatioF();
    const PictureKey key {store_.layoutCount(), cells.empty(), size(), ratio, palette().cacheKey()};
    if (pictureKey_ == key) {
        return;
    }
    pictureKey_ = key;
    const QSize pixels = (QSizeF(size()) * ratio).toSize();

    cellsPicture_ = QPixmap(pixels);
    cellsPicture_.setDevicePixelRatio(ratio);
    cellsPicture_.fill(palette().color(QPalette::Window));
    {
        QPainter painter(&cellsPicture_);
        QColor background = palette().color(QPalette::Base);
        background.setAlphaF(0.4F);
        painter.fillRect(rect(), background);
        BlockTreemapPainting::paintCells(painter, cells);
    }
    labelsPicture_ = QPixmap(pixels);
    labelsPicture_.setDevicePixelRatio(ratio);
    labelsPicture_.fill(Qt::transparent);
    {
        QPainter painter(&labelsPicture_);
        BlockTreemapPainting::paintLabels(painter, cells, palette());
    }
}

void BlockTreemapCanvas::paintEvent(QPaintEvent* event)
{
    const std::vector<BlockTreemapCell>& current = cells();
    ensurePictures(current);
    QPainter painter(this);
    // Only the exposed rectangles are copied: a hover repaint touches a frame and a card.
    const qreal ratio = cellsPicture_.devicePixelRatio();
    auto blit = [&](const QPixmap& picture) {
        for (const QRect& rect : event->region()) {
            const QRectF source(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio);
            painter.drawPixmap(QRectF(rect), picture, source);
        }
    };
    blit(cellsPicture_);
    const std::optional<std::size_t> index = hoveredIndex();
    if (index) {
        BlockTreemapPainting::paintHoverOutline(painter, current[*index]);
    }
    blit(labelsPicture_);
    if (const std::optional<QRectF> card = hoverCardRect()) {
        card_->paint(painter, card->topLeft(), palette());
    }
}

void BlockTreemapCanvas::mouseMoveEvent(QMouseEvent* event)
{
    setHoverPoint(event->position());
    event->accept();
}

void BlockTreemapCanvas::leaveEvent(QEvent* event)
{
    setHoverPoint(std::nullopt);
    QWidget::leaveEvent(event);
}

void BlockTreemapCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        clickAt(event->position(), false);
    }
    event->accept();
}

void BlockTreemapCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        clickAt(event->position(), true);
    }
    event->accept();
}

void BlockTreemapCanvas::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        pictureKey_.reset();
        card_.reset();
        update();
    }
    QWidget::changeEvent(event);
}

} // namespace bytemere
