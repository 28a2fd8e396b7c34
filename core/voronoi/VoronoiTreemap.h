// One level of a weighted Voronoi treemap: sites seeded inside a boundary polygon, their power-diagram
// cells clipped to it, and the relaxation that moves the cell areas toward the areas the masses ask for.
// A plain value: nothing is cached, every cell list is computed afresh from the current sites.
#pragma once

#include "core/voronoi/Polygon.h"
#include "core/voronoi/VoronoiCell.h"
#include "core/voronoi/VoronoiSite.h"

#include <cstddef>
#include <vector>

namespace bytemere {

struct VoronoiIteration {
    std::vector<VoronoiCell> cells; // the cells of the sites as they stood before the step
    double error = 0; // the largest relative area error of those cells
};

struct VoronoiTreemap {
    static constexpr double minimumPower = 1e-6;

    Polygon boundary;
    std::vector<VoronoiSite> sites; // in item order; index i of every cell list is site i

    VoronoiTreemap() = default;

    // Seeds one site per item, in item order, at a low-discrepancy point of the boundary's box pulled
    // inside the boundary; a seed's place depends only on its position in the list. Its power is its
    // share of the boundary's area. A boundary with a coordinate that is not finite or lies beyond
    // ±1e75, where the geometry's products would overflow, is dropped: the map has an empty boundary,
    // and every cell is empty.
    VoronoiTreemap(const std::vector<VoronoiItem>& items, Polygon boundary);

    // One cell per site, in site order, empty cells included.
    [[nodiscard]] std::vector<VoronoiCell> cells() const;

    // The cell of the site at `index` (which must be within `sites`), clipped against every other site.
    [[nodiscard]] VoronoiCell siteCell(std::size_t index) const;

    // One relaxation step: each power is scaled toward its target area and each site with a cell moves
    // `moveFactor` of the way to its centroid; then the powers are capped.
    VoronoiIteration iterate(double moveFactor);

    // Keeps every power between 1e-6 and 0.98 times the squared distance to the nearest other site, so
    // that no site's cell swallows a neighbour's site.
    void capPowers();

    // Steps with move factor 1 until a step's error is below `tolerance` or `maxIterations` steps have
    // run, and answers the cells of the resulting sites.
    std::vector<VoronoiCell> run(int maxIterations, double tolerance);

    // Moves the site at `index` off any earlier site standing on the same point, to a nearby point
    // inside the boundary chosen by its index alone. Two sites on one point would share one cell and
    // never part. Does nothing for a boundary of fewer than 3 vertices, which has no cells anyway.
    void separateSite(std::size_t index);

    bool operator==(const VoronoiTreemap&) const = default;
};

} // namespace bytemere
