#include "app/model/common/CategoryPalette.h"

#include <set>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

constexpr double tolerance = 1e-4;

TEST(CategoryPalette, SymbolsAndColoursFollowTheCategoryTable)
{
    EXPECT_EQ(categorySymbol(FileCategory::developerTools), "wrench.and.screwdriver");
    EXPECT_EQ(categorySymbol(FileCategory::sourceRepos), "arrow.triangle.branch");
    EXPECT_EQ(categorySymbol(FileCategory::buildArtifacts), "hammer");
    EXPECT_EQ(categorySymbol(FileCategory::other), "questionmark.folder");
    EXPECT_EQ(categoryColor(FileCategory::media), (HsbColor {0.95, 0.55, 0.85, 1}));
    EXPECT_EQ(categoryColor(FileCategory::hidden), (HsbColor {0, 0, 0.45, 1}));
    EXPECT_EQ(aggregateColor(), (HsbColor {0, 0, 0.38, 1}));
    for (const FileCategory category : allFileCategories) {
        EXPECT_EQ(baseHSB(category), categoryColor(category)) << caseName(category);
        EXPECT_FALSE(categorySymbol(category).isEmpty()) << caseName(category);
    }
}

TEST(CategoryPalette, JitterMatchesTheWorkedValues)
{
    EXPECT_NEAR(nodeJitter(1), 0.4875, tolerance);
    EXPECT_NEAR(nodeJitter(0), -0.9792, tolerance);
    EXPECT_EQ(nodeJitter(std::nullopt), nodeJitter(0));
    EXPECT_NEAR(greyNodeHue(std::nullopt), 0.0612, tolerance);
    // The id is added to the 64-bit seed without narrowing: the largest id still mixes to a valid jitter.
    const double last = nodeJitter(0xFFFFFFFFu);
    EXPECT_GE(last, -1.0);
    EXPECT_LE(last, 1.0);
}

struct WorkedValue {
    FileCategory category;
    std::optional<std::uint32_t> nodeID;
    double hue;
    double saturation;
    double brightness;
};

TEST(CategoryPalette, NodeColourMatchesTheWorkedValues)
{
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
        const bool grey = categoryColor(category).saturation < greySaturationLimit;
        for (std::uint32_t id = 0; id < 400; ++id) {
            const HsbColor color = nodeColor(category, id);
            ASSERT_EQ(color, nodeColor(category, id));
            ASSERT_GE(color.brightness, 0.3);
            ASSERT_LE(color.brightness, 0.95);
            if (grey) {
                ASSERT_EQ(color.saturation, 0.16);
                greyHues.insert(color.hue);
            } else {
                ASSERT_EQ(color.hue, categoryColor(category).hue) << caseName(category);
                ASSERT_GE(color.saturation, 0.12);
                ASSERT_LE(color.saturation, 1.0);
            }
        }
    }
    EXPECT_GT(greyHues.size(), 300u);
    EXPECT_NE(nodeColor(FileCategory::logs, 1), nodeColor(FileCategory::logs, 2));
}

TEST(CategoryPalette, HatchLinesCoverTheRectAtFortyFiveDegrees)
{
    const QList<QLineF> lines = hatchPath(QRectF(0, 0, 70, 10));
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.front(), QLineF(-10, 10, 0, 0));
    EXPECT_EQ(lines.back(), QLineF(67, 10, 77, 0));
    for (const QLineF& line : lines) {
        EXPECT_DOUBLE_EQ(line.dx(), 10);
        EXPECT_DOUBLE_EQ(line.dy(), -10);
    }
    EXPECT_EQ(hatchPath(QRectF(5, 20, 7, 7)).front(), QLineF(-2, 27, 5, 20));
    EXPECT_TRUE(hatchPath(QRectF(0, 0, 0, 10)).isEmpty());
    EXPECT_TRUE(hatchPath(QRectF(0, 0, 10, -1)).isEmpty());
}

TEST(HsbColor, ConvertsToSrgbComponents)
{
    EXPECT_EQ((HsbColor {0, 1, 1, 1}).rgb(), (RgbColor {1, 0, 0, 1}));
    EXPECT_EQ((HsbColor {1, 1, 1, 1}).rgb(), (RgbColor {1, 0, 0, 1}));
    EXPECT_EQ((HsbColor {0, 0, 0.5, 0.25}).rgb(), (RgbColor {0.5, 0.5, 0.5, 0.25}));
    const RgbColor blue = (HsbColor {2.0 / 3.0, 1, 1, 1}).rgb();
    EXPECT_NEAR(blue.red, 0, 1e-12);
    EXPECT_NEAR(blue.green, 0, 1e-12);
    EXPECT_NEAR(blue.blue, 1, 1e-12);
    const RgbColor media = categoryColor(FileCategory::media).rgb();
    EXPECT_NEAR(media.red, 0.85, 1e-12);
    EXPECT_NEAR(media.green, 0.3825, 1e-12);
    EXPECT_NEAR(media.blue, 0.52275, 1e-12);
    // Out-of-range inputs are clamped, never passed on.
    EXPECT_EQ((HsbColor {0.5, 2, -1, 3}).rgb(), (RgbColor {0, 0, 0, 1}));
}

} // namespace
} // namespace bytemere
