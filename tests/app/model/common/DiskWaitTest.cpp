#include "app/model/common/DiskWait.h"
#include "app/model/common/WorkerPool.h"

#include "tests/support/QtEvents.h"
#include "tests/support/WorkGate.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// A look at a stalled mount, on a worker: after a second the wait says what it waits for, and the answer
// ends it; the place may change while it waits (the look, then the write).
TEST(DiskWaitTest, SaysWhatItWaitsForOnceASecondHasPassedUntilTheAnswer)
{
    testing::qtApplication();
    testing::WorkGate stalledMount;
    WorkerPool pool(QStringLiteral("stalled look"), 1, WorkerPool::Teardown::leaveWorkInFlight);
    QObject context;
    BackgroundWork work(pool, &context);
    DiskWait wait;
    const testing::SignalCount changes(&wait, &DiskWait::textChanged);

    bool answered = false;
    wait.start(QStringLiteral("~/net/share/clip.mov"));
    work.run(
        [pass = stalledMount.pass()] {
            pass.wait();
            return true;
        },
        [&](bool) {
            answered = true;
            wait.stop();
        });
    EXPECT_TRUE(wait.isWaiting());
    EXPECT_TRUE(wait.text().isEmpty()); // most answers come sooner
    ASSERT_TRUE(QTest::qWaitFor([&] { return !wait.text().isEmpty(); }, 10000));
    EXPECT_EQ(wait.text(), QStringLiteral("Waiting for \u201C~/net/share/clip.mov\u201D to answer"));
    EXPECT_FALSE(answered);
    wait.start(QStringLiteral("~/.local/share/Bytemere"));
    EXPECT_EQ(wait.text(), QStringLiteral("Waiting for \u201C~/.local/share/Bytemere\u201D to answer"));

    stalledMount.open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, 10000));
    EXPECT_FALSE(wait.isWaiting());
    EXPECT_TRUE(wait.text().isEmpty());
    EXPECT_EQ(changes.count(), 3);
}

TEST(DiskWaitTest, AnAnswerWithinTheSecondSaysNothing)
{
    testing::qtApplication();
    DiskWait wait;
    const testing::SignalCount changes(&wait, &DiskWait::textChanged);
    wait.start(QStringLiteral("~/clip.mov"));
    wait.stop();
    EXPECT_FALSE(wait.isWaiting());
    QCoreApplication::processEvents();
    EXPECT_TRUE(wait.text().isEmpty());
    EXPECT_EQ(changes.count(), 0);
}

} // namespace
} // namespace bytemere
