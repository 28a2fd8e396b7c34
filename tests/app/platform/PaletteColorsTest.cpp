/*
 * Checks that palette colours reach QColor as sRGB components with their alpha kept, and that the
 * hatching for a rectangle becomes one QPainterPath, empty for an empty rectangle.
 */
#include "app/model/common/CategoryPalette.h"
#include "app/platform/PaletteColors.h"

#include <gtest/gtest.h>

namespace bytemere {
namespace {

TEST(PaletteColors, ColoursReachQColorAsSrgbAndHatchingAsOnePath)
{
    const QColor media = toQColor(categoryColor(FileCategory::media));
    EXPECT_NEAR(media.redF(), 0.85, 1e-3);
    EXPECT_NEAR(media.greenF(), 0.3825, 1e-3);
    EXPECT_NEAR(media.blueF(), 0.52275, 1e-3);
    EXPECT_EQ(media.alphaF(), 1);
    // The fourth HsbColor field, 0.5, comes out as alphaF 0.5.
    EXPECT_NEAR(toQColor(HsbColor {0, 0, 0.38, 0.5}).alphaF(), 0.5, 1e-3);
    const QPainterPath hatch = hatchPainterPath(QRectF(0, 0, 70, 10));
    EXPECT_EQ(hatch.elementCount(), 24);
    EXPECT_TRUE(hatchPainterPath(QRectF()).isEmpty());
}

} // namespace
} // namespace bytemere
