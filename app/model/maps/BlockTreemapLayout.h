// The block treemap's layout: a scope folder and a rectangle to a flat list of boxes, folders nested in
// their parents' boxes, packed by the squarified method. Pure functions of the tree; main thread only,
// like the DirNode tree they read.
#pragma once

#include "app/model/maps/BlockTreemapCell.h"
#include "app/model/session/DirNode.h"
#include "core/taxonomy/HeuristicsDatabase.h"

#include <QPointF>
#include <QRectF>

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

namespace bytemere::BlockTreemapLayout {

// Items whose scaled area is below this many square points are gathered into one box.
inline constexpr double foldArea = 30;
// A folder box is divided again only when its child area is at least this wide and high.
inline constexpr double minimumChildSide = 26;
// The margin between a top-level box and its children.
inline constexpr double topLevelInset = 1.5;
// The cells a layout usually makes, reserved up front.
inline constexpr std::size_t reservedCells = 512;

// Appends the boxes of `node`'s contents laid out in `rect` to `cells`, in pre-order (every folder box
// is followed at once by the boxes of its subdivision), the new top-level boxes at `depth`.
// `heuristics` is only used to look rules up by id. Works with a stack of its own, so any depth of
// nesting costs no call stack.
void layout(const DirNode& node, int depth, const HeuristicsDatabase& heuristics, std::vector<BlockTreemapCell>& cells,
    const QRectF& rect);

// Squarified packing of `areas` (non-negative, largest first) in `rect`: rectangle k for area k. When
// the remaining rectangle's shorter side is 0.5 or less, the remaining areas get empty rectangles.
[[nodiscard]] std::vector<QRectF> squarify(std::span<const double> areas, const QRectF& rect);

// The innermost cell containing `point` (minimum edges inside, maximum edges outside): the last such
// cell in the list.
[[nodiscard]] std::optional<std::size_t> hitTest(std::span<const BlockTreemapCell> cells, QPointF point);

} // namespace bytemere::BlockTreemapLayout
