// The nested layouts of the Voronoi map: inside each large enough top-level cell, its folder's own
// children laid out afresh from the cell's polygon, kept while that polygon (quantised to 4 points per
// vertex) and the children's items (quantised to 4096 bytes) keep their signatures. Values only: a
// relaxation on a pool thread takes the cache with it and brings it back.
#pragma once

#include "app/model/maps/VoronoiItems.h"
#include "app/model/maps/VoronoiMapCell.h"
#include "core/voronoi/Polygon.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace bytemere {

class VoronoiNestCache {
public:
    // One cached nested layout: valid while the parent polygon and the parent's items keep their
    // signatures.
    struct Entry {
        std::string polySig;
        std::string itemsSig;
        std::vector<VoronoiMapCell> cells;

        bool operator==(const Entry&) const = default;
    };

    static constexpr int maxDepth = 1; // deepest nested level
    static constexpr double minNestArea = 7000; // square points a cell needs before it shows nested cells
    static constexpr int iterations = 60; // relaxation steps of a nested layout
    static constexpr double tolerance = 0.05; // a nested layout stops relaxing below this area error
    static constexpr double inset = 2.4; // points by which nested cells are drawn inset

    // The cells of `source`'s items in `polygon`, the cell of its folder at `depth` with `area` square
    // points: from the cache when the polygon and the items kept their signatures, else laid out afresh
    // and kept. None beyond the deepest level or on a cell too small. Nested cells are drawn inset.
    [[nodiscard]] std::vector<VoronoiMapCell> cells(
        const VoronoiItems::NestSource& source, const Polygon& polygon, int depth, double area);

    [[nodiscard]] const std::unordered_map<std::uint32_t, Entry>& entries() const noexcept { return entries_; }
    [[nodiscard]] bool empty() const noexcept { return entries_.empty(); }
    void clear() noexcept { entries_.clear(); }

    bool operator==(const VoronoiNestCache&) const = default;

private:
    std::unordered_map<std::uint32_t, Entry> entries_;
};

} // namespace bytemere
