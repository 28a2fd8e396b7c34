// The power-diagram cell of one site, clipped to the treemap's boundary.
#pragma once

#include "core/voronoi/Polygon.h"

#include <cstdint>

namespace bytemere {

struct VoronoiCell {
    std::int64_t id = 0; // the id of the site the cell belongs to
    Polygon polygon; // at least 3 vertices, or empty when the site has no cell
    double area = 0; // 0 for an empty cell
    Point centroid; // for an empty cell, the site's position

    bool operator==(const VoronoiCell&) const = default;
};

} // namespace bytemere
