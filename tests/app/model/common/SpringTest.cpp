// The opening spring as a function of time: where it starts, how far it overshoots, where it rests.
#include "app/model/common/Spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

TEST(SpringTest, StartsStillAtZeroAndRisesSmoothly)
{
    EXPECT_EQ(openingSpring.valueAt(-1), 0);
    EXPECT_EQ(openingSpring.valueAt(0), 0);
    // Released from rest: it starts slowly, then moves fast.
    EXPECT_LT(openingSpring.valueAt(0.002), 0.01);
    EXPECT_GT(openingSpring.valueAt(0.05), 0.3);
    double previous = 0;
    for (double t = 0.001; t < 0.1; t += 0.001) {
        const double value = openingSpring.valueAt(t);
        EXPECT_GT(value, previous) << t;
        previous = value;
    }
}

TEST(SpringTest, OvershootsOnceByWhatItsDampingGivesAndSettlesAtOne)
{
    // Damping 0.85: one overshoot of exp(-0.85 π / sqrt(1 - 0.85²)), about 0.63 %.
    EXPECT_NEAR(openingSpring.overshoot(), std::exp(-0.85 * std::numbers::pi / std::sqrt(1 - 0.85 * 0.85)), 1e-12);
    EXPECT_GT(openingSpring.overshoot(), 0.006);
    EXPECT_LT(openingSpring.overshoot(), 0.007);

    const double settle = openingSpring.settlingSeconds();
    EXPECT_GT(settle, 0.2);
    EXPECT_LT(settle, 0.3);
    double highest = 0;
    for (double t = 0; t < 2; t += 0.0005) {
        const double value = openingSpring.valueAt(t);
        highest = std::max(highest, value);
        EXPECT_LE(value, 1 + openingSpring.overshoot() + 1e-9) << t;
        if (t >= settle) {
            EXPECT_NEAR(value, 1, 0.001) << t;
        }
    }
    EXPECT_NEAR(highest, 1 + openingSpring.overshoot(), 1e-5);
    EXPECT_NEAR(openingSpring.valueAt(5), 1, 1e-12);
}

TEST(SpringTest, AFasterResponseSettlesSoonerAndMoreDampingOvershootsLess)
{
    const Spring faster {0.09, 0.85};
    EXPECT_NEAR(faster.settlingSeconds(), openingSpring.settlingSeconds() / 2, 1e-12);
    EXPECT_NEAR(faster.valueAt(0.05), openingSpring.valueAt(0.1), 1e-12);
    const Spring stiffer {0.18, 0.95};
    EXPECT_LT(stiffer.overshoot(), openingSpring.overshoot());
    const Spring looser {0.18, 0.5};
    EXPECT_GT(looser.overshoot(), 0.1);
}

} // namespace
} // namespace bytemere
