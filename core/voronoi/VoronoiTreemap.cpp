#include "core/voronoi/VoronoiTreemap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace bytemere {

namespace {

constexpr double smallestPositive = std::numeric_limits<double>::denorm_min();
constexpr double greatest = std::numeric_limits<double>::max();
constexpr double emptyArea = 1e-9;
// The geometry multiplies up to four coordinates together (a power distance times a reach); within this
// bound every such product stays finite.
constexpr double coordinateLimit = 1e75;

bool isUsableBoundary(const Polygon& polygon)
{
    return std::all_of(polygon.begin(), polygon.end(), [](const Point& point) {
        return std::abs(point.x) <= coordinateLimit && std::abs(point.y) <= coordinateLimit;
    });
}

double radicalInverse(unsigned long long n, unsigned base)
{
    double result = 0;
    double factor = 1.0 / base;
    while (n > 0) {
        result += static_cast<double>(n % base) * factor;
        n /= base;
        factor /= base;
    }
    return result;
}

double totalMass(const std::vector<VoronoiSite>& sites)
{
    double total = 0;
    for (const VoronoiSite& site : sites) {
        total += site.mass;
    }
    return total <= smallestPositive ? smallestPositive : total;
}

// The area the mass asks for. Dividing last keeps the ordinary case exact to the last bit; an enormous
// mass that would overflow the product divides first instead, and a negative mass asks for nothing.
double targetArea(double area, double mass, double total)
{
    double target = area * mass / total;
    if (!std::isfinite(target)) {
        target = area * (mass / total);
    }
    return target > 0 ? target : 0;
}

enum class Clipped { unchanged, intoOut };

// Keeps the part of `polygon` where 2 (d . x) + g <= 0 (one Sutherland-Hodgman step). Vertices on the
// line count as inside. A polygon wholly inside is left as it is (the step would copy it vertex by
// vertex); otherwise the part inside, possibly nothing, is written to `out`.
Clipped clip(const Polygon& polygon, double dx, double dy, double g, Polygon& out, std::vector<double>& side)
{
    out.clear();
    const std::size_t count = polygon.size();
    if (count < 2) {
        return Clipped::intoOut;
    }
    side.resize(count);
    std::size_t inside = 0;
    for (std::size_t k = 0; k < count; ++k) {
        side[k] = 2 * (dx * polygon[k].x + dy * polygon[k].y) + g;
        inside += side[k] <= 0 ? 1 : 0;
    }
    if (inside == count) {
        return Clipped::unchanged;
    }
    if (inside == 0) {
        return Clipped::intoOut;
    }
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t n = k + 1 == count ? 0 : k + 1;
        const double sk = side[k];
        const double sn = side[n];
        const Point& vk = polygon[k];
        const Point& vn = polygon[n];
        if (sk <= 0) {
            out.push_back(vk);
        }
        if ((sk <= 0) != (sn <= 0)) {
            const double denominator = sk - sn;
            out.push_back(Point {vk.x + (vn.x - vk.x) * sk / denominator, vk.y + (vn.y - vk.y) * sk / denominator});
        }
    }
    return Clipped::intoOut;
}

// The squared distance from `centre` to the farthest vertex of `polygon`.
double squaredReach(const Polygon& polygon, Point centre)
{
    double reach = 0;
    for (const Point& vertex : polygon) {
        const double dx = vertex.x - centre.x;
        const double dy = vertex.y - centre.y;
        reach = std::max(reach, dx * dx + dy * dy);
    }
    return reach;
}

// True when the whole disc of squared radius `reach` (radius `radius`) around `centre` lies so clearly inside the
// half-plane 2 (d . x) + g <= 0 that every vertex in it would test inside despite rounding, so the clip
// can be skipped: it would leave the polygon unchanged. Most sites lie far from a cell and are
// dismissed here with one test instead of one per vertex. The margin, a billionth of the magnitudes
// involved, dwarfs the rounding of the per-vertex test, so skipping never changes a cell.
bool wellInside(double dx, double dy, double g, Point centre, double reach, double radius)
{
    const double atCentre = 2 * (dx * centre.x + dy * centre.y) + g;
    const double lengthSquared = dx * dx + dy * dy;
    const double margin = 1e-9
        * (std::abs(g) + 2 * (std::abs(dx) + std::abs(dy)) * (std::abs(centre.x) + std::abs(centre.y) + radius) + 1);
    const double room = -atCentre - margin;
    // atCentre + 2 |d| sqrt(reach) <= -margin, squared on both sides.
    return room > 0 && 4 * lengthSquared * reach < room * room;
}

// Working polygons of one cell computation, kept across the cells of one list so that clipping
// allocates only while a polygon grows beyond anything seen before.
struct ClipScratch {
    Polygon current;
    Polygon next;
    std::vector<double> side;
};

VoronoiCell cellOf(const VoronoiTreemap& map, std::size_t index, ClipScratch& scratch)
{
    const Polygon& boundary = map.boundary;
    const std::vector<VoronoiSite>& sites = map.sites;
    const VoronoiSite& site = sites[index];
    const VoronoiCell empty {site.id, {}, 0, site.position};
    if (boundary.size() < 3) {
        return empty;
    }
    const Point c = site.position;
    const double p = site.power;
    Polygon& current = scratch.current;
    Polygon& next = scratch.next;
    current.assign(boundary.begin(), boundary.end());
    double reach = squaredReach(current, c);
    double radius = std::sqrt(reach);
    for (std::size_t j = 0; j < sites.size(); ++j) {
        if (j == index) {
            continue;
        }
        const Point f = sites[j].position;
        const double q = sites[j].power;
        // Two sites on one point with one power would both take the whole plane; the earlier one
        // keeps it, so the cells still partition the boundary.
        if (f == c && q == p) {
            if (j < index) {
                return empty;
            }
            continue;
        }
        const double dx = f.x - c.x;
        const double dy = f.y - c.y;
        const double g = q - p + (c.x * c.x + c.y * c.y) - (f.x * f.x + f.y * f.y);
        if (wellInside(dx, dy, g, c, reach, radius)) {
            continue;
        }
        if (clip(current, dx, dy, g, next, scratch.side) == Clipped::unchanged) {
            continue;
        }
        std::swap(current, next);
        if (current.size() < 3) {
            return empty;
        }
        reach = squaredReach(current, c);
        radius = std::sqrt(reach);
    }
    const double area = polygonArea(current);
    const Point centroid = polygonCentroid(current);
    return VoronoiCell {site.id, current, area, centroid};
}

} // namespace

VoronoiTreemap::VoronoiTreemap(const std::vector<VoronoiItem>& items, Polygon boundaryPolygon)
    : boundary(std::move(boundaryPolygon))
{
    if (!isUsableBoundary(boundary)) {
        boundary.clear();
    }
    if (items.empty()) {
        return;
    }
    const PolygonBounds bounds = polygonBounds(boundary);
    const double area = polygonArea(boundary);
    const Point centre = polygonCentroid(boundary);
    double total = 0;
    for (const VoronoiItem& item : items) {
        total += item.mass;
    }
    if (total <= smallestPositive) {
        total = smallestPositive;
    }
    const bool hasInside = boundary.size() >= 3;
    sites.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const unsigned long long n = i + 1;
        Point seed {bounds.minX + (bounds.maxX - bounds.minX) * radicalInverse(n, 2),
            bounds.minY + (bounds.maxY - bounds.minY) * radicalInverse(n, 3)};
        for (int halving = 0; halving < 8; ++halving) {
            if (hasInside && polygonContains(boundary, seed)) {
                break;
            }
            seed = Point {(centre.x + seed.x) / 2, (centre.y + seed.y) / 2};
        }
        if (!polygonContains(boundary, seed)) {
            seed = centre;
        }
        sites.push_back(VoronoiSite {items[i].id, items[i].mass, seed, targetArea(area, items[i].mass, total)});
        separateSite(i);
    }
}

std::vector<VoronoiCell> VoronoiTreemap::cells() const
{
    std::vector<VoronoiCell> result;
    result.reserve(sites.size());
    ClipScratch scratch;
    for (std::size_t i = 0; i < sites.size(); ++i) {
        result.push_back(cellOf(*this, i, scratch));
    }
    return result;
}

VoronoiCell VoronoiTreemap::siteCell(std::size_t index) const
{
    ClipScratch scratch;
    return cellOf(*this, index, scratch);
}

VoronoiIteration VoronoiTreemap::iterate(double moveFactor)
{
    VoronoiIteration result {cells(), 0};
    const double total = totalMass(sites);
    const double area = polygonArea(boundary);
    for (std::size_t i = 0; i < sites.size(); ++i) {
        VoronoiSite& site = sites[i];
        const VoronoiCell& cell = result.cells[i];
        const double target = targetArea(area, site.mass, total);
        const double clamped = std::max(cell.area, emptyArea);
        result.error = std::max(result.error, std::abs(clamped - target) / std::max(target, emptyArea));
        site.power = std::max(std::sqrt(target / clamped) * site.power, minimumPower);
        if (cell.area > emptyArea) {
            site.position = Point {site.position.x + (cell.centroid.x - site.position.x) * moveFactor,
                site.position.y + (cell.centroid.y - site.position.y) * moveFactor};
        }
    }
    capPowers();
    return result;
}

void VoronoiTreemap::capPowers()
{
    for (std::size_t i = 0; i < sites.size(); ++i) {
        double nearest = greatest;
        for (std::size_t j = 0; j < sites.size(); ++j) {
            if (j == i) {
                continue;
            }
            const double dx = sites[i].position.x - sites[j].position.x;
            const double dy = sites[i].position.y - sites[j].position.y;
            nearest = std::min(nearest, dx * dx + dy * dy);
        }
        double& power = sites[i].power;
        if (std::isfinite(nearest)) {
            power = std::min(power, 0.98 * nearest);
        }
        power = std::max(power, minimumPower);
    }
}

std::vector<VoronoiCell> VoronoiTreemap::run(int maxIterations, double tolerance)
{
    for (int step = 0; step < maxIterations; ++step) {
        if (iterate(1.0).error < tolerance) {
            break;
        }
    }
    return cells();
}

void VoronoiTreemap::separateSite(std::size_t index)
{
    if (boundary.size() < 3) {
        return;
    }
    const auto taken = [this, index](Point point) {
        for (std::size_t j = 0; j < index; ++j) {
            if (sites[j].position == point) {
                return true;
            }
        }
        return false;
    };
    const Point anchor = sites[index].position;
    if (!taken(anchor)) {
        return;
    }
    // Points on the way from the site toward each vertex in turn, first halfway, then a quarter, then
    // three quarters and so on: inside whenever the boundary is convex or at least visible from there.
    const std::size_t vertexCount = boundary.size();
    for (unsigned round = 1; round <= 8; ++round) {
        const double fraction = radicalInverse(round, 2);
        for (std::size_t k = 0; k < vertexCount; ++k) {
            const Point& vertex = boundary[(index + k) % vertexCount];
            const Point candidate {
                anchor.x + (vertex.x - anchor.x) * fraction, anchor.y + (vertex.y - anchor.y) * fraction};
            if (polygonContains(boundary, candidate) && !taken(candidate)) {
                sites[index].position = candidate;
                return;
            }
        }
    }
    // No free point inside was found: a step too small to show, still enough to tell the sites apart.
    const PolygonBounds bounds = polygonBounds(boundary);
    const double step
        = std::max({bounds.maxX - bounds.minX, bounds.maxY - bounds.minY, std::abs(anchor.x), std::abs(anchor.y), 1.0})
        * 1e-9;
    // Each earlier site can block at most one step along the ray, so index + 1 steps always find a free
    // point unless rounding makes the steps meet; then the site shares its point, and the earlier site keeps
    // the cell.
    Point candidate = anchor;
    for (std::size_t k = 1; k <= index + 1 && taken(candidate); ++k) {
        const double angle = static_cast<double>(index) * 2.399963;
        candidate = Point {anchor.x + step * static_cast<double>(k) * std::cos(angle),
            anchor.y + step * static_cast<double>(k) * std::sin(angle)};
    }
    sites[index].position = candidate;
}

} // namespace bytemere
