#include "app/model/common/StoreSaves.h"

#include "tests/support/QtEvents.h"

#include <QCoreApplication>

#include <atomic>
#include <future>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bytemere {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A disk that holds one number and fails every write while `failing` is set.
struct FakeDisk {
    std::mutex mutex;
    std::vector<int> writes;
    std::atomic<bool> failing = false;
};

// What the owner of a store sees: the state on screen, and what it was told.
class Owner : public QObject {
public:
    Owner(WorkerPool& pool, std::shared_ptr<FakeDisk> disk)
        : saves(pool, this, 0,
            [disk](const int& state) {
                if (disk->failing) {
                    throw std::runtime_error("No space left on device");
                }
                const std::lock_guard lock(disk->mutex);
                disk->writes.push_back(state);
                return state * 10;
            },
            {[this](const int&, int written) { derived.push_back(written); },
                [this](const int& kept, const QString& reason, bool answered) {
                    shown = kept;
                    failures.push_back(reason);
                    failureWasAnswered.push_back(answered);
                }})
    {
    }

    void change(int state, std::function<void(bool)> answer = {})
    {
        shown = state;
        saves.save(state, std::move(answer));
    }

    int shown = 0;
    std::vector<int> derived;
    std::vector<QString> failures;
    std::vector<bool> failureWasAnswered;
    StoreSaves<int, int> saves;
};

class StoreSavesTest : public ::testing::Test {
protected:
    StoreSavesTest() { testing::qtApplication(); }

    void settle()
    {
        pool.waitForDone();
        QCoreApplication::processEvents();
    }

    // Holds the worker until the returned promise is kept.
    std::promise<void> holdWorker()
    {
        std::promise<void> gate;
        pool.start([held = gate.get_future().share()] { held.wait(); });
        return gate;
    }

    WorkerPool pool {QStringLiteral("test store saves")};
    std::shared_ptr<FakeDisk> disk = std::make_shared<FakeDisk>();
};

TEST_F(StoreSavesTest, TheNewestStateIsWrittenAndWhatTheWriteGaveArrivesInOrder)
{
    Owner owner(pool, disk);
    std::promise<void> gate = holdWorker();
    std::vector<bool> answers;
    owner.change(1, [&](bool saved) { answers.push_back(saved); });
    owner.change(2);
    owner.change(3);
    gate.set_value();
    settle();
    // The states replaced before their turn never reach the disk; their callers hear of the newest.
    EXPECT_THAT(disk->writes, ElementsAre(3));
    EXPECT_THAT(answers, ElementsAre(true));
    EXPECT_THAT(owner.derived, ElementsAre(30));
    EXPECT_EQ(owner.saves.saved(), 3);
    EXPECT_THAT(owner.failures, IsEmpty());
}

TEST_F(StoreSavesTest, AFailedWritePutsBackTheLastStateWritten)
{
    Owner owner(pool, disk);
    owner.change(1);
    settle();
    disk->failing = true;
    owner.change(2);
    owner.change(3);
    EXPECT_EQ(owner.shown, 3); // shown at once
    settle();
    EXPECT_EQ(owner.shown, 1);
    EXPECT_EQ(owner.saves.saved(), 1);
    EXPECT_THAT(owner.failures, ElementsAre(QStringLiteral("No space left on device")));
    EXPECT_THAT(owner.failureWasAnswered, ElementsAre(false));
    EXPECT_THAT(owner.derived, ElementsAre(10)); // nothing derived from what was not written

    // A caller that waits hears of the failure, and the owner knows it was told.
    std::optional<bool> answer;
    owner.change(4, [&](bool saved) { answer = saved; });
    settle();
    EXPECT_EQ(answer, false);
    EXPECT_EQ(owner.shown, 1);
    EXPECT_THAT(owner.failureWasAnswered, ElementsAre(false, true));
}

TEST_F(StoreSavesTest, AFailureFollowedByANewerChangeLeavesTheDecisionToItsWrite)
{
    Owner owner(pool, disk);
    disk->failing = true;
    std::optional<bool> first;
    owner.change(1, [&](bool saved) { first = saved; });
    pool.waitForDone(); // written and failed; the answer waits in the event queue
    disk->failing = false;
    owner.change(2); // built on the change that failed, which it carries to the disk
    settle();
    EXPECT_THAT(disk->writes, ElementsAre(2));
    EXPECT_EQ(owner.shown, 2);
    EXPECT_EQ(first, true);
    EXPECT_THAT(owner.failures, IsEmpty());
}

TEST_F(StoreSavesTest, AnOwnerGoneBeforeTheAnswerStillHasItsStateWritten)
{
    std::promise<void> gate = holdWorker();
    bool answered = false;
    {
        Owner owner(pool, disk);
        owner.change(7, [&](bool) { answered = true; });
    }
    gate.set_value();
    settle();
    EXPECT_THAT(disk->writes, ElementsAre(7));
    EXPECT_FALSE(answered);
}

} // namespace
} // namespace bytemere
