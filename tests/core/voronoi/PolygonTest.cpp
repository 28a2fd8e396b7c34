/*
 * Checks the polygon helpers on a square in both windings and on an L shape. Area and centroid
 * ignore winding, and empty or degenerate inputs get fixed fallbacks. Containment follows the
 * even-odd rule, and insetting pulls vertices toward a given centre.
 */
#include "core/voronoi/Polygon.h"

#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

const Polygon square {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
// The same square traversed the other way round, so its signed area is negative and the results
// must not depend on winding.
const Polygon clockwiseSquare {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
// A 100 x 100 square without its upper right quarter.
const Polygon lShape {{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}};

TEST(PolygonTest, AreaIsTheAbsoluteShoelaceArea)
{
    EXPECT_EQ(polygonArea(square), 100);
    EXPECT_EQ(polygonArea(clockwiseSquare), 100);
    EXPECT_EQ(polygonArea(lShape), 7500);
    // A right triangle with legs 4 and 3 has area 4 * 3 / 2 = 6; fewer than three vertices, or
    // collinear ones, give zero.
    EXPECT_EQ(polygonArea(Polygon {{0, 0}, {4, 0}, {0, 3}}), 6);
    EXPECT_EQ(polygonArea(Polygon {}), 0);
    EXPECT_EQ(polygonArea(Polygon {{1, 1}, {5, 5}}), 0);
    EXPECT_EQ(polygonArea(Polygon {{0, 0}, {1, 1}, {2, 2}}), 0);
}

TEST(PolygonTest, CentroidOfAreasAndOfDegeneratePolygons)
{
    struct Case {
        Polygon polygon;
        Point expected;
    };
    const std::vector<Case> cases {
        {{}, {0, 0}},
        {{{3, 4}}, {3, 4}},
        {{{0, 0}, {4, 2}}, {2, 1}}, // two points: their midpoint
        {{{0, 0}, {1, 1}, {5, 5}}, {2, 2}}, // collinear: the mean of the vertices
        {square, {5, 5}},
        {clockwiseSquare, {5, 5}},
        {{{0, 0}, {6, 0}, {0, 3}}, {2, 1}},
    };
    for (const Case& c : cases) {
        const Point centroid = polygonCentroid(c.polygon);
        EXPECT_DOUBLE_EQ(centroid.x, c.expected.x);
        EXPECT_DOUBLE_EQ(centroid.y, c.expected.y);
    }
    // The two rectangles of the L weigh by their areas.
    const Point l = polygonCentroid(lShape);
    EXPECT_NEAR(l.x, 125.0 / 3, 1e-12);
    EXPECT_NEAR(l.y, 125.0 / 3, 1e-12);
}

TEST(PolygonTest, BoundsOfAPolygonAndOfNothing)
{
    EXPECT_EQ(polygonBounds(lShape), (PolygonBounds {0, 0, 100, 100}));
    EXPECT_EQ(polygonBounds(Polygon {{-2, 7}, {3, -1}}), (PolygonBounds {-2, -1, 3, 7}));
    constexpr double greatest = std::numeric_limits<double>::max();
    EXPECT_EQ(greatest, 1.7976931348623157e308);
    // With no points the bounds come back inverted: the minimum sits at the largest double and the
    // maximum at its negative.
    EXPECT_EQ(polygonBounds(Polygon {}), (PolygonBounds {greatest, greatest, -greatest, -greatest}));
}

TEST(PolygonTest, ContainsByTheEvenOddRule)
{
    EXPECT_TRUE(polygonContains(square, {5, 5}));
    EXPECT_TRUE(polygonContains(clockwiseSquare, {0.5, 9.5}));
    EXPECT_FALSE(polygonContains(square, {11, 5}));
    EXPECT_FALSE(polygonContains(square, {5, -0.1}));
    EXPECT_TRUE(polygonContains(lShape, {25, 75}));
    EXPECT_TRUE(polygonContains(lShape, {75, 25}));
    // (75, 75) lies in the missing upper right quarter, so it is outside even though it is inside
    // the bounding box.
    EXPECT_FALSE(polygonContains(lShape, {75, 75}));
    // Fewer than 3 vertices enclose nothing.
    EXPECT_FALSE(polygonContains(Polygon {{0, 0}, {10, 10}}, {5, 5}));
    EXPECT_FALSE(polygonContains(Polygon {}, {0, 0}));
}

TEST(PolygonTest, RectangleStartsAtTheOriginAndGoesAroundInOrder)
{
    EXPECT_EQ(rectanglePolygon(300, 200), (Polygon {{0, 0}, {300, 0}, {300, 200}, {0, 200}}));
}

TEST(PolygonTest, InsetShrinksAboutTheCentroidUnlessThePolygonIsTooSmall)
{
    const Polygon twenty {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    // The nearest vertex is sqrt(200) ≈ 14.14 from the centre (10, 10), so offsets from the centre
    // scale by (14.14 - 2.4) / 14.14 ≈ 0.83. Vertex 0 lands near (1.70, 1.70).
    const Polygon inset = insetPolygon(twenty, {10, 10}, 2.4);
    const double nearest = std::sqrt(200.0);
    const double scale = (nearest - 2.4) / nearest;
    ASSERT_EQ(inset.size(), 4U);
    EXPECT_DOUBLE_EQ(inset[0].x, 10 - 10 * scale);
    EXPECT_DOUBLE_EQ(inset[2].y, 10 + 10 * scale);
    EXPECT_NEAR(std::hypot(inset[0].x - 10, inset[0].y - 10), nearest - 2.4, 1e-12);

    // The nearest vertex 3.4 from the centroid: kept; just beyond: shrunk.
    const Polygon small {{3.4, 0}, {0, 5}, {-5, 0}, {0, -5}};
    // With an inset of 2.4, a nearest distance of 3.4 leaves the polygon unchanged while 3.5
    // shrinks it; a two-vertex line is returned as it is.
    EXPECT_EQ(insetPolygon(small, {0, 0}, 2.4), small);
    const Polygon bigger {{3.5, 0}, {0, 5}, {-5, 0}, {0, -5}};
    EXPECT_NE(insetPolygon(bigger, {0, 0}, 2.4), bigger);
    const Polygon line {{0, 0}, {50, 50}};
    EXPECT_EQ(insetPolygon(line, {25, 25}, 2.4), line);
}

} // namespace
} // namespace bytemere
