/*
 * Checks the category palette against fixed expectations: each category's symbol and HSB colour in
 * the order of allFileCategories, the per-node jitter, node colours for worked ids, the range and
 * repeatability of node colours over many ids, the 45-degree hatch lines and the HSB to sRGB
 * conversion. Each test calls the palette's free functions directly and shares no state with the
 * others, only the tolerance.
 */
#include "app/model/common/CategoryPalette.h"

#include <iterator>
#include <set>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// The worked values are written to four decimals, so derived doubles are compared within 1e-4.
constexpr double tolerance = 1e-4;

// One expected row of the palette: a category, its base hue, saturation and brightness, and its
// symbol name.
struct CategoryLook {
    FileCategory category;
    double hue;
    double saturation;
    double brightness;
    const char* symbol;
};

TEST(CategoryPalette, SymbolsAndColoursFollowTheCategoryTable)
{
    // The table every view draws categories from, in the order of the categories.
    const CategoryLook table[] {
        {FileCategory::buildArtifacts, 0.09, 0.75, 0.90, "hammer"},
        {FileCategory::packageManagerCache, 0.12, 0.70, 0.85, "shippingbox"},
        {FileCategory::developerCache, 0.14, 0.65, 0.80, "cpu"},
        {FileCategory::developerTools, 0.55, 0.55, 0.80, "wrench.and.screwdriver"},
        {FileCategory::sourceRepos, 0.33, 0.60, 0.70, "arrow.triangle.branch"},
        {FileCategory::mlModels, 0.78, 0.65, 0.85, "brain"},
        {FileCategory::vmImages, 0.85, 0.55, 0.80, "macwindow"},
        {FileCategory::containerImages, 0.58, 0.70, 0.85, "cube.box"},
        {FileCategory::appCaches, 0.16, 0.55, 0.85, "clock.arrow.circlepath"},
        {FileCategory::logs, 0.10, 0.30, 0.70, "doc.text"},
        {FileCategory::appSupport, 0.60, 0.40, 0.75, "folder.badge.gearshape"},
        {FileCategory::applications, 0.62, 0.60, 0.85, "app"},
        {FileCategory::media, 0.95, 0.55, 0.85, "photo"},
        {FileCategory::screenshots, 0.92, 0.45, 0.85, "camera.viewfinder"},
        {FileCategory::documents, 0.52, 0.45, 0.80, "doc"},
        {FileCategory::archivesInstallers, 0.07, 0.60, 0.80, "archivebox"},
        {FileCategory::mailData, 0.50, 0.50, 0.78, "envelope"},
        {FileCategory::backups, 0.47, 0.50, 0.75, "externaldrive.badge.timemachine"},
        {FileCategory::trash, 0.02, 0.40, 0.65, "trash"},
        {FileCategory::systemRequired, 0, 0, 0.55, "gearshape.2"},
        {FileCategory::hidden, 0, 0, 0.45, "eye.slash"},
        {FileCategory::other, 0, 0, 0.60, "questionmark.folder"},
    };
    // ASSERT rather than EXPECT, so that a category added or removed without a matching row stops
    // the test before the loop indexes past the end of allFileCategories.
    ASSERT_EQ(std::size(table), allFileCategories.size());
    for (std::size_t index = 0; index < std::size(table); ++index) {
        const CategoryLook& look = table[index];
        SCOPED_TRACE(caseName(look.category));
        // Ties the row order to the category order, so a row in the wrong place fails even when
        // its values are right.
        EXPECT_EQ(allFileCategories[index], look.category);
        EXPECT_EQ(categorySymbol(look.category), QString::fromUtf8(look.symbol));
        // Compared exactly: categoryColor gives back the table's numbers with opacity 1.
        EXPECT_EQ(categoryColor(look.category), (HsbColor {look.hue, look.saturation, look.brightness, 1}));
        // Read back as the maps use it: the table's values up to rounding.
        const HsbColor base = baseHSB(look.category);
        EXPECT_NEAR(base.hue, look.hue, tolerance);
        EXPECT_NEAR(base.saturation, look.saturation, tolerance);
        EXPECT_NEAR(base.brightness, look.brightness, tolerance);
    }
    // The aggregate colour is a plain grey with brightness 0.38, not one of the category rows.
    EXPECT_EQ(aggregateColor(), (HsbColor {0, 0, 0.38, 1}));
}

TEST(CategoryPalette, JitterMatchesTheWorkedValues)
{
    // Fixed expectations: id 1 gives 0.4875 and id 0 gives -0.9792, and a missing id is treated as
    // id 0.
    EXPECT_NEAR(nodeJitter(1), 0.4875, tolerance);
    EXPECT_NEAR(nodeJitter(0), -0.9792, tolerance);
    EXPECT_EQ(nodeJitter(std::nullopt), nodeJitter(0));
    EXPECT_NEAR(greyNodeHue(std::nullopt), 0.0612, tolerance);
    // The id is added to the 64-bit seed without narrowing: the largest id still mixes to a valid jitter.
    const double last = nodeJitter(0xFFFFFFFFu);
    EXPECT_GE(last, -1.0);
    EXPECT_LE(last, 1.0);
}

// One worked case: a category, an optional node id and the HSB values that nodeColor should give
// for them.
struct WorkedValue {
    FileCategory category;
    std::optional<std::uint32_t> nodeID;
    double hue;
    double saturation;
    double brightness;
};

TEST(CategoryPalette, NodeColourMatchesTheWorkedValues)
{
    // Media with id 1 keeps hue 0.95 and moves saturation from 0.55 to 0.5875 and brightness from
    // 0.85 to 0.9280. Id 0 and no id give the same lower pair. Other, whose table saturation is 0,
    // gets saturation 0.16 and hue 0.9615, which is not in the table.
    const WorkedValue cases[] = {
        {FileCategory::media, 1, 0.95, 0.5875, 0.9280},
        {FileCategory::media, 0, 0.95, 0.4746, 0.6933},
        {FileCategory::media, std::nullopt, 0.95, 0.4746, 0.6933},
        {FileCategory::other, 1, 0.9615, 0.16, 0.6780},
    };
    for (const WorkedValue& value : cases) {
        const HsbColor color = nodeColor(value.category, value.nodeID);
        SCOPED_TRACE(caseName(value.category));
        EXPECT_NEAR(color.hue, value.hue, tolerance);
        EXPECT_NEAR(color.saturation, value.saturation, tolerance);
        EXPECT_NEAR(color.brightness, value.brightness, tolerance);
        EXPECT_EQ(color.opacity, 1);
    }
}

TEST(CategoryPalette, NodeColourStaysInRangeKeepsHueAndTintsGreys)
{
    std::set<double> greyHues;
    for (const FileCategory category : allFileCategories) {
        // Whether a category counts as grey comes from its table saturation against
        // greySaturationLimit, not from its name.
        const bool grey = categoryColor(category).saturation < greySaturationLimit;
        for (std::uint32_t id = 0; id < 400; ++id) {
            const HsbColor color = nodeColor(category, id);
            // The same category and id must give the same colour twice.
            ASSERT_EQ(color, nodeColor(category, id));
            ASSERT_GE(color.brightness, 0.3);
            ASSERT_LE(color.brightness, 0.95);
            if (grey) {
                // Grey categories keep a fixed saturation of 0.16 and get their tint from a hue
                // that varies with the id.
                ASSERT_EQ(color.saturation, 0.16);
                greyHues.insert(color.hue);
            } else {
                // Coloured categories keep their exact table hue; only saturation and brightness
                // move with the id.
                ASSERT_EQ(color.hue, categoryColor(category).hue) << caseName(category);
                ASSERT_GE(color.saturation, 0.12);
                ASSERT_LE(color.saturation, 1.0);
            }
        }
    }
    // Over all grey categories and 400 ids each, more than 300 distinct hues must appear, so
    // neighbouring grey nodes seldom share a tint.
    EXPECT_GT(greyHues.size(), 300u);
    // Two neighbouring ids of the same category must still give different colours.
    EXPECT_NE(nodeColor(FileCategory::logs, 1), nodeColor(FileCategory::logs, 2));
}

TEST(CategoryPalette, HatchLinesCoverTheRectAtFortyFiveDegrees)
{
    // Each line rises over the rect's height, here 10, so its lower end starts one height to the
    // left of where its top ends. The starts step by 7, from -10 up to 67, which gives 12 lines.
    const QList<QLineF> lines = hatchPath(QRectF(0, 0, 70, 10));
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.front(), QLineF(-10, 10, 0, 0));
    EXPECT_EQ(lines.back(), QLineF(67, 10, 77, 0));
    for (const QLineF& line : lines) {
        EXPECT_DOUBLE_EQ(line.dx(), 10);
        EXPECT_DOUBLE_EQ(line.dy(), -10);
    }
    EXPECT_EQ(hatchPath(QRectF(5, 20, 7, 7)).front(), QLineF(-2, 27, 5, 20));
    // A rect with zero width or negative height gets no lines.
    EXPECT_TRUE(hatchPath(QRectF(0, 0, 0, 10)).isEmpty());
    EXPECT_TRUE(hatchPath(QRectF(0, 0, 10, -1)).isEmpty());
}

TEST(HsbColor, ConvertsToSrgbComponents)
{
    EXPECT_EQ((HsbColor {0, 1, 1, 1}).rgb(), (RgbColor {1, 0, 0, 1}));
    // Hue 0 and hue 1 both give red, so the hue wraps around the circle.
    EXPECT_EQ((HsbColor {1, 1, 1, 1}).rgb(), (RgbColor {1, 0, 0, 1}));
    EXPECT_EQ((HsbColor {0, 0, 0.5, 0.25}).rgb(), (RgbColor {0.5, 0.5, 0.5, 0.25}));
    const RgbColor blue = (HsbColor {2.0 / 3.0, 1, 1, 1}).rgb();
    EXPECT_NEAR(blue.red, 0, 1e-12);
    EXPECT_NEAR(blue.green, 0, 1e-12);
    EXPECT_NEAR(blue.blue, 1, 1e-12);
    // Media is (0.95, 0.55, 0.85). Red is the brightness, 0.85. Green is the minimum, 0.85 × (1 −
    // 0.55) = 0.3825. Hue × 6 = 5.7, which is sector 5 with fraction 0.7, so blue is 0.85 × (1 −
    // 0.55 × 0.7) = 0.52275.
    const RgbColor media = categoryColor(FileCategory::media).rgb();
    EXPECT_NEAR(media.red, 0.85, 1e-12);
    EXPECT_NEAR(media.green, 0.3825, 1e-12);
    EXPECT_NEAR(media.blue, 0.52275, 1e-12);
    // Out-of-range inputs are clamped, never passed on.
    EXPECT_EQ((HsbColor {0.5, 2, -1, 3}).rgb(), (RgbColor {0, 0, 0, 1}));
}

} // namespace
} // namespace bytemere
