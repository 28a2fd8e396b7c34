// One drawable cell of the Voronoi map, in canvas points (origin top left, y downwards).
#pragma once

#include "app/model/common/HsbColor.h"
#include "app/model/maps/VoronoiMapCellInfo.h"
#include "core/voronoi/Polygon.h"

namespace bytemere {

struct VoronoiMapCell {
    Polygon polygon; // the cell as the geometry computed it; hit tests use it
    Polygon drawPolygon; // what is filled and stroked: the polygon, inset for nested cells
    Point centroid;
    double area = 0;
    VoronoiMapCellInfo info;
    int depth = 0; // 0 for the scope's children, 1 for cells nested inside them
    bool hasNested = false; // nested cells follow this one
    HsbColor fill;

    bool operator==(const VoronoiMapCell&) const = default;
};

} // namespace bytemere
