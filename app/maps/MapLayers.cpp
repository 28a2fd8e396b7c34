/*
 * Keeps two cached pixmaps, the cells over the map background and a transparent labels layer. It
 * redraws both from the caller's paint functions only when the key of layout number, cell count,
 * widget size, pixel ratio and palette differs from the last drawing.
 */
#include "app/maps/MapLayers.h"

#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace bytemere {

void MapLayers::ensure(const QWidget& canvas, std::uint64_t layout, std::size_t cellCount, const Paint& paintCells,
    const Paint& paintLabels)
{
    const qreal ratio = canvas.devicePixelRatioF();
    const Key key {layout, cellCount, canvas.size(), ratio, canvas.palette().cacheKey()};
    // A matching key leaves both pixmaps as they are, so a repaint that only moves the hover draws
    // no cells.
    if (key_ == key) {
        return;
    }
    key_ = key;
    // Device pixels: a 400×300 widget at ratio 2 gets 800×600. Setting the ratio lets the paint
    // functions keep working in widget coordinates.
    const QSize pixels = (QSizeF(canvas.size()) * ratio).toSize();

    cells_ = QPixmap(pixels);
    cells_.setDevicePixelRatio(ratio);
    cells_.fill(canvas.palette().color(QPalette::Window));
    {
        QPainter painter(&cells_);
        QColor background = canvas.palette().color(QPalette::Base);
        // Window, then Base at 0.4 over it: the same colour that mapCanvasBackground computes.
        background.setAlphaF(0.4F);
        painter.fillRect(canvas.rect(), background);
        paintCells(painter);
    }
    labels_ = QPixmap(pixels);
    labels_.setDevicePixelRatio(ratio);
    // Transparent, so the labels can be laid over the hover outline.
    labels_.fill(Qt::transparent);
    {
        QPainter painter(&labels_);
        paintLabels(painter);
    }
}

} // namespace bytemere
