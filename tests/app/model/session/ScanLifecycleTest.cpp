// Whole scans through the real engine over the demonstration trees and gated in-memory trees.
#include "SessionTestSupport.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/ScanFixture.h"
#include "core/scan/VirtualFSBuilder.h"
#include "tests/support/TemporaryFolder.h"

#include <QTest>

#include <QSignalSpy>

#include <condition_variable>
#include <mutex>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using namespace std::chrono_literals;
using testing::qtApplication;

// Runs everything already queued for the main thread.
void drainEventQueue()
{
    // Each pass runs the events already posted, so events that handlers post in turn run on a
    // later pass; twenty is a fixed bound, not a check that the queue is empty.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
    }
}

// Builds a fresh engine with the built-in rules for the fixture's home and scans synchronously,
// giving the reference result a session is compared against; callers pass the session's own
// scanOptions so both scans use the same options.
ScanResult engineScan(const ScanFixture& fixture, const std::string& root, const ScanOptions& options)
{
    ScanEngine engine(
        fixture.fileSystem, std::make_shared<const HeuristicsDatabase>(HeuristicsDatabase::builtIn(fixture.homePath)));
    return engine.scan(root, options);
}

// The session's tree holds exactly the folders of `expected`, with its totals.
void expectTree(const ScanSessionModel& session, const ScanResult& expected)
{
    // An ASSERT here only leaves this helper, not the calling test; the later checks would
    // dereference the missing root or summary.
    ASSERT_NE(session.root(), nullptr);
    ASSERT_TRUE(session.summary());
    EXPECT_EQ(session.summary()->totalBytes, expected.summary.totalBytes);
    EXPECT_EQ(session.root()->totalBytes(), expected.summary.totalBytes);
    // One node per directory record of the engine's result, with no extra nodes in the session
    // tree.
    EXPECT_EQ(session.nodeCount(), expected.directories.size());
    for (const DirRecord& record : expected.directories) {
        // Nodes are found by path, so the comparison does not depend on the session giving folders
        // the engine's ids; the id is used only to look up the engine's own aggregate.
        const DirNode* node = session.nodeForPath(record.path);
        ASSERT_NE(node, nullptr) << record.path;
        const DirAggregate& aggregate = expected.aggregates.at(record.id);
        EXPECT_EQ(node->totalBytes(), aggregate.totalBytes) << record.path;
        EXPECT_EQ(node->totalCount(), aggregate.totalCount) << record.path;
        EXPECT_EQ(node->bytesByCategory(), aggregate.bytesByCategory) << record.path;
        EXPECT_EQ(node->flags(), aggregate.flags) << record.path;
    }
    // Only the number of notable files is compared, not their contents.
    EXPECT_EQ(session.fileInstances().size(), expected.notableFiles.size());
    // The session's category totals must equal the root's per-category bytes after the whole scan.
    EXPECT_EQ(session.categoryTotals(), session.root()->bytesByCategory());
}

// Each test runs once per fixture name given by INSTANTIATE_TEST_SUITE_P below.
class ScanLifecycleTest : public ::testing::TestWithParam<std::string> {
protected:
    // A Qt application must exist before QSignalSpy waits or events are processed.
    void SetUp() override { qtApplication(); }
};

// Waits for the current scan to end, on the session's own signal.
bool waitUntilIdle(ScanSessionModel& session)
{
    // The signal fires on any change of the flag, so the loop checks isScanning again after each
    // one; ten seconds with no change at all counts as a hang.
    QSignalSpy scanning(&session, &ScanSessionModel::isScanningChanged);
    while (session.isScanning()) {
        if (!scanning.wait(10000)) {
            return false;
        }
    }
    return true;
}

TEST_P(ScanLifecycleTest, StreamingScanBuildsTheSameTreeAsTheEngine)
{
    const ScanFixture fixture = *Fixtures::named(GetParam());
    const HeuristicsDatabase heuristics = HeuristicsDatabase::builtIn(fixture.homePath);
    ScanSessionModel session(heuristics, fixture.fileSystem, fixture.referenceDateSec);

    ScanEngine engine(fixture.fileSystem, std::make_shared<const HeuristicsDatabase>(heuristics));
    // The reference scan runs before the session's, on the same file system and with the session's
    // options.
    const ScanResult expected = engine.scan(fixture.rootPath, session.scanOptions());

    session.scan(fixture.rootPath);
    // scan returns at once and streams on a worker, so the flag is already set here.
    EXPECT_TRUE(session.isScanning());
    ASSERT_TRUE(waitUntilIdle(session));

    EXPECT_EQ(session.root()->path(), fixture.rootPath);
    expectTree(session, expected);
    // Both the scan position and any failure are cleared once a scan ends normally.
    EXPECT_FALSE(session.scanPosition());
    EXPECT_FALSE(session.failureMessage());
}

TEST_P(ScanLifecycleTest, OneShotScanAppliesTheWholeResultOnce)
{
    const ScanFixture fixture = *Fixtures::named(GetParam());
    ScanSessionModel session(
        HeuristicsDatabase::builtIn(fixture.homePath), fixture.fileSystem, fixture.referenceDateSec);
    const ScanResult expected = engineScan(fixture, fixture.rootPath, session.scanOptions());
    int finished = 0;
    // Counts calls of the finish callback, which the completion below expects to have run once
    // before it.
    session.setOnScanFinished([&] { ++finished; });
    QSignalSpy versions(&session, &ScanSessionModel::versionChanged);
    const qint64 instances = session.instancesVersion();

    bool completed = false;
    // The completion runs after the scanning flag is cleared and after the finish callback.
    session.scanWithCompletion(fixture.rootPath, [&] {
        completed = true;
        EXPECT_FALSE(session.isScanning());
        EXPECT_EQ(finished, 1);
    });
    ASSERT_TRUE(waitUntilIdle(session));
    EXPECT_TRUE(completed);
    expectTree(session, expected);
    // The whole result lands as one change: version reaches 1 with a single versionChanged, and
    // the instances version moves by exactly one.
    EXPECT_EQ(session.version(), 1);
    EXPECT_EQ(session.instancesVersion(), instances + 1);
    EXPECT_EQ(versions.count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, ScanLifecycleTest,
    ::testing::Values("busy-developer", "mostly-system", "long-tail-heavy"), [](const auto& info) {
        // Test names allow no hyphens, so "busy-developer" becomes "busydeveloper".
        std::string name = info.param;
        std::erase(name, '-');
        return name;
    });

class ScanSessionLifecycleTest : public ::testing::Test {
protected:
    ScanSessionLifecycleTest() { qtApplication(); }

    const ScanFixture fixture = Fixtures::busyDeveloper();
    const HeuristicsDatabase heuristics = HeuristicsDatabase::builtIn(fixture.homePath);
};

TEST_F(ScanSessionLifecycleTest, ANewScanDropsEveryEventOfTheOneItReplaced)
{
    ScanSessionModel session(heuristics, fixture.fileSystem, fixture.referenceDateSec);
    // The second scan covers a subfolder of the first, so its tree differs from the first scan's.
    const std::string second = fixture.rootPath + "/src";
    const ScanResult expected = engineScan(fixture, second, session.scanOptions());
    int finished = 0;
    session.setOnScanFinished([&] { ++finished; });

    // The first scan's events are queued or still coming when the second starts.
    session.scan(fixture.rootPath);
    // Started before the first has delivered everything, so the first scan's events are still
    // queued or on their way.
    session.scan(second);
    ASSERT_TRUE(waitUntilIdle(session));
    // Running the queue after idle gives any late event of the first scan its chance to change the
    // tree before the checks.
    drainEventQueue();

    EXPECT_EQ(session.root()->path(), second);
    expectTree(session, expected);
    // Only the second scan reaches its finish; the replaced one never reports.
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(session.requestedPath(), std::optional<std::string>(second));
}

TEST_F(ScanSessionLifecycleTest, AScanReplacedInTheMiddleOfItsWalkChangesNothingLater)
{
    // Reads under the root's src folder wait at the gate until it is opened, so the first scan
    // stays in the middle of its walk.
    auto gated = std::make_shared<testing::GatedFileSystem>(fixture.fileSystem, fixture.rootPath + "/src");
    ScanSessionModel session(heuristics, gated, fixture.referenceDateSec);
    const testing::GateOpener opener {*gated};
    // The second root lies outside the gated folder, so its scan runs to the end while the first
    // is held.
    const std::string second = fixture.rootPath + "/Library/Caches";
    const ScanResult expected = engineScan(fixture, second, session.scanOptions());

    session.scan(fixture.rootPath);
    session.scan(second);
    ASSERT_TRUE(waitUntilIdle(session));
    // The gate opens only after the second scan ended, letting the first walk resume; whatever it
    // sends now must leave the second tree unchanged.
    gated->open();
    drainEventQueue();
    expectTree(session, expected);
}

TEST_F(ScanSessionLifecycleTest, CancelKeepsThePartialTreeAndAppliesNothingMore)
{
    auto gated = std::make_shared<testing::GatedFileSystem>(fixture.fileSystem, fixture.rootPath + "/src");
    ScanSessionModel session(heuristics, gated, fixture.referenceDateSec);
    const testing::GateOpener opener {*gated};
    QSignalSpy finished(&session, &ScanSessionModel::scanFinished);

    session.scan(fixture.rootPath);
    // Lets part of the walk arrive before cancelling, so a partial tree exists to keep.
    drainEventQueue();
    session.cancel();
    // cancel takes effect at once, without waiting for the held walk.
    EXPECT_FALSE(session.isScanning());
    EXPECT_FALSE(session.scanPosition());
    // Snapshot before the gate opens: the resumed walk must add no node and bump no version.
    const std::size_t nodes = session.nodeCount();
    const qint64 version = session.version();

    gated->open();
    drainEventQueue();
    EXPECT_EQ(session.nodeCount(), nodes);
    EXPECT_EQ(session.version(), version);
    // A cancelled scan never emits scanFinished.
    EXPECT_EQ(finished.count(), 0);
    EXPECT_FALSE(session.isScanning());
}

TEST_F(ScanSessionLifecycleTest, StoppingTheWalkFinishesTheScanWithItsPartialTree)
{
    auto gated = std::make_shared<testing::GatedFileSystem>(fixture.fileSystem, fixture.rootPath + "/src");
    ScanSessionModel session(heuristics, gated, fixture.referenceDateSec);
    const testing::GateOpener opener {*gated};

    session.scan(fixture.rootPath);
    // Stopping the engine's walk instead of the session lets the session finish normally with what
    // arrived, marked as cancelled in its summary.
    session.engine().cancel();
    gated->open();
    ASSERT_TRUE(waitUntilIdle(session));
    ASSERT_TRUE(session.summary());
    EXPECT_TRUE(session.summary()->wasCancelled);
}

// Stopped while a folder it listed is still being read: that folder stays in the tree, never counted in
// its parent, and taking it out leaves the footer's count and the root's as they were, while a folder
// that was read takes itself and all it holds out of them.
TEST_F(ScanSessionLifecycleTest, AfterAStopARemovalTakesOutOfTheCountsOnlyWhatWasCountedThere)
{
    // The walk takes the last folder first: z-big's files send the records of its siblings before the
    // walk reaches a-held, whose read waits at the gate.
    VirtualFSBuilder builder("/r", 1);
    // Files only exist through their folders here: a-held and m hold 10 bytes each, z-big holds
    // 5000 one-byte files.
    builder.addFile("/r/a-held/f", 10);
    builder.addFile("/r/m/f", 10);
    for (int i = 0; i < 5000; ++i) {
        builder.addFile("/r/z-big/f" + std::to_string(i), 1);
    }
    auto gated = std::make_shared<testing::GatedFileSystem>(
        std::make_shared<const InMemoryFileSystem>(builder.build()), "/r/a-held");
    ScanSessionModel session(heuristics, gated, fixture.referenceDateSec);
    const testing::GateOpener opener {*gated};

    session.scan("/r");
    // Waits until a-held is listed, which means its parent's listing arrived while its own read
    // waits at the gate.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session.nodeForPath("/r/a-held") != nullptr; }, 30000));
    session.engine().cancel();
    gated->open();
    ASSERT_TRUE(waitUntilIdle(session));
    ASSERT_TRUE(session.summary());
    ASSERT_TRUE(session.summary()->wasCancelled);

    const DirNode* listed = session.nodeForPath("/r/a-held");
    ASSERT_NE(listed, nullptr);
    // A folder whose read never finished adds nothing to its parent's totals.
    ASSERT_FALSE(listed->countedInParent());
    EXPECT_EQ(listed->totalCount(), 0);
    const std::int32_t count = session.root()->totalCount();
    // 1 for m, 1 for m/f, 1 for z-big and 5000 for its files gives 5003.
    ASSERT_EQ(count, 5003) << "m, m/f, z-big and its files";
    ASSERT_EQ(session.summary()->totalCount, count);

    // Removing the unread folder leaves both counts at 5003, since it was never counted there.
    ASSERT_TRUE(session.removePath("/r/a-held"));
    EXPECT_EQ(session.root()->totalCount(), count) << "the folder was never counted";
    EXPECT_EQ(session.summary()->totalCount, count);

    // Removing m takes out m and its one file: 5003 − 2 = 5001.
    ASSERT_TRUE(session.removePath("/r/m"));
    EXPECT_EQ(session.root()->totalCount(), count - 2);
    EXPECT_EQ(session.summary()->totalCount, count - 2);
}

TEST_F(ScanSessionLifecycleTest, ACancelledOneShotScanNeverCompletes)
{
    auto gated = std::make_shared<testing::GatedFileSystem>(fixture.fileSystem, fixture.rootPath + "/src");
    ScanSessionModel session(heuristics, gated, fixture.referenceDateSec);
    const testing::GateOpener opener {*gated};
    bool completed = false;

    session.scanWithCompletion(fixture.rootPath, [&] { completed = true; });
    EXPECT_TRUE(session.isScanning());
    session.cancel();
    gated->open();
    // Shutdown also clears the tree, so the root is gone below.
    session.shutdown(); // drops whatever the worker still delivers
    drainEventQueue();
    EXPECT_FALSE(completed);
    EXPECT_EQ(session.root(), nullptr);
    EXPECT_FALSE(session.isScanning());
}

TEST_F(ScanSessionLifecycleTest, AScanThatCannotStartKeepsItsMessageAndFolder)
{
    ScanSessionModel session(heuristics, fixture.fileSystem, fixture.referenceDateSec);
    int finished = 0;
    session.setOnScanFinished([&] { ++finished; });
    const std::string missing = fixture.rootPath + "/missing";

    // The root does not exist, so the scan fails before any walk.
    session.scan(missing);
    ASSERT_TRUE(waitUntilIdle(session));
    EXPECT_EQ(session.failureMessage(), std::optional<std::string>("Cannot stat root: " + missing));
    EXPECT_EQ(session.requestedPath(), std::optional<std::string>(missing));
    EXPECT_EQ(session.root(), nullptr);
    // The failure itself is one change, raising the version to 1 with no tree.
    EXPECT_EQ(session.version(), 1);
    EXPECT_FALSE(session.summary());

    // The one-shot scan fails the same way instead of applying an empty success, and completes.
    bool completed = false;
    session.scanWithCompletion(missing, [&] { completed = true; });
    // The old failure is cleared as soon as the new scan starts, before it fails again.
    EXPECT_FALSE(session.failureMessage()); // a new scan starts without the old failure
    ASSERT_TRUE(waitUntilIdle(session));
    EXPECT_TRUE(completed);
    EXPECT_EQ(session.failureMessage(), std::optional<std::string>("Cannot stat root: " + missing));
    EXPECT_FALSE(session.summary());
    // Failed scans never call the finish callback.
    EXPECT_EQ(finished, 0);

    // Rescanning the requested folder after a failure works like any scan.
    session.scan(fixture.rootPath);
    ASSERT_TRUE(waitUntilIdle(session));
    EXPECT_FALSE(session.failureMessage());
    EXPECT_TRUE(session.summary());
}

TEST_F(ScanSessionLifecycleTest, ARootThatIsNowAFileSaysSoInsteadOfGone)
{
    // The disk holds a file where the root was; the scan's own file system holds nothing there.
    testing::TemporaryFolder folder;
    folder.write("was-a-folder", "now a file");
    const std::string root = folder / "was-a-folder";
    ScanSessionModel session(heuristics, fixture.fileSystem, fixture.referenceDateSec);
    QSignalSpy failures(&session, &ScanSessionModel::failureMessageChanged);
    // The scan's own file system has no such path, so the first failure is the stat failure; the
    // wait below lasts until that message is replaced by one about what the disk now holds there.
    session.scan(root);
    ASSERT_TRUE(waitUntilIdle(session));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return session.failureMessage() != std::optional<std::string>("Cannot stat root: " + root); }, 10000));
    EXPECT_EQ(session.failureMessage(), std::optional<std::string>("\u201C" + root + "\u201D isn\u2019t a folder."));
}

TEST_F(ScanSessionLifecycleTest, ARebuiltDatabaseTakesEffectAtTheNextScan)
{
    // Starts with an empty database, so the first engine knows no rules.
    ScanSessionModel session(HeuristicsDatabase(), fixture.fileSystem, fixture.referenceDateSec);
    QSignalSpy engines(&session, &ScanSessionModel::engineChanged);
    const ScanEngine* first = &session.engine();

    // A pending database changes neither the engine nor its signal until a scan starts.
    session.setPendingHeuristics(heuristics);
    EXPECT_TRUE(session.pendingHeuristics());
    EXPECT_EQ(engines.count(), 0);

    // Starting the scan swaps in the pending database and builds a new engine, once.
    session.scan(fixture.rootPath);
    EXPECT_FALSE(session.pendingHeuristics());
    EXPECT_EQ(engines.count(), 1);
    EXPECT_NE(&session.engine(), first);
    EXPECT_FALSE(session.heuristics().rules().empty());
    ASSERT_TRUE(waitUntilIdle(session));
    // The new rules found instances, which an empty database could not.
    EXPECT_FALSE(session.ruleDirInstances().empty());

    // Without a pending database a rescan keeps the same engine.
    session.scan(fixture.rootPath);
    EXPECT_EQ(engines.count(), 1);
    ASSERT_TRUE(waitUntilIdle(session));
}

TEST_F(ScanSessionLifecycleTest, DrainingYieldsToTheEventLoopWhenASliceRunsOutOfTime)
{
    // Every reading of this clock is 11 ms later: one event uses up a slice.
    auto now = std::make_shared<std::chrono::steady_clock::time_point>();
    // The clock advances by 11 ms on every reading, so time runs out after the first event of each
    // slice.
    ScanSessionModel::Clock ticking = [now] { return *now += 11ms; };
    const ScanFixture longTail = Fixtures::longTailHeavy();
    ScanSessionModel session(
        HeuristicsDatabase::builtIn(longTail.homePath), longTail.fileSystem, longTail.referenceDateSec, ticking);
    const ScanResult expected = engineScan(longTail, longTail.rootPath, session.scanOptions());

    session.scan(longTail.rootPath);
    ASSERT_TRUE(waitUntilIdle(session));
    expectTree(session, expected);
    // 33 ms allows three readings of 11 ms per slice; a drain that kept going after its time ran
    // out would record a longer slice.
    EXPECT_LE(session.longestDrainSlice(), 33ms);
}

TEST_F(ScanSessionLifecycleTest, RemovalsAndResetsInTheMiddleOfAScanLeaveNothingDangling)
{
    ScanSessionModel session(heuristics, fixture.fileSystem, fixture.referenceDateSec);
    bool removed = false;
    // Fires on every version change; while scanning it removes the root's first child once, so a
    // removal falls between deltas still arriving.
    QObject::connect(&session, &ScanSessionModel::versionChanged, &session, [&] {
        DirNode* root = session.root();
        if (removed || root == nullptr || root->children().empty() || !session.isScanning()) {
            return;
        }
        // Set from removePath's result, so the removal is tried again on later changes until one
        // succeeds.
        removed = session.removePath(root->children().front()->path());
    });
    session.scan(fixture.rootPath);
    ASSERT_TRUE(waitUntilIdle(session));
    EXPECT_TRUE(removed);
    // Every child points back to its parent and is still reachable by its id, so no removed node
    // is left linked.
    const auto expectLinked = [&session] {
        session.forEachNode([&session](const DirNode& node) {
            for (const DirNode* child : node.children()) {
                EXPECT_EQ(child->parent(), &node);
                EXPECT_EQ(session.nodeForID(child->id()), child);
            }
        });
    };
    expectLinked();

    // A reset while the walk still sends empties the tree at once. Whatever the walk sends afterwards
    // (callers cancel before they reset, so only a test does this) still builds a linked tree.
    session.scan(fixture.rootPath);
    // Reset without cancelling, while the walk is still sending.
    session.reset();
    EXPECT_EQ(session.root(), nullptr);
    EXPECT_EQ(session.nodeCount(), 0u);
    drainEventQueue();
    expectLinked();
    session.scan(fixture.rootPath);
    ASSERT_TRUE(waitUntilIdle(session));
    // After that, a fresh scan still builds exactly the engine's tree.
    expectTree(session, engineScan(fixture, fixture.rootPath, session.scanOptions()));
}

// A streaming scan's session destroyed in the middle is TeardownNeverWaitsForAReadStuckOnAStalledMount's
// first case; a one-shot scan also has a completion, which must never run.
TEST_F(ScanSessionLifecycleTest, DestroyingTheSessionInTheMiddleOfAScanStopsIt)
{
    auto gated = std::make_shared<testing::GatedFileSystem>(fixture.fileSystem, fixture.rootPath);
    auto session = std::make_unique<ScanSessionModel>(heuristics, gated, fixture.referenceDateSec);
    bool completed = false;
    session->scanWithCompletion(fixture.rootPath, [&completed] { completed = true; });
    // Returns once the scan reached the gate, so the session is destroyed in the middle of a read.
    ASSERT_TRUE(gated->waitForHeldRead());
    session.reset();
    gated->open();
    // Only the test's pointer is left when the scan's threads have dropped their hold on the file
    // system.
    EXPECT_TRUE(testing::runEventsUntil([&gated] { return gated.use_count() == 1; })) << "the scan's threads ended";
    drainEventQueue();
    // At least one read went through the gate after it opened.
    EXPECT_GE(gated->passedReads(), 1);
    EXPECT_FALSE(completed);
}

// Quitting, closing the session or starting another scan never waits for a scan stuck in a read, as on
// a stalled network mount: its threads are left to end on their own once the read returns, and they
// deliver nothing more.
TEST_F(ScanSessionLifecycleTest, TeardownNeverWaitsForAReadStuckOnAStalledMount)
{
    // Three teardowns, each for a streaming and a one-shot scan: six cases in all.
    enum class Teardown { destroy, shutdown, replace };
    for (const Teardown teardown : {Teardown::destroy, Teardown::shutdown, Teardown::replace}) {
        for (const bool oneShot : {false, true}) {
            auto gated = std::make_shared<testing::GatedFileSystem>(fixture.fileSystem, fixture.rootPath + "/src");
            // A weak pointer shows when every owner of the gated file system, the scan's threads
            // included, has let go.
            const std::weak_ptr<const FileSystem> held = gated;
            auto session = std::make_unique<ScanSessionModel>(heuristics, gated, fixture.referenceDateSec);
            if (oneShot) {
                session->scanWithCompletion(fixture.rootPath, [] { ADD_FAILURE() << "a stopped scan completed"; });
            } else {
                session->scan(fixture.rootPath);
            }
            ASSERT_TRUE(gated->waitForHeldRead());
            switch (teardown) {
            case Teardown::destroy: session.reset(); break;
            case Teardown::shutdown:
                session->shutdown();
                EXPECT_FALSE(session->isScanning());
                break;
            case Teardown::replace:
                session->scan(fixture.rootPath + "/Library");
                ASSERT_TRUE(waitUntilIdle(*session));
                break;
            }
            // Still held reads prove the teardown returned without waiting for the stuck read.
            EXPECT_GT(gated->heldReads(), 0) << "returned while the read is still stuck";

            gated->open();
            drainEventQueue();
            if (session) {
                // Only shutdown and replace leave a session; its root may be empty or the
                // replacing scan's, but never the stopped scan's root.
                const std::string root = session->root() != nullptr ? session->root()->path() : std::string();
                EXPECT_NE(root, fixture.rootPath) << "the stopped scan delivered nothing";
                session.reset();
            }
            // Drops the test's own reference, so expiry below depends only on the scan's threads.
            gated.reset();
            EXPECT_TRUE(testing::runEventsUntil([&held] { return held.expired(); })) << "the scan's threads ended";
        }
    }
}

TEST_F(ScanSessionLifecycleTest, AfterShutdownTheSessionStaysUsableButScansNoMore)
{
    ScanSessionModel session(heuristics, fixture.fileSystem, fixture.referenceDateSec);
    session.scan(fixture.rootPath);
    // Shutdown stops the scan in progress and clears the tree at once.
    session.shutdown();
    EXPECT_FALSE(session.isScanning());
    EXPECT_EQ(session.root(), nullptr);

    // After shutdown, cancelling, stopping the engine and scanning again all leave the session
    // idle and empty.
    session.cancel();
    session.engine().cancel();
    session.scan(fixture.rootPath);
    EXPECT_FALSE(session.isScanning());
    drainEventQueue();
    EXPECT_EQ(session.root(), nullptr);
}

} // namespace
} // namespace bytemere
