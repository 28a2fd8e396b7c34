// Points and polygons of the Voronoi treemap, and the few measures the layout takes of them. Plain
// doubles throughout: the layout's thresholds and the map's signatures depend on IEEE results.
#pragma once

#include <vector>

namespace bytemere {

struct Point {
    double x = 0;
    double y = 0;

    bool operator==(const Point&) const = default;
};

// Closed implicitly (the last vertex connects back to the first); either orientation.
using Polygon = std::vector<Point>;

struct PolygonBounds {
    double minX = 0;
    double minY = 0;
    double maxX = 0;
    double maxY = 0;

    bool operator==(const PolygonBounds&) const = default;
};

// The absolute shoelace area; 0 for fewer than 3 vertices.
[[nodiscard]] double polygonArea(const Polygon& polygon);

// The area centroid. (0, 0) without vertices; the mean of the vertices for one or two vertices and for
// a polygon whose shoelace sum is nearly 0 (collinear vertices).
[[nodiscard]] Point polygonCentroid(const Polygon& polygon);

// An empty polygon gives the inverted box (max, max, -max, -max) of the greatest finite double.
[[nodiscard]] PolygonBounds polygonBounds(const Polygon& polygon);

// The even-odd ray test; false for fewer than 3 vertices. Points on an edge fall either way.
[[nodiscard]] bool polygonContains(const Polygon& polygon, Point point);

// (0, 0), (width, 0), (width, height), (0, height).
[[nodiscard]] Polygon rectanglePolygon(double width, double height);

// Shrinks a polygon uniformly about `centroid` so that its nearest vertex moves by `inset`; a polygon
// of fewer than 3 vertices, or one whose nearest vertex lies within inset + 1 of the centroid, is kept.
[[nodiscard]] Polygon insetPolygon(const Polygon& polygon, Point centroid, double inset);

} // namespace bytemere
