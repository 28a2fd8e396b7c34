// The block treemap's layout cache: the cells of one scope folder at one tree version and canvas size,
// laid out again only when one of those, or the scan, changes.
#pragma once

#include "app/model/maps/BlockTreemapCell.h"
#include "app/model/session/DirNode.h"
#include "core/taxonomy/HeuristicsDatabase.h"

#include <QSizeF>
#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <vector>

namespace bytemere {

// Lives on the main thread with its view. Folder ids and tree versions restart with every scan, so
// the scan's identity is part of the key: a new scan never shows, or lets a click act on, the boxes
// of the scan before.
class BlockTreemapLayoutStore {
public:
    // The cells for `scope` (laid out in (0, 0, size)) at this scan and tree version: the cached ones
    // when the scan, the scope's id, the version and the size all match exactly, else a new layout,
    // which replaces the cache.
    const std::vector<BlockTreemapCell>& cells(
        const DirNode& scope, quint64 scanIdentity, qint64 version, QSizeF size, const HeuristicsDatabase& heuristics);

    [[nodiscard]] const std::vector<BlockTreemapCell>& cached() const noexcept { return cached_; }
    [[nodiscard]] std::optional<std::uint32_t> scopeID() const noexcept { return scopeID_; }
    [[nodiscard]] quint64 scanIdentity() const noexcept { return scanIdentity_; }
    // How many layouts the store has run.
    [[nodiscard]] std::uint64_t layoutCount() const noexcept { return layoutCount_; }

private:
    std::optional<std::uint32_t> scopeID_;
    quint64 scanIdentity_ = 0;
    qint64 version_ = -1;
    QSizeF size_ {0, 0};
    std::vector<BlockTreemapCell> cached_;
    std::uint64_t layoutCount_ = 0;
};

} // namespace bytemere
