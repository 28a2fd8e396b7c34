// The counter behind `version` and `instancesVersion`: bumps from snapshots at most once per window, a
// held-back change announced at the window's end, and restarting the window.
#include "SessionTestSupport.h"
#include "app/model/session/ThrottledCounter.h"

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using namespace std::chrono_literals;

class ThrottledCounterTest : public ::testing::Test {
protected:
    ThrottledCounterTest() { testing::qtApplication(); }

    [[nodiscard]] ThrottledCounter::TimePoint now() { return clock.function()(); }

    testing::FakeClock clock;
    int changes = 0;
    int throttledBumps = 0;
    ThrottledCounter counter {250ms, clock.function(), [this] { ++changes; }, [this] { ++throttledBumps; }};
};

TEST_F(ThrottledCounterTest, SnapshotsInsideTheWindowAreAnnouncedOnceAtItsEnd)
{
    EXPECT_TRUE(counter.bumpsAt(now()));
    counter.bumpThrottled(now());
    EXPECT_EQ(counter.value(), 1);
    EXPECT_EQ(throttledBumps, 1);
    EXPECT_FALSE(counter.bumpsAt(now()));

    clock.advance(100ms);
    counter.bumpThrottled(now());
    clock.advance(140ms);
    counter.bumpThrottled(now());
    EXPECT_EQ(counter.value(), 1) << "held back inside the window";
    EXPECT_TRUE(counter.isPending());

    // At the end of the window opened by the first snapshot, on the timer.
    ASSERT_TRUE(testing::runEventsUntil([this] { return !counter.isPending(); }));
    EXPECT_EQ(counter.value(), 2);
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(throttledBumps, 2);

    // The bump at the window's end opened the next window, read from the clock then.
    clock.advance(250ms);
    EXPECT_FALSE(counter.bumpsAt(now()));
    counter.bumpThrottled(now());
    EXPECT_EQ(counter.value(), 2) << "exactly the interval is still inside the window";
    clock.advance(1ms);
    EXPECT_TRUE(counter.bumpsAt(now()));
    counter.bumpThrottled(now());
    EXPECT_EQ(counter.value(), 3);
    EXPECT_FALSE(counter.isPending());
}

TEST_F(ThrottledCounterTest, ADirectBumpAnnouncesWhatWasHeldBack)
{
    counter.bumpThrottled(now());
    counter.bumpThrottled(now());
    ASSERT_TRUE(counter.isPending());

    counter.bump();
    EXPECT_EQ(counter.value(), 2);
    EXPECT_FALSE(counter.isPending());
    EXPECT_EQ(throttledBumps, 1) << "a direct bump is not a throttled one";

    // It opens no window: the next snapshot still counts from the last throttled bump.
    counter.bumpThrottled(now());
    EXPECT_EQ(counter.value(), 2);
    EXPECT_TRUE(counter.isPending());
}

TEST_F(ThrottledCounterTest, RestartingTheWindowDropsWhatWasHeldBack)
{
    counter.bumpThrottled(now());
    counter.bumpThrottled(now());
    counter.restartWindow();
    EXPECT_FALSE(counter.isPending());
    EXPECT_EQ(counter.value(), 1) << "the value stays";

    counter.bumpThrottled(now());
    EXPECT_EQ(counter.value(), 2) << "a new window opens at once";

    counter.bumpThrottled(now());
    counter.zero();
    EXPECT_EQ(counter.value(), 0);
    EXPECT_FALSE(counter.isPending());
    EXPECT_EQ(changes, 3);
    counter.zero();
    EXPECT_EQ(changes, 3) << "zero announces only a change";
}

} // namespace
} // namespace bytemere
