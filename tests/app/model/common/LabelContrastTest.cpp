// The one rule by which every map picks the ink of a label on a cell.
#include "app/model/common/CategoryPalette.h"
#include "app/model/common/LabelContrast.h"
#include "core/taxonomy/FileCategory.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

RgbColor rgb(int red, int green, int blue, double opacity = 1)
{
    return {red / 255.0, green / 255.0, blue / 255.0, opacity};
}

const RgbColor lightCanvas = rgb(236, 236, 236);
const RgbColor darkCanvas = rgb(30, 30, 30);

TEST(LabelContrastTest, ContrastRatiosFollowTheLuminances)
{
    EXPECT_NEAR(contrastRatio({0, 0, 0, 1}, {1, 1, 1, 1}), 21, 1e-9);
    EXPECT_NEAR(contrastRatio({1, 1, 1, 1}, {0, 0, 0, 1}), 21, 1e-9);
    EXPECT_NEAR(contrastRatio(rgb(128, 128, 128), rgb(128, 128, 128)), 1, 1e-9);
    // White on a yellow fill hardly shows.
    EXPECT_LT(contrastRatio({1, 1, 1, 1}, rgb(255, 214, 10)), 1.5);
}

TEST(LabelContrastTest, LightFillsTakeDarkInkAndDarkFillsLight)
{
    struct Case {
        const char* name;
        RgbColor fill;
        RgbColor background;
        LabelInk ink;
    };
    for (const Case& test : {
             Case {"yellow", rgb(255, 214, 10), lightCanvas, LabelInk::dark},
             Case {"pale grey", rgb(210, 210, 215), lightCanvas, LabelInk::dark},
             Case {"indigo", rgb(88, 86, 214), lightCanvas, LabelInk::light},
             Case {"the aggregate grey", rgb(99, 99, 102), lightCanvas, LabelInk::light},
             Case {"a faded fill over a light canvas", {0.7, 0.7, 0.7, 0.6}, lightCanvas, LabelInk::dark},
             Case {"the same over a dark one", {0.7, 0.7, 0.7, 0.6}, darkCanvas, LabelInk::light},
         }) {
        EXPECT_EQ(labelInk(test.fill, test.background), test.ink) << test.name;
    }
}

// Whatever the category, the chosen ink reaches 4.5:1 wherever either ink can, and is never the worse of
// the two otherwise; light ink keeps its place wherever it is enough.
TEST(LabelContrastTest, EveryCategoryColourGetsReadableInk)
{
    for (const RgbColor& canvas : {lightCanvas, darkCanvas}) {
        for (const FileCategory category : allFileCategories) {
            for (const double opacity : {1.0, 0.6}) {
                RgbColor fill = categoryColor(category).rgb();
                fill.opacity = opacity;
                const RgbColor surface = composited(fill, canvas);
                const double dark = contrastRatio(inkOn(LabelInk::dark, surface), surface);
                const double light = contrastRatio(inkOn(LabelInk::light, surface), surface);
                const LabelInk ink = labelInk(fill, canvas);
                const double chosen = ink == LabelInk::dark ? dark : light;
                EXPECT_GE(chosen, std::min(minimumTextContrast, std::max(dark, light)))
                    << displayName(category) << " at " << opacity;
                if (light >= minimumTextContrast) {
                    EXPECT_EQ(ink, LabelInk::light) << displayName(category);
                }
            }
        }
    }
}

} // namespace
} // namespace bytemere
