// How the block treemap draws its boxes, in the three passes the view stacks: fills and outlines, the
// outline of the box under the pointer, then the labels. Plain functions, so the view caches their
// pictures and benchmarks time them without a window.
#pragma once

#include "app/model/maps/BlockTreemapCell.h"

#include <QBrush>
#include <QRectF>

#include <cstddef>
#include <span>
#include <vector>

class QPainter;
class QPalette;

namespace bytemere::BlockTreemapPainting {

// Labels only on boxes at least this wide and high; the size line only from sizeLineHeight.
inline constexpr double labelMinWidth = 44;
inline constexpr double labelMinHeight = 18;
inline constexpr double sizeLineHeight = 36;

// The gloss over undivided boxes: light at the top left, clear in the middle, dark at the bottom
// right, in each box's own coordinates. Built once for the process.
[[nodiscard]] const QBrush& glossBrush();

// Pass 1: fill, hatch, gloss and outline of every cell, in list order.
void paintCells(QPainter& painter, std::span<const BlockTreemapCell> cells);

// Pass 2: the white outline of the hovered cell.
void paintHoverOutline(QPainter& painter, const BlockTreemapCell& cell);
// The area paintHoverOutline touches.
[[nodiscard]] QRectF hoverOutlineRect(const BlockTreemapCell& cell);

// Where one label goes: the cell it names and the rectangle its text takes. A title names a divided
// top-level box from a tab at its top left corner, over its children.
struct BoxLabel {
    std::size_t cell = 0;
    QRectF rect;
    bool isTitle = false;

    bool operator==(const BoxLabel&) const = default;
};

// The labels of pass 3: the name (and size) of every undivided cell large enough for them, centred on
// it, and the title of every divided top-level box at least labelMinWidth wide. Titles come first; a
// label that would touch a title gives way, so a folder's name and its children's never stack.
[[nodiscard]] std::vector<BoxLabel> placeLabels(std::span<const BlockTreemapCell> cells);

// Pass 3: the labels placeLabels chooses.
void paintLabels(QPainter& painter, std::span<const BlockTreemapCell> cells, const QPalette& palette);

} // namespace bytemere::BlockTreemapPainting
