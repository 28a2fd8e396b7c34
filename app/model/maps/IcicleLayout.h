// The icicle chart as a flat list of bars: the scope folder's children form the top row, each as wide
// as its share of the bytes, and each folder's children hang below it in the next row, within its width.
// Pure functions of the tree, run on the main thread while the chart draws.
#pragma once

#include "app/model/maps/IcicleCell.h"
#include "app/model/session/DirNode.h"
#include "core/taxonomy/HeuristicsDatabase.h"

#include <QSizeF>

#include <cstdint>
#include <optional>
#include <vector>

namespace bytemere {

namespace icicle {

inline constexpr double rowPitch = 45; // rows are this far apart
inline constexpr double barHeight = 44; // leaving a 1-point gap between rows
inline constexpr double minBarWidth = 2.5; // narrower folders are gathered into one "…N more" bar
inline constexpr double minAggregateWidth = 1;
inline constexpr double minDescendWidth = 10; // narrower bars get nothing below them
inline constexpr double minCanvas = 40; // a canvas this small or smaller in either direction shows nothing
inline constexpr std::size_t reservedCells = 256;

} // namespace icicle

// The bars for a canvas of width × height points, in pre-order: each folder's bar, then everything
// below it, then its next sibling; a folder's "…N more" and "loose files" bars come after all its folder
// bars and their subtrees. As many rows as fit into the height (at least one).
[[nodiscard]] std::vector<IcicleCell> layoutIcicle(
    const DirNode& scope, const HeuristicsDatabase& heuristics, double width, double height);

// Appends the bars of `node`'s contents at row `depth`, in the span from `x` of the given width, and of
// everything below them down to the row before `maxDepth`. Walks with a stack of its own, so a deep
// chain of folders on a tall canvas cannot exhaust the call stack.
void layoutIcicleLevel(const DirNode& node, int depth, int maxDepth, const HeuristicsDatabase& heuristics,
    std::vector<IcicleCell>& cells, double x, double width);

// The bar under the point: rows and the bars of one row do not overlap, so at most one holds it
// (left and top edges inside, right and bottom edges outside).
[[nodiscard]] const IcicleCell* icicleCellAt(const std::vector<IcicleCell>& cells, double x, double y);

// The chart's layout cache: valid for one folder of one scan at one tree version and one size.
struct IcicleLayoutStore {
    std::optional<std::uint32_t> scopeID;
    std::int64_t version = -1;
    QSizeF size {0, 0};
    // Folder ids and versions restart with every scan.
    std::uint64_t scanIdentity = 0;
    std::vector<IcicleCell> cached;
    // Raised by every new layout, so that pictures and cards of the old bars are drawn again.
    std::uint64_t layoutCount = 0;
};

// The bars to draw: the cached ones while the scope folder, tree version, scan and size are those they
// were laid out for, else a new layout, stored. Without a scope folder, or on a canvas of 40 points or
// less in either direction, none, and the store is left as it was.
[[nodiscard]] const std::vector<IcicleCell>& icicleCells(IcicleLayoutStore& store, const DirNode* scope,
    const HeuristicsDatabase& heuristics, QSizeF size, std::int64_t treeVersion, std::uint64_t scanIdentity);

} // namespace bytemere
