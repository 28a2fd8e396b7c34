#include "app/model/maps/VoronoiMapQueries.h"

#include <gtest/gtest.h>

namespace bytemere {
namespace {

VoronoiMapCell cellOf(double area, int depth, std::size_t vertices = 4)
{
    VoronoiMapCell cell;
    cell.drawPolygon = Polygon(vertices, Point {});
    cell.area = area;
    cell.depth = depth;
    return cell;
}

TEST(VoronoiMapQueriesTest, LargerCellsLabelFirstAndSmallOnesGoWithout)
{
    const std::vector<VoronoiMapCell> cells {
        cellOf(5000, 0), // 0
        cellOf(4200, 1), // 1: a nested cell needs more than 4200
        cellOf(4300, 1), // 2
        cellOf(9000, 0), // 3
        cellOf(20000, 0, 2), // 4: nothing to draw
        cellOf(3200, 0), // 5: a top-level cell needs more than 3200
        cellOf(5000, 0), // 6: as large as the first, so after it
        cellOf(3300, 0), // 7
    };
    EXPECT_EQ(VoronoiMapQueries::labelOrder(cells), (std::vector<std::size_t> {3, 0, 6, 2, 7}));
    EXPECT_TRUE(VoronoiMapQueries::labelOrder({}).empty());
}

} // namespace
} // namespace bytemere
