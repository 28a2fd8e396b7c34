// Scan deltas applied to the session's tree: nodes, totals, instances, counters and their throttles.
#include "SessionTestSupport.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/taxonomy/PathBytes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using namespace std::chrono_literals;
using testing::aggregate;
using testing::dirRecord;
using testing::fileRecord;

HeuristicsDatabase instanceRules()
{
    HeuristicRule deps = testing::rule("deps", FileCategory::buildArtifacts, SafetyClass::regenerable);
    HeuristicRule venv = testing::rule("venv", FileCategory::developerCache, SafetyClass::regenerable);
    venv.representsParent = true;
    HeuristicRule games = testing::rule("games", FileCategory::media, SafetyClass::userData);
    games.representsChildren = true;
    games.match.pathPrefixes = std::vector<std::string> {"/home/u/games"};
    return HeuristicsDatabase({deps, venv, games});
}

// Each test gets a fresh session over an empty in-memory file system. Time reaches the session
// only through clock.function(), so a test moves the throttle windows itself with clock.advance().
class SessionDeltaTest : public ::testing::Test {
protected:
    // A Qt application is set up first: the session emits signals, and a held-back change is
    // announced from the event loop.
    SessionDeltaTest() { testing::qtApplication(); }

    testing::FakeClock clock;
    ScanSessionModel session {
        instanceRules(), std::make_shared<const InMemoryFileSystem>(), 1800000000, clock.function()};
};

// One delta with six folders must emit each of the three signals once. Folder 9 names parent 42,
// which never arrives. It and its child 10 exist by id but hang from nothing reachable from the
// root.
TEST_F(SessionDeltaTest, BuildsTheTreeFromRecordsAndNotifiesOncePerDelta)
{
    QSignalSpy nodes(&session, &ScanSessionModel::nodesByIDChanged);
    QSignalSpy root(&session, &ScanSessionModel::rootChanged);
    QSignalSpy version(&session, &ScanSessionModel::versionChanged);

    ScanDelta delta;
    delta.newDirectories
        = {dirRecord(0, std::nullopt, "/home/u"), dirRecord(1, 0, "/home/u/a"), dirRecord(2, 1, "/home/u/a/b"),
            dirRecord(3, 0, "/home/u/c"), dirRecord(9, 42, "/home/u/lost"), dirRecord(10, 9, "/home/u/lost/child")};
    session.applyDelta(delta);

    // The count is one, not six: notification is per delta, not per record.
    EXPECT_EQ(nodes.count(), 1);
    EXPECT_EQ(root.count(), 1);
    EXPECT_EQ(version.count(), 1);
    ASSERT_NE(session.root(), nullptr);
    EXPECT_EQ(session.root()->id(), 0u);
    EXPECT_EQ(session.nodeCount(), 6u);
    // Only a and c, in arrival order. The orphan 9 is not attached to the root.
    ASSERT_EQ(session.root()->children().size(), 2u);
    EXPECT_EQ(session.root()->children()[0]->path(), "/home/u/a");
    EXPECT_EQ(session.root()->children()[1]->path(), "/home/u/c");
    EXPECT_EQ(session.nodeForID(2)->parent(), session.nodeForID(1));

    // Lookups by path reach only what hangs from the root.
    EXPECT_EQ(session.nodeForPath("/home/u"), session.root());
    EXPECT_EQ(session.nodeForPath("/home/u/a/b"), session.nodeForID(2));
    // A path deeper than any node gives null, not the nearest ancestor.
    EXPECT_EQ(session.nodeForPath("/home/u/a/b/never"), nullptr);
    // The root's path is a string prefix of "/home/uother". The lookup must not treat that as
    // lying below the root.
    EXPECT_EQ(session.nodeForPath("/home/uother"), nullptr);
    EXPECT_EQ(session.nodeForPath("/elsewhere"), nullptr);
    // Folders found by id but cut off from the root are invisible to lookups by path.
    EXPECT_EQ(session.nodeForPath("/home/u/lost"), nullptr);
    EXPECT_EQ(session.nodeForPath("/home/u/lost/child"), nullptr);
    EXPECT_NE(session.nodeForID(9), nullptr);
    EXPECT_EQ(session.nodeForID(10)->parent(), session.nodeForID(9));

    // A record sent again changes nothing of the node made first.
    ScanDelta again;
    // The record for id 1 comes again with another parent, name and path.
    again.newDirectories = {DirRecord {1, 3, "renamed", "/home/u/c/renamed", {}}};
    session.applyDelta(again);
    // The signal count stays at 1, so a delta made only of repeated ids adds no node.
    EXPECT_EQ(nodes.count(), 1);
    EXPECT_EQ(session.nodeForID(1)->name(), "a");
    EXPECT_EQ(session.nodeForID(1)->parent(), session.root());
    EXPECT_EQ(session.nodeForPath("/home/u/c/renamed"), nullptr);
}

// With "/" as the root, child paths must not pick up a doubled separator.
TEST_F(SessionDeltaTest, FindsChildrenOfTheVolumeRoot)
{
    ScanDelta delta;
    delta.newDirectories = {dirRecord(0, std::nullopt, "/"), dirRecord(1, 0, "/usr"), dirRecord(2, 1, "/usr/lib")};
    session.applyDelta(delta);
    EXPECT_EQ(session.nodeForPath("/"), session.root());
    EXPECT_EQ(session.nodeForPath("/usr"), session.nodeForID(1));
    EXPECT_EQ(session.nodeForPath("/usr/lib"), session.nodeForID(2));
    // A doubled separator is not collapsed: "//usr" matches nothing.
    EXPECT_EQ(session.nodeForPath("//usr"), nullptr);
}

// Folders arrive by parent and name: paths are built on request and found by path however deep, and
// a folder removed from the tree keeps answering for its own path until it is freed.
TEST_F(SessionDeltaTest, BuildsPathsFromNamesAndFindsDeepFolders)
{
    // This builds a chain of 300 folders whose names are 100 characters plus the id, so the
    // deepest path is over 30000 characters long.
    ScanDelta delta;
    delta.newDirectories = {dirRecord(0, std::nullopt, "/r")};
    std::string path = "/r";
    const std::string name(100, 'n');
    for (std::uint32_t id = 1; id <= 300; ++id) {
        path += "/" + name + std::to_string(id);
        // The record's path is left empty. The node's path has to come from the names up its chain
        // of parents.
        delta.newDirectories.push_back(DirRecord {id, id - 1, name + std::to_string(id), {}, {}});
    }
    session.applyDelta(delta);
    const DirNode* deepest = session.nodeForID(300);
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(deepest->path(), path);
    EXPECT_TRUE(deepest->hasPath(path));
    EXPECT_FALSE(deepest->hasPath(path + "x"));
    // This string has the same length as the real path and differs only in the root name ("/r"
    // becomes "/q"), so a test on length or on the last component alone would accept it.
    EXPECT_FALSE(deepest->hasPath("/q" + path.substr(2)));
    // The node's hash must equal the hash of the fully built path string.
    EXPECT_EQ(deepest->pathHash(), PathBytes::hash(path));
    EXPECT_EQ(deepest->name(), name + "300");
    EXPECT_EQ(session.nodeForPath(path), deepest);
    // A proper prefix of a real path, one character short, is not found.
    EXPECT_EQ(session.nodeForPath(path.substr(0, path.size() - 1)), nullptr);
    EXPECT_EQ(session.nodeForID(1)->path(), "/r/" + name + "1");
}

TEST_F(SessionDeltaTest, CopiesAggregatesAndFollowsTheRootsCategoriesOnEveryDelta)
{
    ScanDelta first;
    first.newDirectories = {dirRecord(0, std::nullopt, "/home/u"), dirRecord(1, 0, "/home/u/a")};
    // Folder 1 is flagged inaccessible and measured. The same aggregate is sent again in the
    // second delta to check that it is counted once.
    DirAggregate inaccessible = aggregate(1, 0);
    inaccessible.flags = NodeFlags {NodeFlags::inaccessible, NodeFlags::measured};
    // The root's 500 bytes are all in logs, and the session's category totals follow the root's
    // per-category bytes.
    first.updatedAggregates = {aggregate(0, 500, 3, std::nullopt, FileCategory::logs), inaccessible};
    session.applyDelta(first);

    EXPECT_EQ(session.root()->totalBytes(), 500);
    EXPECT_EQ(session.root()->totalCount(), 3);
    EXPECT_EQ(session.nodeForID(1)->flags(), inaccessible.flags);
    EXPECT_EQ(session.inaccessibleCount(), 1);
    EXPECT_EQ(session.categoryTotals()[static_cast<std::size_t>(FileCategory::logs)], 500);

    // Inside the throttle window: no version bump, but the totals move at once.
    QSignalSpy totals(&session, &ScanSessionModel::categoryTotalsChanged);
    QSignalSpy count(&session, &ScanSessionModel::inaccessibleCountChanged);
    const qint64 version = session.version();
    // 10 ms falls inside the 250 ms tree throttle checked in ThrottlesSnapshotBumpsOfBothCounters.
    clock.advance(10ms);
    ScanDelta second;
    // In the second delta the root grows to 800, folder 1 comes again, and id 77 has no node but
    // is flagged inaccessible.
    second.updatedAggregates = {aggregate(0, 800, 4, std::nullopt, FileCategory::logs), inaccessible, [] {
                                    DirAggregate unknown = aggregate(77, 0);
                                    unknown.flags = NodeFlags::inaccessible;
                                    return unknown;
                                }()};
    session.applyDelta(second);
    // The version does not move inside the window, yet categoryTotalsChanged fires and the totals
    // already read 800.
    EXPECT_EQ(session.version(), version);
    EXPECT_EQ(totals.count(), 1);
    EXPECT_EQ(session.categoryTotals()[static_cast<std::size_t>(FileCategory::logs)], 800);
    // The same folder twice counts once; a folder without a node still counts.
    EXPECT_EQ(session.inaccessibleCount(), 2);
    EXPECT_EQ(count.count(), 1);
    // unreadableFolders lists only folders that have a node, so 77 is missing although it is
    // counted.
    EXPECT_EQ(session.unreadableFolders(), std::vector<DirNode*> {session.nodeForID(1)});
}

TEST_F(SessionDeltaTest, KeepsEveryCategoryTotalHoweverManyCategoriesAFolderHolds)
{
    ScanDelta records;
    records.newDirectories = {dirRecord(0, std::nullopt, "/home/u")};
    session.applyDelta(records);

    using Totals = std::array<std::int64_t, fileCategoryCount>;
    Totals many {};
    for (std::size_t i = 0; i < fileCategoryCount; ++i) {
        many[i] = static_cast<std::int64_t>(i + 1) * 1000;
    }
    Totals two {};
    two[3] = 7;
    two[21] = 9;
    Totals one {};
    // A negative total is copied through unchecked.
    one[0] = -1; // not a real total, but kept as given
    // The sequence grows from empty to one entry, to two, to all, then shrinks back. Each
    // aggregate must replace the whole array, so no entry of an earlier one survives.
    for (const Totals& totals : {Totals {}, one, two, many, two, Totals {}, many}) {
        DirAggregate update = aggregate(0, 0);
        update.bytesByCategory = totals;
        ScanDelta delta;
        delta.updatedAggregates = {update};
        session.applyDelta(delta);
        EXPECT_EQ(session.root()->bytesByCategory(), totals);
        for (std::size_t i = 0; i < fileCategoryCount; ++i) {
            EXPECT_EQ(session.root()->bytesInCategory(static_cast<FileCategory>(i)), totals[i]);
        }
        EXPECT_EQ(session.categoryTotals(), totals);
    }
}

// Each step gives the delay before a delta and whether the tree version and the instances version
// move.
TEST_F(SessionDeltaTest, ThrottlesSnapshotBumpsOfBothCounters)
{
    struct Step {
        std::chrono::milliseconds after; // since the previous delta
        bool bumpsVersion;
        bool bumpsInstances;
    };
    // Measured from the last bump of each counter: the tree every 0.25 s, instances every 1 s, both
    // strictly after the interval.
    const std::vector<Step> steps {
        {0ms, true, true}, {100ms, false, false}, {200ms, true, false}, // 0.3 s after the first
        {250ms, false, false}, // exactly 0.25 s after the last tree bump
        {1ms, true, false}, {550ms, true, true}, // 1.101 s after the first
    };
    ScanDelta root;
    root.newDirectories = {dirRecord(0, std::nullopt, "/home/u")};
    // Traced: t=0 both bump. t=100 neither. t=300 tree only (300 > 250, 300 < 1000). t=550
    // neither, since it is exactly 250 after the tree bump at 300. t=551 tree. t=1101 both: 550
    // since the tree bump, 1101 since the instances bump.
    for (std::size_t i = 0; i < steps.size(); ++i) {
        clock.advance(steps[i].after);
        const qint64 version = session.version();
        const qint64 instances = session.instancesVersion();
        // Only the first delta carries the root. Later deltas are empty, which shows that bumps
        // depend on the clock and not on content.
        session.applyDelta(i == 0 ? root : ScanDelta {});
        EXPECT_EQ(session.version(), version + (steps[i].bumpsVersion ? 1 : 0)) << "step " << i;
        EXPECT_EQ(session.instancesVersion(), instances + (steps[i].bumpsInstances ? 1 : 0)) << "step " << i;
    }
}

TEST_F(SessionDeltaTest, AnnouncesAHeldBackChangeAtTheEndOfTheWindow)
{
    // The first delta bumps the version to 1 at once.
    session.applyDelta(ScanDelta {});
    ASSERT_EQ(session.version(), 1);
    const qint64 instances = session.instancesVersion();

    // The last field of the progress becomes the scan position at the next bump, as the check
    // further down shows.
    session.handleEvent(ScanProgress {10, 100, 2, "/home/u/a/b", "/home/u/a"});
    QSignalSpy version(&session, &ScanSessionModel::versionChanged);
    QSignalSpy instancesSpy(&session, &ScanSessionModel::instancesVersionChanged);
    clock.advance(100ms);
    // 100 ms into the window, so the delta is held back with no bump.
    session.applyDelta(ScanDelta {}); // held back: the walk then stalls, no further snapshot comes
    EXPECT_EQ(session.version(), 1);
    // The fake clock stands still from here on. The announcement must come from the event loop
    // that wait() runs, not from a later delta.
    ASSERT_TRUE(version.wait(5000));
    EXPECT_EQ(session.version(), 2);
    EXPECT_EQ(session.scanPosition(), std::optional<std::string>("/home/u/a"));
    // The instances version is held back as well, and is announced at the end of its own window.
    ASSERT_TRUE(instancesSpy.wait(5000));
    EXPECT_EQ(session.instancesVersion(), instances + 1);
    // The held-back change is announced once, not once per delta.
    EXPECT_EQ(version.count(), 1);
}

TEST_F(SessionDeltaTest, FinishedAndFailedBumpOutsideTheThrottle)
{
    QSignalSpy finishedSignal(&session, &ScanSessionModel::scanFinished);
    int callbacks = 0;
    session.setOnScanFinished([&] { ++callbacks; });

    // A progress before any snapshot leaves the scan position absent until a snapshot bumps.
    session.handleEvent(ScanProgress {1, 0, 1, "/home/u", "/home/u"});
    EXPECT_TRUE(session.progress());
    EXPECT_FALSE(session.scanPosition());
    session.applyDelta(ScanDelta {});
    EXPECT_EQ(session.scanPosition(), std::optional<std::string>("/home/u"));

    const qint64 version = session.version();
    const qint64 instances = session.instancesVersion();
    // The summary comes with no clock advance, inside the window, yet it bumps both counters at
    // once.
    session.handleEvent(ScanSummary {0, 10, 1, 1, false});
    EXPECT_EQ(session.version(), version + 1);
    EXPECT_EQ(session.instancesVersion(), instances + 1);
    // Finishing clears the scan position.
    EXPECT_FALSE(session.scanPosition());
    EXPECT_EQ(session.summary(), std::optional<ScanSummary>(ScanSummary {0, 10, 1, 1, false}));
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(finishedSignal.count(), 1);

    // reset sets the version to 0 (see the reset test), and the error then bumps it to 1.
    session.reset();
    session.handleEvent(ScanError {"Cannot stat root: /gone"});
    EXPECT_EQ(session.root(), nullptr);
    EXPECT_FALSE(session.isScanning());
    EXPECT_EQ(session.version(), 1);
    EXPECT_FALSE(session.summary());
    EXPECT_EQ(session.failureMessage(), std::optional<std::string>("Cannot stat root: /gone"));
    // A failure does not call the finished callback.
    EXPECT_EQ(callbacks, 1);
}

TEST_F(SessionDeltaTest, ResetEmptiesTheTreeAndStartsANewScanIdentity)
{
    ScanDelta delta;
    delta.newDirectories = {dirRecord(0, std::nullopt, "/home/u"), dirRecord(1, 0, "/home/u/a")};
    // 5 << 20 is 5 MiB.
    delta.notableFiles = {fileRecord(1, 1, "/home/u/a/big.iso", 5 << 20)};
    session.applyDelta(delta);
    session.handleEvent(ScanSummary {0, 10, 1, 1, false});
    const qint64 instances = session.instancesVersion();
    const quint64 identity = session.scanIdentity();

    QSignalSpy version(&session, &ScanSessionModel::versionChanged);
    QSignalSpy identitySpy(&session, &ScanSessionModel::scanIdentityChanged);
    session.reset();
    EXPECT_EQ(session.version(), 0);
    EXPECT_EQ(version.count(), 1);
    // The instances version survives reset, so the next bump still differs from any value a view
    // already holds.
    EXPECT_EQ(session.instancesVersion(), instances);
    // The scan identity moves by exactly one per reset.
    EXPECT_EQ(session.scanIdentity(), identity + 1);
    EXPECT_EQ(identitySpy.count(), 1);
    EXPECT_EQ(session.root(), nullptr);
    EXPECT_EQ(session.nodeCount(), 0u);
    EXPECT_TRUE(session.fileInstances().empty());
    EXPECT_FALSE(session.fileInstanceForPath("/home/u/a/big.iso"));
    EXPECT_FALSE(session.summary());

    // The first delta after a reset bumps both counters again.
    session.applyDelta(ScanDelta {});
    EXPECT_EQ(session.version(), 1);
    EXPECT_EQ(session.instancesVersion(), instances + 1);
}

TEST_F(SessionDeltaTest, RecognizerFolderInstances)
{
    ScanDelta delta;
    delta.newDirectories = {
        dirRecord(0, std::nullopt, "/home/u"),
        dirRecord(1, 0, "/home/u/web"),
        dirRecord(2, 1, "/home/u/web/deps"),
        dirRecord(3, 2, "/home/u/web/deps/inner"),
        dirRecord(4, 0, "/home/u/tool"),
        dirRecord(5, 4, "/home/u/tool/venv"),
        dirRecord(6, 0, "/home/u/games"),
        dirRecord(7, 6, "/home/u/games/quest"),
        dirRecord(8, 7, "/home/u/games/quest/data"),
        dirRecord(9, 0, "/home/u/odd"),
    };
    delta.updatedAggregates = {
        aggregate(2, 700, 0, "deps"), aggregate(3, 300, 0, "deps"), // below a folder of the same recognizer
        aggregate(5, 400, 0, "venv"), // stands for its parent
        aggregate(6, 900, 0, "games"), // the container itself is no instance
        aggregate(7, 900, 0, "games"), // a direct child of the container is
        aggregate(8, 100, 0, "games"), // deeper folders are not
        aggregate(9, 50, 0, "unknown"), // a recognizer the database lacks
    };
    session.applyDelta(delta);

    // Entries are keyed by folder id. Folder 5 stands for its parent, so the entry takes the
    // parent's path and name but keeps 5's 400 bytes. For games, only direct child 7 appears.
    std::map<std::uint32_t, CategoryInstance> expected {
        {2, {"/home/u/web/deps", "deps", 700, FileCategory::buildArtifacts, SafetyClass::regenerable, "deps", true}},
        {5, {"/home/u/tool", "tool", 400, FileCategory::developerCache, SafetyClass::regenerable, "venv", true}},
        {7, {"/home/u/games/quest", "quest", 900, FileCategory::media, SafetyClass::userData, "games", true}},
    };
    EXPECT_EQ(session.ruleDirInstances(), expected);

    // The instance follows its folder's growth; an aggregate without a recognizer leaves it alone.
    ScanDelta growth;
    // The aggregate for 5 carries no recognizer, so its instance keeps 400 and does not take 999.
    growth.updatedAggregates = {aggregate(2, 800, 0, "deps"), aggregate(5, 999, 0)};
    session.applyDelta(growth);
    EXPECT_EQ(session.ruleDirInstances().at(2).bytes, 800);
    EXPECT_EQ(session.ruleDirInstances().at(5).bytes, 400);

    // A folder whose parent later carries the same recognizer stops being an instance.
    ScanDelta nested;
    // Folder 1 now carries deps too, so folder 2 is nested under a folder with the same
    // recognizer.
    nested.updatedAggregates = {aggregate(1, 2000, 0, "deps"), aggregate(2, 800, 0, "deps")};
    session.applyDelta(nested);
    EXPECT_FALSE(session.ruleDirInstances().contains(2));
    // The new instance is keyed by 1 and replaces 2.
    EXPECT_EQ(session.ruleDirInstances().at(1).path, "/home/u/web");
}

TEST_F(SessionDeltaTest, AFolderGoneBeforeItWasReadLeavesTheTreeAndItsRecognizer)
{
    QSignalSpy nodes(&session, &ScanSessionModel::nodesByIDChanged);
    ScanDelta first;
    first.newDirectories
        = {dirRecord(0, std::nullopt, "/home/u"), dirRecord(1, 0, "/home/u/deps"), dirRecord(2, 0, "/home/u/kept")};
    // Folder 1 carries deps, which makes it an instance before it is removed.
    first.updatedAggregates = {aggregate(0, 100, 1), aggregate(1, 0, 0, "deps"), aggregate(2, 0)};
    session.applyDelta(first);
    ASSERT_TRUE(session.ruleDirInstances().contains(1));

    // Gone in a later delta, and a folder that comes and goes within one delta.
    ScanDelta second;
    second.newDirectories = {dirRecord(3, 2, "/home/u/kept/brief")};
    second.updatedAggregates = {aggregate(3, 0)};
    // 3 is added and removed in the same delta. 0 is the root and 99 is unknown; both are ignored,
    // as the checks below show.
    second.removedDirectories = {1, 3, 0, 99};
    session.applyDelta(second);

    // Two signals in total, one per delta.
    EXPECT_EQ(nodes.count(), 2);
    EXPECT_EQ(session.nodeForID(1), nullptr);
    EXPECT_EQ(session.nodeForID(3), nullptr);
    EXPECT_EQ(session.nodeForPath("/home/u/deps"), nullptr);
    ASSERT_NE(session.root(), nullptr) << "the root never leaves";
    ASSERT_EQ(session.root()->children().size(), 1u);
    EXPECT_EQ(session.root()->children()[0]->path(), "/home/u/kept");
    EXPECT_TRUE(session.nodeForID(2)->children().empty());
    EXPECT_FALSE(session.ruleDirInstances().contains(1));
    // Removal does not recompute the ancestors' totals.
    EXPECT_EQ(session.root()->totalBytes(), 100) << "totals above stay as the scan sent them";
    EXPECT_EQ(session.root()->totalCount(), 1);
    EXPECT_EQ(session.inaccessibleCount(), 0);
}

// A delta that takes a folder out comes inside the window of the one before it: the change is
// announced at once, with the held-back one, and a view still holding the folder's nodes can read them
// until it has heard of it.
TEST_F(SessionDeltaTest, AFolderFoundGoneIsAnnouncedAtOnceAndFreedOnlyAfterwards)
{
    ScanDelta first;
    first.newDirectories = {dirRecord(0, std::nullopt, "/home/u"), dirRecord(1, 0, "/home/u/gone"),
        dirRecord(2, 1, "/home/u/gone/inner"), dirRecord(3, 0, "/home/u/kept")};
    first.updatedAggregates = {aggregate(0, 100, 3), aggregate(1, 0), aggregate(2, 0), aggregate(3, 100, 1)};
    session.applyDelta(first);
    // The growth delta comes with no clock advance, so it is held back inside the window.
    ScanDelta growth;
    growth.updatedAggregates = {aggregate(3, 200, 2)};
    session.applyDelta(growth);
    const qint64 version = session.version();
    const qint64 instances = session.instancesVersion();

    // This points into a node that the removal below frees. The connected slots read it to show
    // the node is still alive while the signals are sent.
    const DirNode* held = session.nodeForID(2);
    std::vector<std::string> readWhileAnnounced;
    std::vector<std::string> vanished;
    QObject view;
    for (auto signal : {&ScanSessionModel::nodesByIDChanged, &ScanSessionModel::versionChanged,
             &ScanSessionModel::instancesVersionChanged}) {
        // Each of the three signals reads the held node's name. Three reads of "inner" mean all
        // three fired before the node was freed.
        QObject::connect(&session, signal, &view, [&] { readWhileAnnounced.emplace_back(held->name()); });
    }
    // Only the removed folder's own path is reported, not the paths of folders inside it.
    QObject::connect(&session, &ScanSessionModel::foldersVanished, &view,
        [&](const std::vector<std::string>& paths) { vanished = paths; });

    ScanDelta gone;
    gone.removedDirectories = {1};
    // Removal is announced at once, inside the window, and carries the held-back growth with it.
    session.applyDelta(gone);

    EXPECT_EQ(session.version(), version + 1);
    EXPECT_EQ(session.instancesVersion(), instances + 1);
    EXPECT_EQ(readWhileAnnounced, std::vector<std::string>(3, "inner"));
    EXPECT_EQ(vanished, std::vector<std::string> {"/home/u/gone"});
    // Only after the announcements is the nested node gone.
    EXPECT_EQ(session.nodeForID(2), nullptr);
}

TEST_F(SessionDeltaTest, NotableFilesAreRecordedInArrivalOrder)
{
    ScanDelta delta;
    delta.newDirectories = {dirRecord(0, std::nullopt, "/home/u"), dirRecord(1, 0, "/home/u/a")};
    // The second file is in the root folder with recognizer deps and stratum dormant.
    delta.notableFiles = {fileRecord(1, 1, "/home/u/a/one.iso", 3 << 20, FileCategory::archivesInstallers),
        fileRecord(2, 0, "/home/u/two.log", 200000, FileCategory::logs, "deps", Stratum::dormant)};
    delta.notableFiles[1].modifiedSec = 1'600'000'000;
    session.applyDelta(delta);

    ASSERT_EQ(session.fileInstances().size(), 2u);
    EXPECT_EQ(session.fileInstances()[0].path, "/home/u/a/one.iso");
    EXPECT_FALSE(session.fileInstances()[0].isDirectory);
    EXPECT_EQ(
        session.fileMeta().at("/home/u/two.log"), (ScanSessionModel::FileMeta {0, Stratum::dormant, 1'600'000'000}));
    EXPECT_EQ(session.fileModifiedSec("/home/u/two.log"), 1'600'000'000);
    // A path with no recorded file gives 0 rather than failing.
    EXPECT_EQ(session.fileModifiedSec("/home/u/three"), 0);
    EXPECT_EQ(session.fileInstanceForPath("/home/u/two.log")->ruleID, std::optional<std::string>("deps"));
    EXPECT_FALSE(session.fileInstanceForPath("/home/u/three"));
}

} // namespace
} // namespace bytemere
