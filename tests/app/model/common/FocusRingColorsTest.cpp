// The focus ring stands out 3:1 from whatever it is drawn on.
#include "app/model/common/FocusRingColors.h"
#include "app/model/common/LabelContrast.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

RgbColor byteColor(int red, int green, int blue)
{
    return {red / 255.0, green / 255.0, blue / 255.0, 1};
}

// The light palette the program gets from its style on a desktop without a theme of its own.
const RgbColor lightHighlight = byteColor(0x30, 0x8C, 0xC6);
const RgbColor lightBase = byteColor(0xFF, 0xFF, 0xFF);
const RgbColor lightWindow = byteColor(0xEF, 0xEF, 0xEF);

TEST(FocusRingColorsTest, TheRingStandsOutFromTheSurfacesOfTheLightPalette)
{
    const FocusRingColors ring = focusRingColors(lightHighlight);
    struct Case {
        const char* surface;
        RgbColor colour;
    };
    for (const Case& c : {Case {"selected row", lightHighlight}, Case {"plain row", lightBase},
             Case {"window background", lightWindow}}) {
        SCOPED_TRACE(c.surface);
        EXPECT_GE(focusRingContrast(ring, c.colour), minimumFocusContrast);
    }
    // The dark line alone carries the plain row and the window; the white one the selected row.
    EXPECT_GE(contrastRatio(ring.outer, lightBase), minimumFocusContrast);
    EXPECT_GE(contrastRatio(ring.outer, lightWindow), minimumFocusContrast);
    EXPECT_GE(contrastRatio(ring.inner, lightHighlight), minimumFocusContrast);
    // The style's own ring, a 1 px line of the highlight darkened a little, hardly shows on a selected row.
    EXPECT_LT(contrastRatio(byteColor(0x2C, 0x7F, 0xB3), lightHighlight), 1.5);
}

TEST(FocusRingColorsTest, OneOfTheTwoLinesStandsOutFromEveryColour)
{
    for (const RgbColor& accent : {lightHighlight, byteColor(0xFF, 0x95, 0x00), byteColor(0x99, 0x99, 0x99),
             byteColor(0, 0, 0), byteColor(0x0A, 0x30, 0x50)}) {
        const FocusRingColors ring = focusRingColors(accent);
        EXPECT_EQ(ring.inner, (RgbColor {1, 1, 1, 1}));
        double worst = 21;
        for (int red = 0; red <= 255; red += 15) {
            for (int green = 0; green <= 255; green += 15) {
                for (int blue = 0; blue <= 255; blue += 15) {
                    worst = std::min(worst, focusRingContrast(ring, byteColor(red, green, blue)));
                }
            }
        }
        EXPECT_GE(worst, minimumFocusContrast);
    }
}

TEST(FocusRingColorsTest, TheDarkLineKeepsTheAccentsHue)
{
    const RgbColor outer = focusRingColors(lightHighlight).outer;
    EXPECT_GT(outer.blue, outer.green);
    EXPECT_GT(outer.green, outer.red);
    EXPECT_GT(outer.blue, 0);
    // An accent dark enough already is kept as it is.
    EXPECT_EQ(focusRingColors(byteColor(0x0A, 0x30, 0x50)).outer, byteColor(0x0A, 0x30, 0x50));
}

} // namespace
} // namespace bytemere
