/*
 * Base canvas for the maps, turning pointer movement and clicks into hover cards, selection and
 * zoom. Subclasses supply the cells through cellAt, cardContent, outlineRegion, folderOf and
 * cellsGeneration. The pointer is kept as a point, not a cell, and re-hit-tested on each query, so
 * a relayout moves the hover with the layout. The card is built lazily and reused until the cell,
 * the layout generation or the scan changes. A hover move repaints only the union of the old and
 * new outline and card areas.
 */
#include "app/maps/MapCanvas.h"

#include "app/model/app/AppModel.h"
#include "app/model/session/ScanSessionModel.h"

#include <QMouseEvent>
#include <QPainter>

namespace bytemere {

MapCanvas::MapCanvas(AppModel& app, QWidget* parent)
    : QWidget(parent)
    , app_(app)
{
    // Without mouse tracking, move events arrive only while a button is held, and no hover card
    // would show.
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

const DirNode* MapCanvas::folderForID(std::uint32_t id) const
{
    return app_.session().nodeForID(id);
}

void MapCanvas::addFolderPath(HoverCardContent& content, std::optional<std::uint32_t> id) const
{
    if (!id) {
        return;
    }
    if (const DirNode* node = folderForID(*id)) {
        // An unknown ID leaves the path absent and isUnreadable false.
        content.path = node->path();
        content.isUnreadable = node->flags().contains(NodeFlags::inaccessible);
    }
}

std::optional<std::size_t> MapCanvas::hoveredIndex()
{
    if (!hover_) {
        return std::nullopt;
    }
    return cellAt(*hover_);
}

std::optional<HoverCardContent> MapCanvas::hoverCardContent()
{
    const HoverCard* card = hoverCard();
    return card != nullptr ? std::optional<HoverCardContent>(card->content()) : std::nullopt;
}

const HoverCard* MapCanvas::hoverCard()
{
    const std::optional<std::size_t> index = hoveredIndex();
    if (!index) {
        // The card is dropped as soon as the pointer is over no cell.
        card_.reset();
        return nullptr;
    }
    const std::uint64_t generation = cellsGeneration();
    const std::uint64_t scan = app_.session().scanIdentity();
    // Rebuilds on a new cell, a relayout or a rescan; otherwise the measured and wrapped card is
    // reused across repaints.
    if (!card_ || cardIndex_ != *index || cardGeneration_ != generation || cardScan_ != scan) {
        // The paths of the tree are written relative to the home its rules were built for.
        card_.emplace(cardContent(*index), app_.ruleHomePath());
        cardIndex_ = *index;
        cardGeneration_ = generation;
        cardScan_ = scan;
    }
    return &*card_;
}

std::optional<QRectF> MapCanvas::hoverCardRect()
{
    const HoverCard* card = hoverCard();
    if (card == nullptr) {
        return std::nullopt;
    }
    // hover_ is set here, since a card exists only when hoveredIndex found a cell under it.
    return QRectF(hoverCardPosition(*hover_, QSizeF(size()), card->size()), card->size());
}

QRegion MapCanvas::hoverRegion()
{
    QRegion region;
    if (const std::optional<std::size_t> index = hoveredIndex()) {
        region += outlineRegion(*index);
    }
    if (const std::optional<QRectF> card = hoverCardRect()) {
        region += card_->paintedRect(card->topLeft()).toAlignedRect();
    }
    return region;
}

void MapCanvas::paintHoverCard(QPainter& painter)
{
    if (const std::optional<QRectF> card = hoverCardRect()) {
        card_->paint(painter, card->topLeft(), palette());
    }
}

void MapCanvas::setHoverPoint(const std::optional<QPointF>& point)
{
    if (point == hover_) {
        return;
    }
    // The old region must be taken before hover_ changes, so the old frame and card are erased
    // along with the new ones being drawn.
    const QRegion before = hoverRegion();
    hover_ = point;
    update(before + hoverRegion());
}

void MapCanvas::clickAt(QPointF point, bool doubleClick)
{
    const std::optional<std::size_t> index = cellAt(point);
    if (!index) {
        return;
    }
    const std::optional<CellFolder> folder = folderOf(*index);
    // Cells without a folder, or with a null node, ignore clicks.
    if (!folder || folder->node == nullptr) {
        return;
    }
    if (doubleClick) {
        // A double click on a folder that doesn't zoom does nothing; it doesn't select either.
        if (folder->zooms) {
            app_.scopeInto(*folder->node);
        }
        return;
    }
    app_.setTarget(app_.targetForNode(*folder->node));
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event)
{
    setHoverPoint(event->position());
    QWidget::mouseMoveEvent(event);
}

void MapCanvas::leaveEvent(QEvent* event)
{
    setHoverPoint(std::nullopt);
    QWidget::leaveEvent(event);
}

void MapCanvas::mousePressEvent(QMouseEvent* event)
{
    tap_.press(*event);
    event->accept();
}

void MapCanvas::mouseDoubleClickEvent(QMouseEvent* event)
{
    tap_.doubleClick(*event);
    event->accept();
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a completed tap reported by tap_ becomes a click.
    if (const std::optional<MapTap::Tap> ended = tap_.release(*event, rect())) {
        clickAt(ended->point, ended->isDoubleClick);
    }
    event->accept();
}

} // namespace bytemere
