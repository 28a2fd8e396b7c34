#include "app/model/app/RemovalRun.h"
#include "core/decisions/HomePath.h"
#include "core/decisions/RecordingFileRemover.h"

#include "tests/support/GateRemover.h"
#include "tests/support/TemporaryFolder.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <stdexcept>
#include <system_error>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bytemere {
namespace {

using ::testing::ElementsAre;
using testing::GateRemover;
using ::testing::IsEmpty;

const std::string home = "/home/user";

StagedItem staged(const std::string& path, SafetyClass safety = SafetyClass::disposable)
{
    return StagedItem {abbreviateHome(path, home), 1, 10, false, std::nullopt, safety};
}

RemovalRun::Item item(const std::string& path, std::int64_t bytes = 10, bool fromTrash = false)
{
    return RemovalRun::Item {
        path, fromTrash ? RemovalMethod::deletePermanently : RemovalMethod::moveToTrash, fromTrash, bytes};
}

class RemovalRunTest : public ::testing::Test {
protected:
    RemovalRun::Services services(std::shared_ptr<FileRemover> remover, const std::vector<StagedItem>& list)
    {
        return RemovalRun::Services {
            std::move(remover), StagingIndex(list, home), home, {}, [this](const std::string& path) {
                const std::scoped_lock lock(mutex);
                const auto found = absent.find(path);
                return found != absent.end() ? PathPresence::absent : PathPresence::present;
            }};
    }

    // Takes slices until the run ends, as the main thread does when woken.
    static std::vector<RemovalRun::Outcome> drain(RemovalRun& run)
    {
        std::vector<RemovalRun::Outcome> outcomes;
        for (;;) {
            RemovalRun::Slice slice = run.take();
            outcomes.insert(outcomes.end(), slice.outcomes.begin(), slice.outcomes.end());
            if (slice.finished) {
                return outcomes;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::mutex mutex;
    std::set<std::string> absent; // paths the presence probe reports gone, and their folders present
    std::atomic<int> wakes {0};
};

TEST_F(RemovalRunTest, EachItemIsCheckedAtItsTurnAndTheReportCountsWhatHappened)
{
    const std::string removed = home + "/a.bin";
    const std::string inTrash = home + "/.local/share/Trash/files/old.bin";
    const std::string unstaged = home + "/b.bin";
    const std::string required = home + "/lib/x";
    const std::string denied = home + "/c.bin";
    const std::string gone = home + "/d.bin";
    auto remover = std::make_shared<GateRemover>(std::map<std::string, std::function<void()>> {
        {denied, [] { throw std::system_error(EACCES, std::generic_category(), "denied"); }},
        {gone, [] { throw std::system_error(ENOENT, std::generic_category(), "gone"); }}});
    remover->allow(100);
    absent.insert(gone);

    RemovalRun run(
        {item(removed, 100), item(inTrash, 7, true), item(unstaged), item(required), item(denied), item(gone)},
        RemovalMethod::moveToTrash,
        services(remover,
            {staged(removed), staged(inTrash), staged(required, SafetyClass::required), staged(denied), staged(gone)}),
        [this] { ++wakes; });
    const std::vector<RemovalRun::Outcome> outcomes = drain(run);

    ASSERT_EQ(outcomes.size(), 6U);
    EXPECT_FALSE(outcomes[0].error);
    EXPECT_FALSE(outcomes[1].error);
    EXPECT_EQ(outcomes[2].error, "This item is no longer staged, so Bytemere left it in place.");
    EXPECT_TRUE(outcomes[3].error); // the policy refuses it
    EXPECT_TRUE(outcomes[4].permissionDenied);
    EXPECT_TRUE(outcomes[5].vanished);
    EXPECT_GE(wakes.load(), 1);

    // Only the allowed items reached the remover, the one inside a Trash deleted from it.
    const std::vector<RecordingFileRemover::Removal> removals = remover->removals();
    ASSERT_EQ(removals.size(), 2U);
    EXPECT_EQ(removals[1].method, RemovalMethod::deletePermanently);

    const RemovalReport& report = run.report();
    EXPECT_EQ(report.method, RemovalMethod::moveToTrash);
    EXPECT_EQ(report.removedCount, 2);
    EXPECT_EQ(report.removedBytes, 107);
    EXPECT_EQ(report.emptiedFromTrash, 1);
    ASSERT_EQ(report.failures.size(), 3U); // the vanished item is gone, not failed
    EXPECT_EQ(report.failures[0].path, unstaged);
    EXPECT_THAT(run.removed(), ElementsAre(removed, inTrash));
    EXPECT_THAT(run.vanished(), ElementsAre(gone));
}

TEST_F(RemovalRunTest, StoppingEndsTheRunAfterTheItemBeingRemoved)
{
    const std::vector<std::string> paths {home + "/a", home + "/b", home + "/c"};
    auto remover = std::make_shared<GateRemover>();
    RemovalRun run({item(paths[0]), item(paths[1]), item(paths[2])}, RemovalMethod::moveToTrash,
        services(remover, {staged(paths[0]), staged(paths[1]), staged(paths[2])}), [] {});
    remover->waitUntilEntered(1);
    run.stop();
    remover->allow(1);
    const std::vector<RemovalRun::Outcome> outcomes = drain(run);
    ASSERT_EQ(outcomes.size(), 1U);
    EXPECT_THAT(run.removed(), ElementsAre(paths[0]));
    EXPECT_EQ(remover->removals().size(), 1U);
    EXPECT_EQ(run.report().removedCount, 1);
}

TEST_F(RemovalRunTest, FinishingNowTakesWhatIsLeftAndGoingAwayMidItemWaitsForIt)
{
    const std::vector<std::string> paths {home + "/a", home + "/b", home + "/c"};
    auto remover = std::make_shared<GateRemover>();
    {
        RemovalRun run({item(paths[0]), item(paths[1]), item(paths[2])}, RemovalMethod::moveToTrash,
            services(remover, {staged(paths[0]), staged(paths[1]), staged(paths[2])}), [] {});
        remover->allow(1);
        remover->waitUntilEntered(2); // the first removed, the second held
        // Asked before the second is let through, so the run never starts the third.
        run.stop();
        std::thread release([&remover] { remover->allow(2); });
        // The first outcome was never taken: finishing now brings it and the second in.
        const RemovalRun::Slice rest = run.finishNow();
        release.join();
        EXPECT_TRUE(rest.finished);
        EXPECT_EQ(rest.outcomes.size(), 2U);
        EXPECT_THAT(run.removed(), ElementsAre(paths[0], paths[1]));
    }
    EXPECT_EQ(remover->removals().size(), 2U);

    // Destroyed while the remover holds an item: it waits for that item, tries no other.
    auto held = std::make_shared<GateRemover>();
    std::thread release;
    {
        RemovalRun run({item(paths[0]), item(paths[1])}, RemovalMethod::moveToTrash,
            services(held, {staged(paths[0]), staged(paths[1])}), [] {});
        held->waitUntilEntered(1);
        // The stop is asked here, not left to the destructor, so a slow machine cannot let the held item
        // through before the destructor asks it and have the run wait on the second for ever.
        run.stop();
        release = std::thread([&held] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            held->allow(1);
        });
    }
    release.join();
    EXPECT_EQ(held->removals().size(), 1U);
}

TEST_F(RemovalRunTest, AnEmptyRunFinishesAtOnce)
{
    RemovalRun run({}, RemovalMethod::deletePermanently, services(std::make_shared<RecordingFileRemover>(), {}),
        [this] { ++wakes; });
    const std::vector<RemovalRun::Outcome> outcomes = drain(run);
    EXPECT_THAT(outcomes, IsEmpty());
    EXPECT_EQ(run.report().removedCount, 0);
    EXPECT_EQ(wakes.load(), 1);
}

} // namespace
} // namespace bytemere
