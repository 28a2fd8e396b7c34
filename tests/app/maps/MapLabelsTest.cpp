#include "app/maps/MapLabels.h"

#include <gtest/gtest.h>

namespace bytemere {
namespace {

TEST(MapLabelsTest, LightFillsTakeDarkLabels)
{
    const QColor light = QColor::fromRgb(236, 236, 236);
    const QColor dark = QColor::fromRgb(30, 30, 30);
    struct Case {
        QColor fill;
        QColor background;
        bool wantsDark;
    };
    for (const Case& test : {
             Case {QColor::fromRgb(255, 214, 10), light, true}, // yellow
             Case {QColor::fromRgb(88, 86, 214), light, false}, // indigo
             Case {QColor::fromRgb(99, 99, 102), light, false}, // the aggregate grey
             Case {QColor::fromRgbF(0.7F, 0.7F, 0.7F, 0.6F), light, true}, // a faded fill over a light canvas
             Case {QColor::fromRgbF(0.7F, 0.7F, 0.7F, 0.6F), dark, false}, // the same over a dark one
         }) {
        EXPECT_EQ(wantsDarkLabel(test.fill, test.background), test.wantsDark) << test.fill.name().toStdString();
    }
}

TEST(MapLabelsTest, ALabelThatWouldCoverAnEarlierOneIsLeftOut)
{
    const std::vector<QRectF> rects {{0, 0, 50, 10}, {40, 5, 50, 10}, {100, 0, 20, 10}, {45, 20, 10, 10}};
    EXPECT_EQ(labelsWithoutOverlap(rects, {0, 1, 2, 3}), (std::vector<std::size_t> {0, 2, 3}));
    // The order decides who stays.
    EXPECT_EQ(labelsWithoutOverlap(rects, {1, 0, 2}), (std::vector<std::size_t> {1, 2}));
    EXPECT_EQ(labelsWithoutOverlap(rects, {7, 2}), (std::vector<std::size_t> {2}));

    // With a clearance, a label right under another one (touching, not overlapping) gives way too, and
    // one that keeps its distance stays.
    const std::vector<QRectF> stacked {{0, 0, 50, 12}, {10, 12, 30, 12}, {10, 28, 30, 12}};
    EXPECT_EQ(labelsWithoutOverlap(stacked, {0, 1, 2}), (std::vector<std::size_t> {0, 1, 2}));
    EXPECT_EQ(labelsWithoutOverlap(stacked, {0, 1, 2}, 4), (std::vector<std::size_t> {0, 2}));
}

} // namespace
} // namespace bytemere
