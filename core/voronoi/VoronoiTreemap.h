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

    // One relaxation step: the powers take a step toward the ones that give every cell its target area,
    // each site with a cell then moves `moveFactor` of the way to its centroid, and a site without a cell
    // takes enough power to own its own point again. No site with weight leaves a step without a cell:
    // the move is shortened where it would empty one, and a site still without one gets its own point
    // and some room around it. Powers stay at 1e-6 or more, the least of them at 1e-6 (adding one number
    // to all of them changes no cell).
    VoronoiIteration iterate(double moveFactor);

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
