/*
 * Tests WorkerPool and BackgroundWork together. BackgroundWork::run sends a job to the pool and
 * hands its result to a callback on the owning QObject's thread, in the order the jobs were
 * submitted. supersede() starts a new round, after which results from earlier rounds are dropped
 * whether they are still running or already queued, and a running job can ask its ticket whether
 * it is current. The tests also cover destroying an owner with work in flight, and the two ways a
 * pool can be torn down: waiting for its work, or leaving stuck work running and dropping queued
 * jobs.
 */
#include "app/model/common/WorkerPool.h"

#include "tests/support/QtEvents.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// An object that runs work and records what reached it, and on which thread.
class Context : public QObject {
public:
    explicit Context(WorkerPool& pool)
        : work(pool, this)
    {
    }

    // The gate lets a test hold the job inside the worker; by default it is already open, so the
    // job returns at once.
    void runValue(int value, std::shared_future<void> gate = readyGate())
    {
        work.run(
            [value, gate] {
                gate.wait();
                return value;
            },
            [this](int result) {
                applied.push_back(result);
                // Stays true only while every result is applied on the Context's own thread; one
                // callback anywhere else turns it false for good.
                appliedOnOwnThread = appliedOnOwnThread && QThread::currentThread() == thread();
            });
    }

    // The promise is fulfilled before its future is returned, so waiting on this gate never
    // blocks.
    static std::shared_future<void> readyGate()
    {
        std::promise<void> ready;
        ready.set_value();
        return ready.get_future().share();
    }

    BackgroundWork work;
    std::vector<int> applied;
    bool appliedOnOwnThread = true;
};

// Delivers what the workers posted: after waitForDone every result is queued.
void settle(WorkerPool& pool)
{
    pool.waitForDone();
    QCoreApplication::processEvents();
}

class WorkerPoolTest : public ::testing::Test {
protected:
    void SetUp() override { testing::qtApplication(); }
};

TEST_F(WorkerPoolTest, OrderedWorkerAppliesResultsInOrderOnTheContextsThread)
{
    WorkerPool pool(QStringLiteral("test ordered"));
    Context context(pool);
    for (int value = 1; value <= 5; ++value) {
        context.runValue(value);
    }
    settle(pool);
    EXPECT_EQ(context.applied, (std::vector<int> {1, 2, 3, 4, 5}));
    EXPECT_TRUE(context.appliedOnOwnThread);
}

TEST_F(WorkerPoolTest, SupersededResultsAreDroppedAndRunningWorkCanTellItIsNoLongerWanted)
{
    WorkerPool pool(QStringLiteral("test superseded"));
    Context context(pool);
    std::promise<void> started;
    std::promise<void> gate;
    std::promise<bool> seenCurrent;
    context.work.run(
        [&started, shared = gate.get_future().share(), &seenCurrent](const BackgroundWork::Ticket& ticket) {
            started.set_value();
            shared.wait();
            seenCurrent.set_value(ticket.isCurrent());
            return 1;
        },
        [&context](int result) { context.applied.push_back(result); });
    // Waiting until the job has started makes supersede hit work that is already running, not work
    // still queued.
    started.get_future().wait();
    context.work.supersede();
    context.runValue(2);
    gate.set_value();
    settle(pool);
    // The job finished after supersede, so its ticket reads as not current and its result 1 is
    // dropped; only 2, from the new round, arrives.
    EXPECT_FALSE(seenCurrent.get_future().get());
    EXPECT_EQ(context.applied, std::vector<int> {2});

    // A result already queued when the round changes is dropped too.
    context.runValue(3);
    // After waitForDone the result 3 sits in the event queue; superseding before processEvents
    // shows that delivery checks the round too.
    pool.waitForDone();
    context.work.supersede();
    QCoreApplication::processEvents();
    EXPECT_EQ(context.applied, std::vector<int> {2});
}

TEST_F(WorkerPoolTest, DestroyingTheContextWithWorkInFlightNeitherWaitsNorApplies)
{
    WorkerPool pool(QStringLiteral("test teardown"));
    std::promise<void> gate;
    auto blocked = std::make_unique<Context>(pool);
    blocked->runValue(1, gate.get_future().share());
    auto queued = std::make_unique<Context>(pool);
    queued->runValue(2);
    // Destroyed while its work is blocked on the gate: this returns at once.
    blocked.reset();
    gate.set_value();
    // By now the result for queued has been posted but not yet delivered.
    pool.waitForDone();
    // Destroyed with its result queued and not yet delivered.
    queued.reset();
    QCoreApplication::processEvents();

    // The pool serves the next object normally.
    Context next(pool);
    next.runValue(3);
    settle(pool);
    EXPECT_EQ(next.applied, std::vector<int> {3});
}

TEST_F(WorkerPoolTest, DestroyingThePoolWaitsForItsWork)
{
    std::promise<void> gate;
    bool finished = false;
    {
        WorkerPool pool(QStringLiteral("test join"), 2);
        pool.start([shared = gate.get_future().share(), &finished] {
            shared.wait();
            finished = true;
        });
        // The jthread is destroyed before the pool at the end of the scope, so the gate is open by
        // the time the pool's destructor waits for the job.
        std::jthread opener([&gate] { gate.set_value(); });
    }
    // finished is set inside the worker, so its being true right after the block shows the pool's
    // destructor waited for the job.
    EXPECT_TRUE(finished);
}

TEST_F(WorkerPoolTest, APoolOfReadsLeavesStuckWorkRunningAndDropsWhatWasQueued)
{
    std::promise<void> started;
    std::promise<void> gate;
    auto stuckDone = std::make_shared<std::promise<void>>();
    auto queuedRan = std::make_shared<std::atomic<bool>>(false);
    {
        // With leaveWorkInFlight, destruction returns without waiting for the stuck job and drops
        // the job still queued behind it.
        WorkerPool pool(QStringLiteral("test reads"), 1, WorkerPool::Teardown::leaveWorkInFlight);
        // The job outlives the pool, so its completion promise is held through a shared_ptr
        // instead of the pool's scope.
        pool.start([&started, shared = gate.get_future().share(), stuckDone] {
            started.set_value();
            shared.wait();
            stuckDone->set_value();
        });
        pool.start([queuedRan] { *queuedRan = true; });
        started.get_future().wait();
        // Destroyed while its only thread is stuck: this returns at once.
    }
    gate.set_value();
    // Waiting here lets the abandoned job finish before the test checks the flag and returns.
    stuckDone->get_future().wait();
    EXPECT_FALSE(*queuedRan);

    // An idle pool of reads goes away like any other.
    {
        WorkerPool idle(QStringLiteral("test idle reads"), 1, WorkerPool::Teardown::leaveWorkInFlight);
    }
}

} // namespace
} // namespace bytemere
