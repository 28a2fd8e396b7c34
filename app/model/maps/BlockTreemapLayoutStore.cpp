/*
 * Keeps the last block treemap layout and hands it back while the scope id, scan identity, tree
 * version and exact canvas size stay the same. Any change lays the scope out again from the origin
 * with BlockTreemapLayout::layout.
 */
#include "app/model/maps/BlockTreemapLayoutStore.h"

#include "app/model/maps/BlockTreemapLayout.h"

namespace bytemere {

const std::vector<BlockTreemapCell>& BlockTreemapLayoutStore::cells(
    const DirNode& scope, quint64 scanIdentity, qint64 version, QSizeF size, const HeuristicsDatabase& heuristics)
{
    // Exactly the same size: QSizeF's own comparison is fuzzy.
    if (scopeID_ == scope.id() && scanIdentity_ == scanIdentity && version_ == version && size_.width() == size.width()
        && size_.height() == size.height()) {
        return cached_;
    }
    // An empty scopeID_ never equals a scope's id, so the first call always lays out.
    scopeID_ = scope.id();
    scanIdentity_ = scanIdentity;
    version_ = version;
    size_ = size;
    std::vector<BlockTreemapCell> cells;
    cells.reserve(BlockTreemapLayout::reservedCells);
    BlockTreemapLayout::layout(scope, 0, heuristics, cells, QRectF(0, 0, size.width(), size.height()));
    cached_ = std::move(cells);
    ++layoutCount_;
    return cached_;
}

} // namespace bytemere
