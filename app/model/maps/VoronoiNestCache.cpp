/*
 * Lays out one folder's children inside its parent cell's polygon and keeps the result per folder
 * id, so a later call reuses it while the polygon and item signatures are unchanged; a fresh
 * layout relaxes a new VoronoiTreemap and turns its cells into inset, coloured drawable cells.
 */
#include "app/model/maps/VoronoiNestCache.h"

#include "app/model/common/CategoryPalette.h"
#include "core/voronoi/VoronoiTreemap.h"

#include <utility>

namespace bytemere {

std::vector<VoronoiMapCell> VoronoiNestCache::cells(
    const VoronoiItems::NestSource& source, const Polygon& polygon, int depth, double area)
{
    // Nested cells are laid out one level deep: their own folders are never nested again, so the
    // sources of a nested level need no nodes below it.
    static_assert(maxDepth == 1);
    // Nothing is nested past depth 1, and a cell under 7000 square points shows no nested cells: a
    // cell of 6999 gets none, one of 7000 gets them.
    if (depth > maxDepth || area < minNestArea) {
        return {};
    }
    std::string polySig = VoronoiItems::polygonSignature(polygon);
    std::string itemsSig = VoronoiItems::itemsSignature(source.items);
    // There is one entry per folder id, so a changed polygon or item signature falls through to a
    // fresh layout that overwrites the old entry below.
    if (const auto cached = entries_.find(source.nodeID);
        cached != entries_.end() && cached->second.polySig == polySig && cached->second.itemsSig == itemsSig) {
        return cached->second.cells;
    }

    VoronoiTreemap layout(source.items, polygon);
    // At most 60 steps, and it stops as soon as the area error drops under 0.05.
    for (int step = 0; step < iterations; ++step) {
        if (layout.iterate(1.0).error < tolerance) {
            break;
        }
    }
    std::vector<VoronoiMapCell> result;
    for (const VoronoiCell& cell : layout.cells()) {
        // Cells of two vertices or fewer cannot be drawn, and cells without information have
        // nothing to show.
        if (cell.polygon.size() <= 2) {
            continue;
        }
        const auto info = source.infos.find(cell.id);
        if (info == source.infos.end()) {
            continue;
        }
        // The gathered "other" cell gets the aggregate colour; any other cell gets a colour from
        // its category and folder id.
        const HsbColor fill
            = info->second.isOther ? aggregateColor() : nodeColor(info->second.category, info->second.nodeID);
        // The drawn polygon is shrunk by 2.4 points towards the centroid, and the flag that the
        // top level sets for a cell with nested cells is false, since these are never nested
        // again.
        result.push_back(VoronoiMapCell {cell.polygon, insetPolygon(cell.polygon, cell.centroid, inset), cell.centroid,
            cell.area, info->second, depth, false, fill});
    }
    entries_.insert_or_assign(source.nodeID, Entry {std::move(polySig), std::move(itemsSig), result});
    return result;
}

} // namespace bytemere
