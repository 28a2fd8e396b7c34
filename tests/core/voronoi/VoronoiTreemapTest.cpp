#include "core/voronoi/VoronoiTreemap.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

std::vector<VoronoiItem> itemsOf(const std::vector<double>& masses)
{
    std::vector<VoronoiItem> items;
    for (std::size_t i = 0; i < masses.size(); ++i) {
        items.push_back(VoronoiItem {static_cast<std::int64_t>(i + 1) * 10, masses[i]});
    }
    return items;
}

VoronoiSite siteAt(std::int64_t id, Point position, double power, double mass = 1)
{
    return VoronoiSite {id, mass, position, power};
}

bool containsVertex(const Polygon& polygon, Point vertex)
{
    return std::find(polygon.begin(), polygon.end(), vertex) != polygon.end();
}

TEST(VoronoiTreemapTest, NoItemsGiveNoSitesAndNoCells)
{
    VoronoiTreemap map({}, rectanglePolygon(100, 100));
    EXPECT_TRUE(map.sites.empty());
    EXPECT_EQ(map.boundary, rectanglePolygon(100, 100));
    EXPECT_TRUE(map.cells().empty());
    const VoronoiIteration step = map.iterate(1.0);
    EXPECT_TRUE(step.cells.empty());
    EXPECT_EQ(step.error, 0);
    EXPECT_TRUE(map.run(10, 0.01).empty());
}

TEST(VoronoiTreemapTest, ASingleItemTakesTheWholeRectangle)
{
    const double w = 300;
    const double h = 200;
    VoronoiTreemap map({{7, 42}}, rectanglePolygon(w, h));
    ASSERT_EQ(map.sites.size(), 1U);
    EXPECT_EQ(map.sites[0].id, 7);
    EXPECT_EQ(map.sites[0].mass, 42);
    EXPECT_DOUBLE_EQ(map.sites[0].position.x, w / 2);
    EXPECT_DOUBLE_EQ(map.sites[0].position.y, h / 3);
    EXPECT_EQ(map.sites[0].power, w * h);

    const VoronoiCell cell = map.siteCell(0);
    EXPECT_EQ(cell.id, 7);
    EXPECT_EQ(cell.polygon, rectanglePolygon(w, h));
    EXPECT_EQ(cell.area, w * h);
    EXPECT_EQ(cell.centroid, (Point {w / 2, h / 2}));

    const VoronoiIteration step = map.iterate(1.0);
    EXPECT_EQ(step.error, 0);
    ASSERT_EQ(step.cells.size(), 1U);
    EXPECT_EQ(step.cells[0], cell);
    EXPECT_EQ(map.sites[0].power, w * h);
    EXPECT_EQ(map.sites[0].position, (Point {w / 2, h / 2}));
}

TEST(VoronoiTreemapTest, SeedsDependOnlyOnTheirPlaceInTheList)
{
    const double w = 800;
    const double h = 450;
    const std::vector<Point> expected {
        {0.5 * w, h / 3}, {0.25 * w, 2 * h / 3}, {0.75 * w, h / 9}, {0.125 * w, 4 * h / 9}};
    const std::vector<std::vector<VoronoiItem>> lists {
        {{1, 1}, {2, 1}, {3, 1}, {4, 1}},
        {{-1, 1e12}, {99, 3}, {5, 0.5}, {0, 7}},
    };
    for (const auto& items : lists) {
        VoronoiTreemap map(items, rectanglePolygon(w, h));
        ASSERT_EQ(map.sites.size(), 4U);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(map.sites[i].id, items[i].id);
            EXPECT_EQ(map.sites[i].mass, items[i].mass);
            EXPECT_DOUBLE_EQ(map.sites[i].position.x, expected[i].x);
            EXPECT_DOUBLE_EQ(map.sites[i].position.y, expected[i].y);
        }
    }
}

TEST(VoronoiTreemapTest, PowersAreShareOfTheBoundaryArea)
{
    VoronoiTreemap map(itemsOf({1, 3}), rectanglePolygon(100, 40));
    EXPECT_EQ(map.sites[0].power, 1000);
    EXPECT_EQ(map.sites[1].power, 3000);

    // With no mass at all every share is 0.
    VoronoiTreemap weightless(itemsOf({0, 0}), rectanglePolygon(100, 40));
    EXPECT_EQ(weightless.sites[0].power, 0);
    EXPECT_EQ(weightless.sites[1].power, 0);
}

TEST(VoronoiTreemapTest, ASeedOutsideMovesHalfwayTowardTheCentroidUntilInside)
{
    // The fifth seed, (62.5, 77.7), falls into the missing quarter of the L.
    const Polygon l {{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}};
    VoronoiTreemap map(itemsOf({1, 1, 1, 1, 1}), l);
    const Point centre = polygonCentroid(l);
    Point seed {62.5, 100 * (7.0 / 9)};
    ASSERT_FALSE(polygonContains(l, seed));
    int halvings = 0;
    while (!polygonContains(l, seed)) {
        seed = Point {(centre.x + seed.x) / 2, (centre.y + seed.y) / 2};
        ++halvings;
    }
    EXPECT_EQ(halvings, 2);
    EXPECT_EQ(map.sites[4].position, seed);
}

TEST(VoronoiTreemapTest, ASeedStillOutsideAfterEightHalvingsLandsOnTheCentroid)
{
    // The centroid of a U lies in its hollow, so candidates drawn toward it stay outside.
    const Polygon u {{0, 0}, {100, 0}, {100, 100}, {90, 100}, {90, 10}, {10, 10}, {10, 100}, {0, 100}};
    const Point centre = polygonCentroid(u);
    ASSERT_FALSE(polygonContains(u, centre));
    VoronoiTreemap map(itemsOf({1}), u);
    EXPECT_EQ(map.sites[0].position, centre);

    // A second seed bound for the same point is moved off it, to a point inside.
    VoronoiTreemap two(itemsOf({1, 1}), u);
    EXPECT_EQ(two.sites[0].position, centre);
    EXPECT_NE(two.sites[1].position, centre);
    EXPECT_TRUE(polygonContains(u, two.sites[1].position));
}

TEST(VoronoiTreemapTest, DegenerateBoundariesHaveOnlyEmptyCells)
{
    for (const Polygon& boundary : {Polygon {}, Polygon {{3, 4}}, Polygon {{0, 0}, {10, 10}}}) {
        VoronoiTreemap map(itemsOf({1, 2, 3}), boundary);
        const Point centre = polygonCentroid(boundary);
        for (const VoronoiSite& site : map.sites) {
            EXPECT_EQ(site.position, centre);
            EXPECT_EQ(site.power, 0);
        }
        const VoronoiIteration step = map.iterate(1.0);
        EXPECT_EQ(step.error, 1);
        ASSERT_EQ(step.cells.size(), 3U);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(step.cells[i], (VoronoiCell {map.sites[i].id, {}, 0, map.sites[i].position}));
            EXPECT_EQ(map.sites[i].power, VoronoiTreemap::minimumPower);
        }
    }
}

// Coordinates that are not finite, or so large that the geometry's products overflow, give a map without
// a boundary: every cell empty, every number finite, and no step that never ends.
TEST(VoronoiTreemapTest, OverflowingBoundariesAreDroppedAndSeparationEnds)
{
    const double nan = std::nan("");
    const double inf = INFINITY;
    for (const Polygon& boundary : {
             Polygon {{0, 0}, {1e154, 0}, {1e154, 1e154}, {0, 1e154}},
             Polygon {{-1e308, -1e308}, {1e308, -1e308}, {1e308, 1e308}, {-1e308, 1e308}},
             Polygon {{0, 0}, {inf, 0}, {0, 10}},
             Polygon {{0, 0}, {10, nan}, {0, 10}},
         }) {
        VoronoiTreemap map(itemsOf(std::vector<double>(12, 1.0)), boundary);
        EXPECT_TRUE(map.boundary.empty());
        const std::vector<VoronoiCell> cells = map.run(3, 0.01);
        ASSERT_EQ(cells.size(), 12U);
        for (const VoronoiCell& cell : cells) {
            EXPECT_TRUE(cell.polygon.empty());
            EXPECT_TRUE(std::isfinite(cell.centroid.x) && std::isfinite(cell.centroid.y));
        }
    }

    // Separating sites that stand on a corner of a boundary whose extent overflows: each step away from
    // the corner is infinite, so every candidate is that corner again.
    VoronoiTreemap map;
    map.boundary = Polygon {{-1e308, -1e308}, {1e308, -1e308}, {1e308, 1e308}, {-1e308, 1e308}};
    for (std::int64_t i = 0; i < 12; ++i) {
        map.sites.push_back(siteAt(i, Point {1e308, 1e308}, 1));
        map.separateSite(static_cast<std::size_t>(i));
    }
    EXPECT_EQ(map.sites.size(), 12U);
}

TEST(VoronoiTreemapTest, EqualPowersSplitAlongTheBisectorAndShareItsVertices)
{
    VoronoiTreemap map;
    map.boundary = Polygon {{0, 0}, {50, 0}, {100, 0}, {100, 100}, {50, 100}, {0, 100}};
    map.sites = {siteAt(1, {25, 40}, 9), siteAt(2, {75, 40}, 9)};
    const std::vector<VoronoiCell> cells = map.cells();
    ASSERT_EQ(cells.size(), 2U);
    for (const VoronoiCell& cell : cells) {
        EXPECT_EQ(cell.area, 5000);
        EXPECT_TRUE(containsVertex(cell.polygon, {50, 0}));
        EXPECT_TRUE(containsVertex(cell.polygon, {50, 100}));
    }
    EXPECT_EQ(cells[0].centroid, (Point {25, 50}));
    EXPECT_EQ(cells[1].centroid, (Point {75, 50}));

    // A larger power pushes the boundary toward the other site: |x - c|^2 - p = |x - f|^2 - q.
    map.sites[0].power = 9 + 1000;
    const std::vector<VoronoiCell> pushed = map.cells();
    EXPECT_NEAR(pushed[0].area, 60 * 100, 1e-9);
    EXPECT_NEAR(pushed[1].area, 40 * 100, 1e-9);
}

TEST(VoronoiTreemapTest, ClippedCellsKeepAReproducibleVertexOrder)
{
    VoronoiTreemap map(itemsOf({5, 3, 2, 1}), rectanglePolygon(400, 300));
    map.run(20, 0.0);
    const std::vector<VoronoiCell> first = map.cells();
    EXPECT_EQ(map.cells(), first);
    VoronoiTreemap copy = map;
    EXPECT_EQ(copy.cells(), first);
}

TEST(VoronoiTreemapTest, SitesOnOnePointWithOnePowerGiveTheCellToTheEarlierSite)
{
    VoronoiTreemap map;
    map.boundary = rectanglePolygon(100, 100);
    map.sites = {siteAt(1, {30, 30}, 5), siteAt(2, {30, 30}, 5), siteAt(3, {80, 80}, 5)};
    const std::vector<VoronoiCell> cells = map.cells();
    EXPECT_GT(cells[0].area, 0);
    EXPECT_EQ(cells[1], (VoronoiCell {2, {}, 0, {30, 30}}));
    EXPECT_NEAR(cells[0].area + cells[2].area, 10000, 1e-9);

    // On one point, the larger power takes what the pair holds.
    map.sites[1].power = 6;
    const std::vector<VoronoiCell> stronger = map.cells();
    EXPECT_TRUE(stronger[0].polygon.empty());
    EXPECT_GT(stronger[1].area, 0);
    EXPECT_NEAR(stronger[1].area + stronger[2].area, 10000, 1e-9);
}

TEST(VoronoiTreemapTest, ASiteWithoutACellKeepsItsPlaceAndClaimsItBack)
{
    VoronoiTreemap map;
    map.boundary = rectanglePolygon(100, 100);
    // The second site's power is so large that the first site has no cell.
    map.sites = {siteAt(1, {20, 50}, 1, 1), siteAt(2, {60, 50}, 1e6, 3)};
    const VoronoiIteration step = map.iterate(1.0);
    ASSERT_TRUE(step.cells[0].polygon.empty());
    EXPECT_EQ(step.cells[0].centroid, (Point {20, 50}));
    EXPECT_EQ(step.cells[1].area, 10000);
    // Target 2500 against the clamped area 1e-9.
    EXPECT_DOUBLE_EQ(step.error, (2500 - 1e-9) / 2500);
    EXPECT_EQ(map.sites[0].position, (Point {20, 50}));
    EXPECT_EQ(map.sites[1].position, (Point {50, 50}));
    // The site without a cell now owns its own point and a good part of the boundary, and the least
    // power stands at the floor.
    const std::vector<VoronoiCell> after = map.cells();
    EXPECT_TRUE(polygonContains(after[0].polygon, Point {20, 50}));
    EXPECT_GT(after[0].area, 1000);
    EXPECT_EQ(std::min(map.sites[0].power, map.sites[1].power), VoronoiTreemap::minimumPower);
}

TEST(VoronoiTreemapTest, PowersKeepTheirLeastAtTheFloor)
{
    VoronoiTreemap map(itemsOf({40, 20, 10, 5, 1}), rectanglePolygon(500, 300));
    for (int step = 0; step < 10; ++step) {
        map.iterate(1.0);
        double least = map.sites[0].power;
        for (const VoronoiSite& site : map.sites) {
            EXPECT_GE(site.power, VoronoiTreemap::minimumPower);
            least = std::min(least, site.power);
        }
        EXPECT_EQ(least, VoronoiTreemap::minimumPower);
    }
}

// Folder sizes as a system folder has them, where a 4 KiB folder sits beside hundreds of megabytes, and
// as a home folder has them: once the steps the map allows have run, every cell's area lies within a
// fifth of its share of the boundary, at the top level and nested in an irregular cell.
TEST(VoronoiTreemapTest, SettledAreasComeWithinAFifthOfTheirShares)
{
    std::vector<double> system;
    for (int i = 0; i < 43; ++i) {
        // 381 MiB falling to 4 KiB, evenly in the logarithm.
        system.push_back(std::round(4096 * std::pow(381.0 * 1024 * 1024 / 4096, 1 - i / 42.0)));
    }
    std::vector<double> home;
    for (int i = 0; i < 43; ++i) {
        home.push_back(std::round(4e10 / std::pow(1.0 + i, 1.3)));
    }
    std::vector<double> nested;
    for (int i = 0; i < 17; ++i) {
        nested.push_back(std::round(4096 * std::pow(1e4, 1 - i / 16.0)));
    }
    const Polygon hexagon {{300, 100}, {520, 140}, {600, 330}, {470, 520}, {260, 480}, {180, 260}};
    struct Case {
        const char* name;
        std::vector<double> masses;
        Polygon boundary;
        int steps;
        double tolerance;
    };
    for (const Case& layout : {
             Case {"system folder", system, rectanglePolygon(1200, 800), 160, 0.02},
             Case {"home folder", home, rectanglePolygon(1200, 800), 160, 0.02},
             Case {"nested", nested, hexagon, 60, 0.05},
         }) {
        const std::vector<VoronoiItem> items = itemsOf(layout.masses);
        VoronoiTreemap map(items, layout.boundary);
        const std::vector<VoronoiCell> cells = map.run(layout.steps, layout.tolerance);
        double total = 0;
        for (const double mass : layout.masses) {
            total += mass;
        }
        const double area = polygonArea(layout.boundary);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const double target = area * layout.masses[i] / total;
            EXPECT_NEAR(cells[i].area / target, 1.0, 0.2) << layout.name << ", cell " << i;
        }
    }
}

// Two hundred folders from 4 KiB to 400 MB: the seeds' powers leave most cells empty at first, and the
// first step gives each site a cell, which no later step takes away while the areas reach their shares.
TEST(VoronoiTreemapTest, NoCellEmptiesWhileTwoHundredSitesSettle)
{
    std::mt19937_64 random(43);
    std::uniform_real_distribution<double> unit(0, 1);
    std::vector<double> masses;
    for (int i = 0; i < 200; ++i) {
        masses.push_back(std::round(4096 * std::pow(1e5, unit(random))));
    }
    VoronoiTreemap map(itemsOf(masses), rectanglePolygon(1200, 800));
    for (int step = 1; step <= 50; ++step) {
        map.iterate(1.0);
        const std::vector<VoronoiCell> cells = map.cells();
        const auto empty
            = std::count_if(cells.begin(), cells.end(), [](const VoronoiCell& cell) { return cell.polygon.empty(); });
        ASSERT_EQ(empty, 0) << "after step " << step;
    }
    double total = 0;
    for (const double mass : masses) {
        total += mass;
    }
    const std::vector<VoronoiCell> cells = map.cells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_NEAR(cells[i].area / (960000 * masses[i] / total), 1.0, 0.05) << "cell " << i;
    }
}

TEST(VoronoiTreemapTest, IterateAnswersTheCellsOfTheSitesBeforeTheStep)
{
    VoronoiTreemap map(itemsOf({4, 2, 1}), rectanglePolygon(300, 200));
    const std::vector<VoronoiCell> before = map.cells();
    const VoronoiTreemap unchanged = map;
    const VoronoiIteration step = map.iterate(0.5);
    EXPECT_EQ(step.cells, before);
    // The sites moved half the way to the centroids of their cells under the new powers.
    VoronoiTreemap repowered = unchanged;
    for (std::size_t i = 0; i < before.size(); ++i) {
        repowered.sites[i].power = map.sites[i].power;
    }
    const std::vector<VoronoiCell> balanced = repowered.cells();
    double worst = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const double target = 60000.0 * map.sites[i].mass / 7;
        worst = std::max(worst, std::abs(std::max(before[i].area, 1e-9) - target) / target);
        EXPECT_NEAR(map.sites[i].position.x,
            unchanged.sites[i].position.x + (balanced[i].centroid.x - unchanged.sites[i].position.x) * 0.5, 1e-9);
        EXPECT_NEAR(map.sites[i].position.y,
            unchanged.sites[i].position.y + (balanced[i].centroid.y - unchanged.sites[i].position.y) * 0.5, 1e-9);
    }
    EXPECT_DOUBLE_EQ(step.error, worst);
}

TEST(VoronoiTreemapTest, RunStepsUntilTheToleranceOrTheLimit)
{
    const std::vector<VoronoiItem> items = itemsOf({8, 5, 3, 2, 1, 1});
    VoronoiTreemap map(items, rectanglePolygon(600, 400));
    EXPECT_EQ(map.run(0, 0.01), map.cells());
    EXPECT_EQ(map, VoronoiTreemap(items, rectanglePolygon(600, 400)));

    // The same as stepping by hand.
    VoronoiTreemap byHand = map;
    int steps = 0;
    while (steps < 300 && byHand.iterate(1.0).error >= 0.01) {
        ++steps;
    }
    const std::vector<VoronoiCell> cells = map.run(300, 0.01);
    EXPECT_EQ(map, byHand);
    EXPECT_EQ(cells, byHand.cells());
    EXPECT_LT(steps, 300);

    // The areas come close to the masses' shares.
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const double target = 240000.0 * items[i].mass / 20;
        EXPECT_NEAR(cells[i].area / target, 1.0, 0.05) << "cell " << i;
    }
}

TEST(VoronoiTreemapTest, SeedsInAThinPolygonAllStandApartAndEachGetsACell)
{
    // A sliver half a point wide, running diagonally: hardly any seed candidate falls inside it.
    const Polygon thin {{0, 0}, {1000, 1000}, {1000, 1000.5}, {0, 0.5}};
    VoronoiTreemap map(itemsOf({5, 4, 3, 3, 2, 2, 1, 1, 1, 1}), thin);
    std::set<std::pair<double, double>> positions;
    for (const VoronoiSite& site : map.sites) {
        positions.emplace(site.position.x, site.position.y);
        EXPECT_TRUE(polygonContains(thin, site.position));
    }
    EXPECT_EQ(positions.size(), map.sites.size());

    const std::vector<VoronoiCell> cells = map.run(160, 0.02);
    double total = 0;
    for (const VoronoiCell& cell : cells) {
        EXPECT_GT(cell.area, 0) << "site " << cell.id;
        total += cell.area;
    }
    EXPECT_NEAR(total, polygonArea(thin), polygonArea(thin) * 1e-9);
}

} // namespace
} // namespace bytemere
