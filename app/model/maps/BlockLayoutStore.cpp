/*
 * Keeps one layout of a scope's cells, keyed by the scope's id, the scan identity, the tree
 * version and the exact canvas size, and runs BlockLayout::layout again only when one of these
 * differs.
 */
#include "app/model/maps/BlockLayoutStore.h"

#include "app/model/maps/BlockLayout.h"

namespace bytemere {

const std::vector<BlockCell>& BlockLayoutStore::cells(const DirNode& scope, quint64 scanIdentity, qint64 version,
    QSizeF size, const HeuristicsDatabase& heuristics)
{
    // Exactly the same size: QSizeF's own comparison is fuzzy.
    if (scopeID_ == scope.id() && scanIdentity_ == scanIdentity && version_ == version
        && size_.width() == size.width() && size_.height() == size.height()) {
        return cached_;
    }
    scopeID_ = scope.id();
    scanIdentity_ = scanIdentity;
    version_ = version;
    size_ = size;
    std::vector<BlockCell> cells;
    cells.reserve(BlockLayout::reservedCells);
    BlockLayout::layout(scope, 0, heuristics, cells, QRectF(0, 0, size.width(), size.height()));
    cached_ = std::move(cells);
    // Counts only real layouts, never cache hits.
    ++layoutCount_;
    return cached_;
}

} // namespace bytemere
