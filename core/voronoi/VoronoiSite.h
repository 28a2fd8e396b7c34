// One item of a Voronoi treemap level: where its site stands and how strongly it pulls.
#pragma once

#include "core/voronoi/Polygon.h"

#include <cstdint>

namespace bytemere {

struct VoronoiSite {
    std::int64_t id = 0; // the item the site stands for; the map gives -1 to the cell of the remaining folders
    double mass = 0; // the item's weight
    Point position;
    double power = 0; // additive weight in the power diagram; a larger power gives a larger cell

    bool operator==(const VoronoiSite&) const = default;
};

// What the caller hands over for one site: the item's id and its weight.
struct VoronoiItem {
    std::int64_t id = 0;
    double mass = 0;

    bool operator==(const VoronoiItem&) const = default;
};

} // namespace bytemere
