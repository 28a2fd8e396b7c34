// Invariants of the treemap on generated boundaries and items: whatever the input, one cell per site in
// site order, cells inside the boundary and together covering it, powers at the floor or above with the
// least of them on it, and no NaN.
#include "core/voronoi/VoronoiTreemap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// A generated boundary with a label for failure messages; convex marks the boundaries that the
// half-plane check in expectInvariants may be applied to.
struct Boundary {
    std::string name;
    Polygon polygon;
    bool convex = true;
};

Boundary randomBoundary(std::mt19937_64& random)
{
    // Side lengths run from 41 to 1600, and each of the four shapes is picked with equal chance.
    std::uniform_real_distribution<double> extent(41, 1600);
    switch (random() % 4) {
    case 0: return {"rectangle", rectanglePolygon(extent(random), extent(random))};
    case 1: {
        // A convex polygon: points on an ellipse at increasing angles.
        const int count = 3 + static_cast<int>(random() % 12);
        const double rx = extent(random) / 2;
        const double ry = extent(random) / 2;
        // Jitter stays below 0.8 of the angle step, so angles strictly increase and stay below 2π.
        // The vertices therefore remain in order around the ellipse, and the polygon stays convex.
        std::uniform_real_distribution<double> jitter(0, 2 * std::numbers::pi / count * 0.8);
        Polygon polygon;
        for (int k = 0; k < count; ++k) {
            const double angle = 2 * std::numbers::pi * k / count + jitter(random);
            polygon.push_back({500 + rx * std::cos(angle), 400 + ry * std::sin(angle)});
        }
        return {"ellipse " + std::to_string(count), polygon};
    }
    case 2: {
        const double w = extent(random);
        const double h = extent(random);
        // Concave: a w x h rectangle with its upper right part, two thirds by two thirds, cut
        // away, so convex is false.
        return {"L", {{0, 0}, {w, 0}, {w, h / 3}, {w / 3, h / 3}, {w / 3, h}, {0, h}}, false};
    }
    default: {
        // A sliver: a long thin parallelogram at a random slope.
        const double length = extent(random);
        // Slopes up to 3 and widths down to 0.05 give thin, steep parallelograms, which are still
        // convex and keep the default flag.
        const double slope = std::uniform_real_distribution<double>(-3, 3)(random);
        const double width = std::uniform_real_distribution<double>(0.05, 3)(random);
        return {"sliver", {{0, 0}, {length, length * slope}, {length, length * slope + width}, {0, width}}};
    }
    }
}

std::vector<VoronoiItem> randomItems(std::mt19937_64& random)
{
    // Between 0 and 43 items, so both an empty map and a single site occur.
    const std::size_t count = random() % 44;
    std::vector<VoronoiItem> items;
    for (std::size_t i = 0; i < count; ++i) {
        double mass = 0;
        // Masses mix zero, powers of two up to 2^999 and the largest double, with exponential
        // draws of mean 1e9 half the time. Sizes therefore differ by hundreds of orders of
        // magnitude, and a plain sum of two masses can overflow.
        switch (random() % 6) {
        case 0: mass = 0; break;
        case 1:
            mass = std::ldexp(1.0, static_cast<int>(random() % 1000)); // up to 2^999
            break;
        case 2: mass = std::numeric_limits<double>::max(); break;
        default: mass = std::exponential_distribution<double>(1e-9)(random);
        }
        // Ids run from -1 to 98 and may repeat, so cells are checked against sites by index, not
        // by id.
        items.push_back({static_cast<std::int64_t>(random() % 100) - 1, mass});
    }
    return items;
}

bool finite(Point point)
{
    return std::isfinite(point.x) && std::isfinite(point.y);
}

// The signed distance of `point` beyond an edge of a counter-clockwise or clockwise convex polygon,
// the largest over all edges: at most about 0 for a point inside.
double outside(const Polygon& convex, Point point)
{
    // Twice the signed shoelace area; its sign gives the winding, positive for counter-clockwise.
    double sum = 0;
    for (std::size_t k = 0; k < convex.size(); ++k) {
        const Point& a = convex[k];
        const Point& b = convex[(k + 1) % convex.size()];
        sum += a.x * b.y - a.y * b.x;
    }
    const double orientation = sum >= 0 ? 1 : -1;
    double worst = -std::numeric_limits<double>::max();
    for (std::size_t k = 0; k < convex.size(); ++k) {
        const Point& a = convex[k];
        const Point& b = convex[(k + 1) % convex.size()];
        const double length = std::hypot(b.x - a.x, b.y - a.y);
        // Repeated vertices give zero-length edges with no direction; they are skipped instead of
        // dividing by zero.
        if (length == 0) {
            continue;
        }
        const double cross = (b.x - a.x) * (point.y - a.y) - (b.y - a.y) * (point.x - a.x);
        // Multiplying by the orientation makes a positive value mean the outer side of the edge
        // for either winding; dividing by the edge length turns it into a distance.
        worst = std::max(worst, -orientation * cross / length);
    }
    return worst;
}

void expectInvariants(const VoronoiTreemap& map, const std::vector<VoronoiCell>& cells, const Boundary& boundary,
    const std::string& context)
{
    // One cell per site, in site order, even for sites that end up with no area.
    ASSERT_EQ(cells.size(), map.sites.size()) << context;
    const double boundaryArea = polygonArea(map.boundary);
    const PolygonBounds bounds = polygonBounds(map.boundary);
    // Tolerances scale with the larger side of the bounding box, so a boundary 1600 wide allows
    // 1.6e-6.
    const double scale = std::max(bounds.maxX - bounds.minX, bounds.maxY - bounds.minY);
    double total = 0;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const VoronoiCell& cell = cells[i];
        EXPECT_EQ(cell.id, map.sites[i].id) << context;
        // A cell is either absent or a real polygon, never one or two stray points.
        EXPECT_TRUE(cell.polygon.empty() || cell.polygon.size() >= 3) << context;
        EXPECT_TRUE(std::isfinite(cell.area)) << context;
        // Exact equality: the stored area must be polygonArea of the stored polygon, not a
        // separately rounded value.
        EXPECT_EQ(cell.area, polygonArea(cell.polygon)) << context;
        EXPECT_TRUE(finite(cell.centroid)) << context;
        for (const Point& vertex : cell.polygon) {
            ASSERT_TRUE(finite(vertex)) << context;
            EXPECT_GE(vertex.x, bounds.minX - 1e-9 * scale) << context;
            EXPECT_LE(vertex.x, bounds.maxX + 1e-9 * scale) << context;
            EXPECT_GE(vertex.y, bounds.minY - 1e-9 * scale) << context;
            EXPECT_LE(vertex.y, bounds.maxY + 1e-9 * scale) << context;
            // Concave and degenerate boundaries skip this check, since outside assumes a convex
            // polygon.
            if (boundary.convex) {
                EXPECT_LE(outside(map.boundary, vertex), 1e-9 * scale) << context;
            }
        }
        total += cell.area;
    }
    if (!cells.empty()) {
        // The cells together cover the boundary, within a relative error of 1e-9 plus an absolute
        // 1e-9 for boundaries of zero area.
        EXPECT_NEAR(total, boundaryArea, boundaryArea * 1e-9 + 1e-9) << context;
    }
}

void expectSitesSound(const VoronoiTreemap& map, const std::string& context)
{
    double least = std::numeric_limits<double>::max();
    for (const VoronoiSite& site : map.sites) {
        ASSERT_TRUE(finite(site.position)) << context;
        ASSERT_TRUE(std::isfinite(site.power)) << context;
        // Powers may not sink below the floor, and with two or more sites the smallest sits
        // exactly on it; a single site only has to be at or above it.
        EXPECT_GE(site.power, VoronoiTreemap::minimumPower) << context;
        least = std::min(least, site.power);
    }
    if (map.sites.size() >= 2) {
        EXPECT_EQ(least, VoronoiTreemap::minimumPower) << context;
    }
}

// Every site with weight has a cell of its own once a step has run: none empties while the map settles.
void expectEverySiteWithWeightHasACell(const VoronoiTreemap& map, const std::string& context)
{
    const std::vector<VoronoiCell> cells = map.cells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        // Sites of zero mass may lose their cell, but any positive mass must keep a nonempty
        // polygon.
        if (map.sites[i].mass > 0) {
            EXPECT_FALSE(cells[i].polygon.empty()) << context << ", site " << i << " of " << cells.size();
        }
    }
}

TEST(VoronoiPropertyTest, GeneratedLayoutsKeepTheirInvariants)
{
    // A fixed seed makes every run generate the same 300 cases, so a failure's round number
    // reproduces it.
    std::mt19937_64 random(20240611);
    for (int round = 0; round < 300; ++round) {
        const Boundary boundary = randomBoundary(random);
        VoronoiTreemap map(randomItems(random), boundary.polygon);
        const std::string context = "round " + std::to_string(round) + ", " + boundary.name + ", "
            + std::to_string(map.sites.size()) + " sites";
        for (const VoronoiSite& site : map.sites) {
            ASSERT_TRUE(finite(site.position)) << context;
            ASSERT_TRUE(std::isfinite(site.power)) << context;
            // Before any step, powers only need to be non-negative; the floor is checked once
            // iterate has run.
            EXPECT_GE(site.power, 0) << context;
        }
        // One site is thrown far outside the boundary now and then.
        if (!map.sites.empty() && random() % 3 == 0) {
            // Far to the left of every generated boundary, whose x never goes below about -300.
            map.sites[random() % map.sites.size()].position = {-5000, 9000};
        }
        expectInvariants(map, map.cells(), boundary, context);
        // Between 1 and 25 steps, each passing iterate a random move fraction from 0 to 1.
        const int steps = 1 + static_cast<int>(random() % 25);
        for (int step = 0; step < steps; ++step) {
            const double move = std::uniform_real_distribution<double>(0, 1)(random);
            const VoronoiIteration result = map.iterate(move);
            EXPECT_TRUE(std::isfinite(result.error)) << context;
            EXPECT_GE(result.error, 0) << context;
            expectInvariants(map, result.cells, boundary, context);
            expectSitesSound(map, context);
            expectEverySiteWithWeightHasACell(map, context + ", step " + std::to_string(step));
        }
        // A final run call must still produce a valid partition after the random steps.
        expectInvariants(map, map.run(5, 0.02), boundary, context);
    }
}

TEST(VoronoiPropertyTest, SitesOnOnePointStillPartitionTheBoundary)
{
    std::mt19937_64 random(7);
    for (int round = 0; round < 50; ++round) {
        const Boundary boundary = randomBoundary(random);
        VoronoiTreemap map(randomItems(random), boundary.polygon);
        if (map.sites.size() < 2) {
            continue;
        }
        const std::string context = "round " + std::to_string(round) + ", " + boundary.name;
        // Pile a few sites onto one point, some with equal powers.
        const Point pile = map.sites[0].position;
        // Every odd-indexed site takes site 0's position and power, so several sites coincide
        // exactly and their cells must still split the whole area.
        for (std::size_t i = 1; i < map.sites.size(); i += 2) {
            map.sites[i].position = pile;
            map.sites[i].power = map.sites[0].power;
        }
        expectInvariants(map, map.cells(), boundary, context);
        for (int step = 0; step < 5; ++step) {
            expectInvariants(map, map.iterate(1.0).cells, boundary, context);
            expectSitesSound(map, context);
        }
    }
}

TEST(VoronoiPropertyTest, DegenerateBoundariesStayFinite)
{
    // The cases are: empty, a single point, two points, three collinear points, one point four
    // times, zero width, and a square whose first vertex repeats at the end. Every case but the
    // last has zero area.
    const std::vector<Polygon> boundaries {
        {}, {{5, 5}}, {{0, 0}, {100, 0}}, {{0, 0}, {50, 50}, {100, 100}}, // collinear
        {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, // one point four times
        rectanglePolygon(0, 300), {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}}, // a repeated vertex
    };
    std::mt19937_64 random(99);
    for (std::size_t b = 0; b < boundaries.size(); ++b) {
        VoronoiTreemap map(randomItems(random), boundaries[b]);
        // Marked non-convex so expectInvariants skips the half-plane test, which needs a proper
        // convex polygon.
        const Boundary boundary {"degenerate " + std::to_string(b), boundaries[b], false};
        for (int step = 0; step < 10; ++step) {
            const VoronoiIteration result = map.iterate(1.0);
            // Only the error's finiteness is checked here, not its sign.
            EXPECT_TRUE(std::isfinite(result.error)) << boundary.name;
            expectInvariants(map, result.cells, boundary, boundary.name);
            expectSitesSound(map, boundary.name);
        }
    }
}

} // namespace
} // namespace bytemere
