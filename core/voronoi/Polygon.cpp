#include "core/voronoi/Polygon.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace bytemere {

double polygonArea(const Polygon& polygon)
{
    const std::size_t count = polygon.size();
    if (count < 3) {
        return 0;
    }
    double sum = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const Point& a = polygon[k];
        const Point& b = polygon[(k + 1) % count];
        sum += a.x * b.y - a.y * b.x;
    }
    return std::abs(sum) * 0.5;
}

namespace {

Point meanOf(const Polygon& polygon)
{
    double x = 0;
    double y = 0;
    for (const Point& point : polygon) {
        x += point.x;
        y += point.y;
    }
    const auto count = static_cast<double>(polygon.size());
    return Point {x / count, y / count};
}

} // namespace

Point polygonCentroid(const Polygon& polygon)
{
    const std::size_t count = polygon.size();
    if (count == 0) {
        return Point {};
    }
    if (count < 3) {
        return meanOf(polygon);
    }
    double sum = 0;
    double mx = 0;
    double my = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const Point& a = polygon[k];
        const Point& b = polygon[(k + 1) % count];
        const double cross = a.x * b.y - a.y * b.x;
        sum += cross;
        mx += (a.x + b.x) * cross;
        my += (a.y + b.y) * cross;
    }
    if (std::abs(sum) < 1e-12) {
        return meanOf(polygon);
    }
    return Point {mx / (3 * sum), my / (3 * sum)};
}

PolygonBounds polygonBounds(const Polygon& polygon)
{
    constexpr double greatest = std::numeric_limits<double>::max();
    PolygonBounds bounds {greatest, greatest, -greatest, -greatest};
    for (const Point& point : polygon) {
        if (point.x < bounds.minX) {
            bounds.minX = point.x;
        }
        if (point.y < bounds.minY) {
            bounds.minY = point.y;
        }
        if (point.x >= bounds.maxX) {
            bounds.maxX = point.x;
        }
        if (point.y >= bounds.maxY) {
            bounds.maxY = point.y;
        }
    }
    return bounds;
}

bool polygonContains(const Polygon& polygon, Point point)
{
    const std::size_t count = polygon.size();
    if (count < 3) {
        return false;
    }
    bool inside = false;
    for (std::size_t i = 0, j = count - 1; i < count; j = i++) {
        const Point& a = polygon[i];
        const Point& b = polygon[j];
        if ((point.y < a.y) != (point.y < b.y) && point.x < a.x + (point.y - a.y) * (b.x - a.x) / (b.y - a.y)) {
            inside = !inside;
        }
    }
    return inside;
}

Polygon rectanglePolygon(double width, double height)
{
    return Polygon {{0, 0}, {width, 0}, {width, height}, {0, height}};
}

Polygon insetPolygon(const Polygon& polygon, Point centroid, double inset)
{
    if (polygon.size() < 3) {
        return polygon;
    }
    double nearest = std::numeric_limits<double>::max();
    for (const Point& vertex : polygon) {
        nearest = std::min(nearest, std::hypot(vertex.x - centroid.x, vertex.y - centroid.y));
    }
    if (!(nearest > inset + 1)) {
        return polygon;
    }
    const double scale = (nearest - inset) / nearest;
    Polygon result;
    result.reserve(polygon.size());
    for (const Point& vertex : polygon) {
        result.push_back(
            Point {centroid.x + (vertex.x - centroid.x) * scale, centroid.y + (vertex.y - centroid.y) * scale});
    }
    return result;
}

} // namespace bytemere
