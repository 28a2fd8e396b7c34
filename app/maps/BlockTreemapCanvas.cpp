/*
 * Draws the block treemap of the scope folder. cells() asks store_ for the boxes keyed by scope,
 * scan identity, tree version, canvas size and heuristics, so the hit test, hover card, outline
 * region and folder lookups all read the same boxes that were painted. paintEvent copies two
 * cached layers over the exposed region, the boxes and then the labels, with the hover outline
 * between them and the hover card on top. Session and app signals only schedule a repaint; the
 * next cells() call lays out again if its key changed. Palette and font changes drop the cached
 * layers.
 */
#include "app/maps/BlockTreemapCanvas.h"

#include "app/maps/BlockTreemapPainting.h"
#include "app/model/app/AppModel.h"
#include "app/model/maps/BlockTreemapLayout.h"
#include "app/model/session/ScanSessionModel.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace bytemere {

BlockTreemapCanvas::BlockTreemapCanvas(AppModel& app, QWidget* parent)
    : MapCanvas(app, parent)
{
    // Qt does not clear the background before paintEvent; every exposed rectangle gets the cells
    // layer copied over it.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(1, 1);
    auto redraw = [this] { update(); };
    ScanSessionModel& session = app.session();
    // Each of these session changes can alter the boxes. The repaint's cells() call takes care of
    // laying them out again.
    for (auto signal : {&ScanSessionModel::versionChanged, &ScanSessionModel::rootChanged,
             &ScanSessionModel::nodesByIDChanged, &ScanSessionModel::scanIdentityChanged}) {
        connect(&session, signal, this, redraw);
    }
    connect(&app, &AppModel::scopeNodeIDChanged, this, redraw);
    connect(&app, &AppModel::heuristicsChanged, this, redraw);
}

const DirNode* BlockTreemapCanvas::scopeFolder() const
{
    const ScanSessionModel& session = app().session();
    // An id that names no node of this scan gives nullptr from nodeForID, not the root.
    if (const std::optional<std::uint32_t>& id = app().scopeNodeID()) {
        return session.nodeForID(*id);
    }
    return session.root();
}

const std::vector<BlockTreemapCell>& BlockTreemapCanvas::cells()
{
    // A static empty vector, so the returned reference stays valid when there is nothing to lay
    // out.
    static const std::vector<BlockTreemapCell> none;
    const DirNode* scope = scopeFolder();
    // Both sides must exceed minimumSide, so a canvas exactly 40 px wide shows no boxes.
    if (scope == nullptr || !(width() > minimumSide) || !(height() > minimumSide)) {
        return none;
    }
    const ScanSessionModel& session = app().session();
    return store_.cells(*scope, session.scanIdentity(), session.version(), QSizeF(size()), app().heuristics());
}

// Laid out afresh if the scan changed since the last paint: a click never acts on the boxes of another
// scan.
std::optional<std::size_t> BlockTreemapCanvas::cellAt(QPointF point)
{
    return BlockTreemapLayout::hitTest(cells(), point);
}

HoverCardContent BlockTreemapCanvas::cardContent(std::size_t index)
{
    // The index refers to the current cells. These stay the same until the store's key changes.
    return boxCard(cells()[index]);
}

QRegion BlockTreemapCanvas::outlineRegion(std::size_t index)
{
    const QRectF outline = BlockTreemapPainting::hoverOutlineRect(cells()[index]);
    // The outline is a frame: only its four edges are painted.
    const QRect outer = outline.toAlignedRect();
    // The outline rect grows the box by 1 px. For a box at (0,0) 100×50, outer spans (-1,-1) to
    // (101,51) and the hole runs from (3,3) to (97,47). This leaves a 4 px frame that covers the 2
    // px stroke paintHoverOutline draws inset by 1.
    return QRegion(outer).subtracted(QRegion(outer.adjusted(4, 4, -4, -4)));
}

std::optional<MapCanvas::CellFolder> BlockTreemapCanvas::folderOf(std::size_t index)
{
    return boxFolder(cells()[index]);
}

void BlockTreemapCanvas::paintEvent(QPaintEvent* event)
{
    const std::vector<BlockTreemapCell>& current = cells();
    // The store's layout count and the number of cells go to ensure with the two drawing passes.
    // Boxes and labels are drawn from the same current vector.
    layers_.ensure(
        *this, store_.layoutCount(), current.size(),
        [&](QPainter& painter) { BlockTreemapPainting::paintCells(painter, current); },
        [&](QPainter& painter) { BlockTreemapPainting::paintLabels(painter, current, palette()); });
    QPainter painter(this);
    // Only the exposed rectangles are copied: a hover repaint touches a frame and a card.
    const qreal ratio = layers_.cells().devicePixelRatio();
    auto blit = [&](const QPixmap& picture) {
        for (const QRect& rect : event->region()) {
            const QRectF source(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio);
            painter.drawPixmap(QRectF(rect), picture, source);
        }
    };
    blit(layers_.cells());
    // The hover outline goes between the two layers, so labels stay on top of it.
    if (const std::optional<std::size_t> index = hoveredIndex()) {
        BlockTreemapPainting::paintHoverOutline(painter, current[*index]);
    }
    blit(layers_.labels());
    // The hover card is painted last, above both layers.
    paintHoverCard(painter);
}

void BlockTreemapCanvas::changeEvent(QEvent* event)
{
    // Label colours and fonts come from the palette and font, so both cached layers are dropped.
    // The hover card is forgotten and rebuilt, and the base class still receives the event.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::FontChange) {
        layers_.invalidate();
        forgetHoverCard();
        update();
    }
    MapCanvas::changeEvent(event);
}

} // namespace bytemere
