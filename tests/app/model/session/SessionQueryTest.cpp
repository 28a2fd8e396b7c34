// The session's lookups, its on-demand folder listings and the removal of items from its tree.
#include "SessionTestSupport.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/support/ByteSizes.h"

#include <QSignalSpy>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using testing::aggregate;
using testing::dirRecord;
using testing::fileRecord;

using testing::MiB;
// One day in seconds. Files are dated as offsets back from queryNow, which is also the session's
// current time.
constexpr std::int64_t day = 86400;
constexpr std::int64_t queryNow = 1800000000;

// Counts the folder reads of the file system it forwards to.
class CountingFileSystem final : public FileSystem {
public:
    explicit CountingFileSystem(InMemoryFileSystem inner)
        : inner_(std::move(inner))
    {
    }
    std::optional<DirIdentity> dirIdentity(const std::string& path) const override { return inner_.dirIdentity(path); }
    DirReadResult readDirectory(const std::string& path) const override
    {
        // Every folder read is counted. The counter is atomic because listings read on worker
        // threads.
        ++reads;
        return inner_.readDirectory(path);
    }
    bool exists(const std::string& path) const override { return inner_.exists(path); }
    std::optional<std::string> readPrefix(const std::string& path, std::size_t count) const override
    {
        return inner_.readPrefix(path, count);
    }

    mutable std::atomic<int> reads {0};

private:
    InMemoryFileSystem inner_;
};

HeuristicsDatabase queryRules()
{
    // objs marks deps/inner, inside a deps folder, to test the nearest recognizer and the
    // outermost instance.
    return HeuristicsDatabase({testing::rule("deps", FileCategory::buildArtifacts, SafetyClass::regenerable),
        testing::rule("objs", FileCategory::buildArtifacts, SafetyClass::disposable)});
}

// /home/u (0) holds proj (1) with sub (2) and web (3) with deps (4) and deps/inner (5).
// sub: three files of 1, 2 and 3 MiB; proj: old.txt (5000 bytes, 100 days old) and a 4 MiB image.
class SessionQueryTest : public ::testing::Test {
protected:
    // The fixture builds the tree, its aggregates and the notable files in one delta, then
    // finishes the scan with a summary that matches the root.
    SessionQueryTest()
    {
        testing::qtApplication();
        ScanDelta delta;
        delta.newDirectories = {dirRecord(0, std::nullopt, "/home/u"), dirRecord(1, 0, "/home/u/proj"),
            dirRecord(2, 1, "/home/u/proj/sub"), dirRecord(3, 0, "/home/u/web"), dirRecord(4, 3, "/home/u/web/deps"),
            dirRecord(5, 4, "/home/u/web/deps/inner")};

        DirAggregate sub = aggregate(2, 6 * MiB, 3, std::nullopt, FileCategory::documents, Stratum::active);
        sub.ownBytes = 6 * MiB;
        DirAggregate proj = aggregate(1, 6 * MiB, 6, std::nullopt, FileCategory::documents, Stratum::active);
        // proj totals 10 MiB + 5000: 6 MiB from sub plus its own photo.raw (4 MiB) and old.txt
        // (5000).
        proj.totalBytes += 4 * MiB + 5000;
        proj.ownBytes = 4 * MiB + 5000;
        proj.bytesByCategory[static_cast<std::size_t>(FileCategory::media)] = 4 * MiB;
        proj.bytesByCategory[static_cast<std::size_t>(FileCategory::other)] = 5000;
        proj.bytesByStratum[static_cast<std::size_t>(Stratum::active)] += 4 * MiB;
        // old.txt is the only dormant file. A removal test checks that its 5000 bytes come off the
        // dormant band.
        proj.bytesByStratum[static_cast<std::size_t>(Stratum::dormant)] = 5000;
        DirAggregate deps = aggregate(4, 9 * MiB, 3, "deps", FileCategory::buildArtifacts);
        DirAggregate inner = aggregate(5, 2 * MiB, 1, "objs", FileCategory::buildArtifacts);
        DirAggregate web = aggregate(3, 9 * MiB, 4, std::nullopt, FileCategory::buildArtifacts);
        DirAggregate root = proj;
        root.id = 0;
        // 6 in proj + proj itself + 4 in web + web itself = 12.
        root.totalCount = proj.totalCount + 1 + web.totalCount + 1;
        root.totalBytes += web.totalBytes;
        // The root has no files of its own. The copied proj aggregate carried proj's own bytes, so
        // they are cleared here.
        root.ownBytes = 0;
        root.bytesByCategory[static_cast<std::size_t>(FileCategory::buildArtifacts)] = 9 * MiB;
        root.bytesByStratum[static_cast<std::size_t>(Stratum::active)] += 9 * MiB;
        delta.updatedAggregates = {root, proj, sub, web, deps, inner};
        // The three pdfs and photo.raw are notable by size. lock.json, at 200000 bytes, is notable
        // only through its recognizer.
        delta.notableFiles = {
            fileRecord(11, 2, "/home/u/proj/sub/one.pdf", 1 * MiB, FileCategory::documents),
            fileRecord(12, 2, "/home/u/proj/sub/two.pdf", 2 * MiB, FileCategory::documents),
            fileRecord(13, 2, "/home/u/proj/sub/three.pdf", 3 * MiB, FileCategory::documents),
            fileRecord(14, 1, "/home/u/proj/photo.raw", 4 * MiB, FileCategory::media),
            fileRecord(15, 4, "/home/u/web/deps/pack.bin", 5 * MiB, FileCategory::buildArtifacts, "deps"),
            fileRecord(16, 3, "/home/u/web/lock.json", 200000, FileCategory::buildArtifacts, "deps"),
        };
        session.applyDelta(delta);
        // The summary matches the root, so removal tests can check that it follows the root's
        // totals.
        session.handleEvent(ScanSummary {0, root.totalBytes, root.totalCount, 6, false});
    }

    static std::shared_ptr<CountingFileSystem> makeFileSystem()
    {
        // These are the files on disk for folder listings. old.txt, a.o and b.o appear in no
        // delta, so only a listing reveals them.
        return std::make_shared<CountingFileSystem>(
            VirtualFSBuilder("/home/u", 1)
                .file("/home/u/proj/sub/one.pdf", 1 * MiB, std::nullopt, queryNow - day)
                .file("/home/u/proj/sub/two.pdf", 2 * MiB, std::nullopt, queryNow - day)
                .file("/home/u/proj/sub/three.pdf", 3 * MiB, std::nullopt, queryNow - day)
                .file("/home/u/proj/photo.raw", 4 * MiB, std::nullopt, queryNow - day)
                .file("/home/u/proj/old.txt", 5000, std::nullopt, queryNow - 100 * day)
                .file("/home/u/web/deps/pack.bin", 5 * MiB, std::nullopt, queryNow - day)
                .file("/home/u/web/deps/inner/a.o", 2 * MiB, std::nullopt, queryNow - day)
                .file("/home/u/web/deps/inner/b.o", 1000, std::nullopt, queryNow - day)
                .file("/home/u/web/lock.json", 200000, std::nullopt, queryNow - day)
                .build());
    }

    // The session reads through gated, which forwards to this counter, so a read held at a closed
    // gate shows in reads only once it goes through.
    std::shared_ptr<CountingFileSystem> fileSystem = makeFileSystem();
    // Open unless a test closes it: /home/u/proj then stands for a folder on a stalled mount.
    std::shared_ptr<testing::GatedFileSystem> gated
        = std::make_shared<testing::GatedFileSystem>(fileSystem, "/home/u/proj", true);
    testing::FakeClock clock;
    ScanSessionModel session {queryRules(), gated, queryNow, clock.function()};
    const testing::GateOpener opener {*gated};
};

// The folder's listing once the listing workers have read it.
ScanSessionModel::FolderListingAnswer listingOf(ScanSessionModel& session, const DirNode& folder)
{
    // A pending listing is settled first. A settle that times out fails the test through
    // EXPECT_TRUE.
    if (session.folderListing(folder).isPending) {
        EXPECT_TRUE(testing::settleListings(session));
    }
    return session.folderListing(folder);
}

std::vector<std::string> pathsOf(const std::vector<CategoryInstance>& instances)
{
    std::vector<std::string> paths;
    for (const CategoryInstance& instance : instances) {
        paths.push_back(instance.path);
    }
    return paths;
}

TEST_F(SessionQueryTest, LargeFilesOfAFolderLeaveOutFilesNotableOnlyByRecognizer)
{
    // Only the size-notable files of the folder appear, largest first. The root has no such files
    // directly in it.
    EXPECT_EQ(pathsOf(*session.filesInFolder(*session.nodeForID(2))),
        (std::vector<std::string> {
            "/home/u/proj/sub/three.pdf", "/home/u/proj/sub/two.pdf", "/home/u/proj/sub/one.pdf"}));
    EXPECT_TRUE(session.filesInFolder(*session.nodeForID(3))->empty()); // lock.json is under 1 MiB
    EXPECT_TRUE(session.filesInFolder(*session.root())->empty());
}

TEST_F(SessionQueryTest, InstancesOfARecognizerLeaveOutFilesInsideItsFolders)
{
    // pack.bin lies inside the deps folder; lock.json does not.
    EXPECT_EQ(pathsOf(session.instancesForRule("deps")),
        (std::vector<std::string> {"/home/u/web/deps", "/home/u/web/lock.json"}));
    // inner carries objs and is listed here, even though it also lies inside the deps folder.
    EXPECT_EQ(pathsOf(session.instancesForRule("objs")), (std::vector<std::string> {"/home/u/web/deps/inner"}));
    // An id no recognizer has yields an empty list.
    EXPECT_TRUE(session.instancesForRule("nothing").empty());
    // Files without a recognizer group under the empty id.
    EXPECT_EQ(session.instancesForRule("").size(), 4u);
}

TEST_F(SessionQueryTest, InstancesOfACategoryListOnlyTheOutermostFolders)
{
    // web/deps is listed but inner is not, because only the outermost folders count. pack.bin is
    // left out because it lies inside web/deps.
    EXPECT_EQ(pathsOf(session.instancesInCategory(FileCategory::buildArtifacts)),
        (std::vector<std::string> {"/home/u/web/deps", "/home/u/web/lock.json"}));
    EXPECT_EQ(pathsOf(session.instancesInCategory(FileCategory::media)),
        (std::vector<std::string> {"/home/u/proj/photo.raw"}));
    EXPECT_TRUE(session.instancesInCategory(FileCategory::trash).empty());
}

TEST_F(SessionQueryTest, ComparesCategoriesByTheirTotals)
{
    // buildArtifacts holds 9 MiB and documents 6 MiB.
    EXPECT_TRUE(session.isLargerCategory(FileCategory::buildArtifacts, FileCategory::documents));
    EXPECT_FALSE(session.isLargerCategory(FileCategory::documents, FileCategory::buildArtifacts));
    // Both categories are 0, so neither is larger: the comparison is strict.
    EXPECT_FALSE(session.isLargerCategory(FileCategory::trash, FileCategory::mailData));
    EXPECT_FALSE(session.isLargerCategory(FileCategory::mailData, FileCategory::trash));
}

TEST_F(SessionQueryTest, ListsAFolderOnAWorkerAndKeepsTheListWhileItsBytesStay)
{
    const DirNode& inner = *session.nodeForID(5);
    testing::SignalCount arrived(&session, &ScanSessionModel::listingsArrived);
    // The first request starts a worker and answers with no list and pending set. b.o is unknown
    // until then.
    EXPECT_EQ(session.folderListing(inner), (ScanSessionModel::FolderListingAnswer {nullptr, true}));
    EXPECT_FALSE(session.fileInstanceForPath("/home/u/web/deps/inner/b.o"));
    ASSERT_TRUE(testing::settleListings(session));
    EXPECT_EQ(arrived.count(), 1);

    const ScanSessionModel::FolderListingAnswer answer = session.folderListing(inner);
    EXPECT_FALSE(answer.isPending);
    ASSERT_TRUE(answer.files);
    const FileList& listed = *answer.files;
    EXPECT_EQ(pathsOf(listed), (std::vector<std::string> {"/home/u/web/deps/inner/a.o", "/home/u/web/deps/inner/b.o"}));
    // The nearest recognizer above the files classifies them.
    EXPECT_EQ(listed[1].ruleID, std::optional<std::string>("objs"));
    EXPECT_EQ(listed[1].category, FileCategory::buildArtifacts);
    EXPECT_EQ(session.fileInstanceForPath("/home/u/web/deps/inner/b.o"), listed[1]);
    EXPECT_EQ(session.fileModifiedSec("/home/u/web/deps/inner/b.o"), queryNow - day);
    // The small files' bytes come summed with the listing.
    EXPECT_EQ(answer.smallFrom, 1u);
    EXPECT_EQ(answer.smallBytes, 1000);

    // The same list, shared, without reading again.
    const int reads = fileSystem->reads;
    // The same shared pointer comes back and the read count does not move.
    EXPECT_EQ(session.folderListing(inner).files, answer.files);
    EXPECT_EQ(fileSystem->reads, reads);
}

TEST_F(SessionQueryTest, AFolderThatCannotBeReadListsAsAbsentAndIsNotReadAgain)
{
    ScanDelta delta;
    delta.newDirectories = {dirRecord(6, 0, "/home/u/vanished")};
    session.applyDelta(delta);
    // /home/u/vanished is not in the file system, so the read fails and the listing is absent but
    // settled.
    const ScanSessionModel::FolderListingAnswer answer = listingOf(session, *session.nodeForID(6));
    EXPECT_FALSE(answer.files);
    EXPECT_FALSE(answer.isPending);
    const int reads = fileSystem->reads;
    // The failure is cached: asking again makes no read.
    EXPECT_EQ(session.folderListing(*session.nodeForID(6)), answer);
    EXPECT_EQ(fileSystem->reads, reads);
}

TEST_F(SessionQueryTest, AFolderWhoseReadHangsHoldsNeitherTheCallerNorOtherFolders)
{
    gated->close();
    const DirNode& proj = *session.nodeForID(1);
    const DirNode& inner = *session.nodeForID(5);
    // The closed gate holds proj's read on its worker while the call returns pending at once.
    EXPECT_EQ(session.folderListing(proj), (ScanSessionModel::FolderListingAnswer {nullptr, true}));
    EXPECT_TRUE(session.folderListing(inner).isPending);
    // A read of another folder finishes while proj's read hangs.
    ASSERT_TRUE(testing::runEventsUntil([&] { return !session.folderListing(inner).isPending; }));
    EXPECT_TRUE(session.folderListing(inner).files);

    // Still out, and asking again starts no second read.
    const int reads = fileSystem->reads;
    EXPECT_TRUE(session.folderListing(proj).isPending);
    EXPECT_TRUE(session.isListing());

    gated->open();
    ASSERT_TRUE(testing::settleListings(session));
    // Exactly one read went through for proj, though it was asked for repeatedly.
    EXPECT_EQ(fileSystem->reads, reads + 1);
    const ScanSessionModel::FolderListingAnswer answer = session.folderListing(proj);
    ASSERT_TRUE(answer.files);
    // Files only, largest first. The subfolder sub is not part of the listing.
    EXPECT_EQ(pathsOf(*answer.files), (std::vector<std::string> {"/home/u/proj/photo.raw", "/home/u/proj/old.txt"}));
}

TEST_F(SessionQueryTest, ASessionGoingAwayWithAReadInFlightWaitsForItAndAppliesNothing)
{
    gated->close();
    {
        // Opens the gate a little after the session has begun going away, which waits for the read.
        const std::jthread opener([this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            gated->open();
        });
        ScanSessionModel other {queryRules(), gated, queryNow};
        ScanDelta delta;
        delta.newDirectories = {dirRecord(0, std::nullopt, "/home/u"), dirRecord(1, 0, "/home/u/proj")};
        other.applyDelta(delta);
        ASSERT_TRUE(other.folderListing(*other.nodeForID(1)).isPending);
    }
    // Any result already queued for the destroyed session is delivered now. The test checks only
    // that nothing is applied to it.
    QCoreApplication::processEvents();
}

TEST_F(SessionQueryTest, AnswersOfAnEarlierScanOrOfARemovedFolderAreDropped)
{
    // Asked for, then the folder goes: nothing of it comes back.
    ASSERT_TRUE(session.folderListing(*session.nodeForID(5)).isPending);
    // The folder is removed while its listing is pending, so the result must be dropped and a.o
    // never becomes known.
    ASSERT_TRUE(session.removePath("/home/u/web/deps/inner"));
    ASSERT_TRUE(testing::settleListings(session));
    EXPECT_FALSE(session.fileInstanceForPath("/home/u/web/deps/inner/a.o"));

    // Asked for, then the session starts over: the new tree's folder 4 gets no listing of the old one.
    ASSERT_TRUE(session.folderListing(*session.nodeForID(4)).isPending);
    // reset cancels interest in pending listings at once.
    session.reset();
    EXPECT_FALSE(session.isListing());
    ScanDelta delta;
    // The new scan reuses id 4 for a different path, so an answer keyed by id alone would land on
    // the wrong folder.
    delta.newDirectories = {dirRecord(0, std::nullopt, "/home/u"), dirRecord(4, 0, "/home/u/proj")};
    session.applyDelta(delta);
    // No listing arrives within 100 ms, showing that the old scan's answer was discarded.
    EXPECT_FALSE(testing::waitForSignal(&session, &ScanSessionModel::listingsArrived, 100));
    const ScanSessionModel::FolderListingAnswer fresh = listingOf(session, *session.nodeForID(4));
    ASSERT_TRUE(fresh.files);
    EXPECT_EQ(pathsOf(*fresh.files), (std::vector<std::string> {"/home/u/proj/photo.raw", "/home/u/proj/old.txt"}));
}

TEST_F(SessionQueryTest, RemovingAFolderSubtractsItFromEveryAncestor)
{
    DirNode* proj = session.nodeForID(1);
    const std::int64_t projBytes = proj->totalBytes();
    const std::int64_t rootBytes = session.root()->totalBytes();
    const std::int32_t rootCount = session.root()->totalCount();
    const qint64 version = session.version();
    const qint64 instances = session.instancesVersion();
    QSignalSpy nodes(&session, &ScanSessionModel::nodesByIDChanged);

    ASSERT_TRUE(session.removePath("/home/u/proj/sub"));

    // Three files and the folder itself.
    EXPECT_EQ(proj->totalBytes(), projBytes - 6 * MiB);
    EXPECT_EQ(proj->totalCount(), 2);
    EXPECT_EQ(proj->bytesByCategory()[static_cast<std::size_t>(FileCategory::documents)], 0);
    EXPECT_EQ(session.root()->totalBytes(), rootBytes - 6 * MiB);
    EXPECT_EQ(session.root()->totalCount(), rootCount - 4);
    // proj's own bytes are unchanged because the files removed lay in sub.
    EXPECT_EQ(proj->ownBytes(), 4 * MiB + 5000);
    EXPECT_TRUE(proj->children().empty());
    EXPECT_EQ(session.nodeForID(2), nullptr);
    EXPECT_EQ(session.nodeForPath("/home/u/proj/sub"), nullptr);
    EXPECT_FALSE(session.fileInstanceForPath("/home/u/proj/sub/two.pdf"));
    EXPECT_EQ(session.fileInstances().size(), 3u);
    EXPECT_EQ(session.summary()->totalBytes, session.root()->totalBytes());
    EXPECT_EQ(session.summary()->totalCount, session.root()->totalCount());
    EXPECT_EQ(session.categoryTotals(), session.root()->bytesByCategory());
    // The version moves at once, with no clock advance, and nodesByIDChanged fires once.
    EXPECT_EQ(session.version(), version + 1);
    EXPECT_EQ(session.instancesVersion(), instances + 1);
    EXPECT_EQ(nodes.count(), 1);
    EXPECT_TRUE(session.removedPaths().contains("/home/u/proj/sub"));
    // Only photo.raw is left among proj's notable files.
    EXPECT_TRUE(session.filesInFolder(*proj)->size() == 1);

    // The recognizer's folder instance goes with its folder, and the one above follows the totals.
    ASSERT_TRUE(session.removePath("/home/u/web/deps/inner"));
    EXPECT_FALSE(session.ruleDirInstances().contains(5));
    // deps drops from 9 MiB by inner's 2 MiB to 7 MiB.
    EXPECT_EQ(session.ruleDirInstances().at(4).bytes, 7 * MiB);
    EXPECT_TRUE(session.instancesForRule("objs").empty());
}

// A folder listed but never read (the scan was stopped first) was never counted above it.
TEST_F(SessionQueryTest, RemovingAFolderThatWasNeverReadLeavesTheCountsAbove)
{
    ScanDelta listed;
    listed.newDirectories = {dirRecord(6, 1, "/home/u/proj/later")};
    DirAggregate unread = aggregate(6, 0);
    // A folder not counted in its parent is not subtracted from anything when it goes.
    unread.countedInParent = false;
    listed.updatedAggregates = {unread};
    session.applyDelta(listed);
    const std::int32_t projCount = session.nodeForID(1)->totalCount();
    const std::int32_t rootCount = session.root()->totalCount();

    ASSERT_TRUE(session.removePath("/home/u/proj/later"));
    EXPECT_EQ(session.nodeForID(1)->totalCount(), projCount);
    EXPECT_EQ(session.root()->totalCount(), rootCount);
    EXPECT_EQ(session.summary()->totalCount, rootCount);
}

TEST_F(SessionQueryTest, RemovingAFolderByItsNodesOwnPath)
{
    // The path lives in the node that the removal frees.
    const DirNode* sub = session.nodeForID(2);
    // The argument refers to a string owned by the node that is freed, so removePath must not read
    // it after freeing.
    ASSERT_TRUE(session.removePath(sub->path()));
    EXPECT_TRUE(session.removedPaths().contains("/home/u/proj/sub"));
    EXPECT_EQ(session.nodeForPath("/home/u/proj/sub"), nullptr);
}

TEST_F(SessionQueryTest, RemovingAListedFileSubtractsItFromItsAgeBand)
{
    DirNode* proj = session.nodeForID(1);
    // The listing must exist so that old.txt, which is not a notable file, can be found and
    // removed.
    ASSERT_TRUE(listingOf(session, *proj).files);
    const auto dormant = static_cast<std::size_t>(Stratum::dormant);
    const std::int64_t rootDormant = session.root()->bytesByStratum()[dormant];

    ASSERT_TRUE(session.removePath("/home/u/proj/old.txt"));
    EXPECT_EQ(proj->bytesByStratum()[dormant], 0);
    EXPECT_EQ(session.root()->bytesByStratum()[dormant], rootDormant - 5000);
    EXPECT_EQ(proj->ownBytes(), 4 * MiB);
    // The count falls from 6 to 5 by the one file.
    EXPECT_EQ(proj->totalCount(), 5);
    EXPECT_FALSE(session.fileInstanceForPath("/home/u/proj/old.txt"));

    // The listing loses the file at once and is not read again.
    const int reads = fileSystem->reads;
    const ScanSessionModel::FolderListingAnswer edited = session.folderListing(*proj);
    EXPECT_FALSE(edited.isPending);
    ASSERT_TRUE(edited.files);
    EXPECT_EQ(pathsOf(*edited.files), (std::vector<std::string> {"/home/u/proj/photo.raw"}));
    // smallFrom 1 equals the list's size, so no small files remain and smallBytes is 0.
    EXPECT_EQ(edited.smallFrom, 1u);
    EXPECT_EQ(edited.smallBytes, 0);
    // This folder's listing is edited without a worker: nothing is pending afterwards and no read
    // happens.
    EXPECT_FALSE(session.isListing());
    EXPECT_EQ(fileSystem->reads, reads);
}

TEST_F(SessionQueryTest, RemovingANotableFileAlsoTakesItOutOfItsListing)
{
    ASSERT_TRUE(listingOf(session, *session.nodeForID(1)).files);
    const int reads = fileSystem->reads;
    ASSERT_TRUE(session.removePath("/home/u/proj/photo.raw"));
    EXPECT_FALSE(session.fileInstanceForPath("/home/u/proj/photo.raw"));
    EXPECT_EQ(session.nodeForID(1)->bytesByCategory()[static_cast<std::size_t>(FileCategory::media)], 0);
    EXPECT_EQ(pathsOf(session.instancesInCategory(FileCategory::media)), std::vector<std::string> {});
    // Once only: the second removal finds nothing.
    EXPECT_FALSE(session.removePath("/home/u/proj/photo.raw"));

    // The file that was second is now first, found by path with its own modification time.
    const ScanSessionModel::FolderListingAnswer edited = session.folderListing(*session.nodeForID(1));
    ASSERT_TRUE(edited.files);
    EXPECT_EQ(pathsOf(*edited.files), (std::vector<std::string> {"/home/u/proj/old.txt"}));
    // With photo.raw gone, old.txt is the first entry and is small, so smallFrom is 0.
    EXPECT_EQ(edited.smallFrom, 0u);
    EXPECT_EQ(edited.smallBytes, 5000);
    EXPECT_EQ(session.fileInstanceForPath("/home/u/proj/old.txt"), edited.files->front());
    EXPECT_EQ(session.fileModifiedSec("/home/u/proj/old.txt"), queryNow - 100 * day);
    EXPECT_EQ(fileSystem->reads, reads);
}

TEST_F(SessionQueryTest, NotableFilesOfAFolderFollowTheTreeVersionAndAreSharedWhileTheyStayTheSame)
{
    const DirNode& sub = *session.nodeForID(2);
    // The list is shared. The checks compare pointers, so a copy would fail them.
    const SharedFileList files = session.filesInFolder(sub);
    ASSERT_EQ(files->size(), 3u);

    // A new tree version alone hands out the same list, not a copy.
    clock.advance(ScanSessionModel::versionInterval + std::chrono::milliseconds(1));
    const qint64 version = session.version();
    const qint64 instances = session.instancesVersion();
    session.applyDelta(ScanDelta {});
    ASSERT_GT(session.version(), version);
    ASSERT_EQ(session.instancesVersion(), instances);
    EXPECT_EQ(session.filesInFolder(sub), files);

    // A new file shows with the tree version that brings its bytes, before the instances' version.
    ScanDelta arrival;
    arrival.notableFiles = {fileRecord(40, 2, "/home/u/proj/sub/four.pdf", 4 * MiB)};
    // This delta is inside the window, so the new file is not shown yet.
    session.applyDelta(arrival);
    EXPECT_EQ(session.filesInFolder(sub), files); // the tree's version has not moved yet
    // A second interval is still short of the instances interval, so only the tree version bumps.
    clock.advance(ScanSessionModel::versionInterval + std::chrono::milliseconds(1));
    session.applyDelta(ScanDelta {});
    ASSERT_EQ(session.instancesVersion(), instances);
    EXPECT_EQ(pathsOf(*session.filesInFolder(sub)),
        (std::vector<std::string> {"/home/u/proj/sub/four.pdf", "/home/u/proj/sub/three.pdf",
            "/home/u/proj/sub/two.pdf", "/home/u/proj/sub/one.pdf"}));

    // Removal gives a new list. The one handed out earlier keeps its three entries.
    ASSERT_TRUE(session.removePath("/home/u/proj/sub/one.pdf"));
    EXPECT_EQ(pathsOf(*session.filesInFolder(sub)),
        (std::vector<std::string> {
            "/home/u/proj/sub/four.pdf", "/home/u/proj/sub/three.pdf", "/home/u/proj/sub/two.pdf"}));
    EXPECT_EQ(files->size(), 3u); // a list handed out earlier stays as it was
}

// /b/many holds more files than a listing edited at once: big.iso (3 MiB, notable) and small files of
// 4 KiB to 28 KiB, each modified at its own time.
class HugeListingTest : public ::testing::Test {
protected:
    // The folder holds 100 files past the limit for an edit made at once, so a removal edits the
    // listing on a worker.
    static constexpr int hugeFolderFiles = static_cast<int>(FolderListingCache::mostFilesEditedAtOnce) + 100;

    HugeListingTest()
    {
        testing::qtApplication();
        VirtualFSBuilder builder("/b", 1);
        // file() is called on an rvalue builder, so the result is assigned back. The loop then
        // uses addFile in place.
        builder = std::move(builder).file("/b/many/big.iso", 3 * MiB, std::nullopt, queryNow - day);
        std::int64_t ownBytes = 3 * MiB;
        for (int index = 0; index < hugeFolderFiles; ++index) {
            // Sizes cycle through 4, 8, ... 28 KiB. Index 1 is 8192, index 2 is 3 * 4096 and index
            // 3 is 4 * 4096, as the smallBytes checks expect.
            const std::int64_t bytes = 4096 * (1 + index % 7);
            // Each file's modification time is queryNow minus its index, so a lookup can tell
            // whether the time moved with the file.
            builder.addFile(smallFile(index), bytes, std::nullopt, queryNow - index);
            ownBytes += bytes;
        }
        fileSystem = std::make_shared<CountingFileSystem>(std::move(builder).build());
        // This session has no gate and no fake clock, and reads the counting file system directly.
        session = std::make_unique<ScanSessionModel>(queryRules(), fileSystem, queryNow);
        ScanDelta delta;
        delta.newDirectories = {dirRecord(0, std::nullopt, "/b"), dirRecord(1, 0, "/b/many")};
        DirAggregate many = aggregate(1, ownBytes, hugeFolderFiles + 1);
        many.ownBytes = ownBytes;
        DirAggregate root = aggregate(0, ownBytes, hugeFolderFiles + 2);
        delta.updatedAggregates = {root, many};
        delta.notableFiles = {fileRecord(1, 1, "/b/many/big.iso", 3 * MiB)};
        session->applyDelta(delta);
    }

    static std::string smallFile(int index) { return "/b/many/f" + std::to_string(10000 + index); }

    [[nodiscard]] const DirNode& many() const { return *session->nodeForID(1); }

    std::shared_ptr<CountingFileSystem> fileSystem;
    std::unique_ptr<ScanSessionModel> session;
};

TEST_F(HugeListingTest, ARemovalEditsTheListingOnAWorkerAndKeepsItMeanwhile)
{
    const ScanSessionModel::FolderListingAnswer before = listingOf(*session, many());
    ASSERT_TRUE(before.files);
    // All the small files plus big.iso. Only big.iso is large, so smallFrom is 1.
    ASSERT_EQ(before.files->size(), static_cast<std::size_t>(hugeFolderFiles) + 1);
    EXPECT_EQ(before.smallFrom, 1u);
    const int reads = fileSystem->reads;

    // A listed file and the notable file, in one batch.
    const std::string gone = smallFile(1); // 8 KiB
    // Two removals in one call, and both are counted.
    ASSERT_EQ(session->removePaths({gone, "/b/many/big.iso"}), 2u);
    // Until the edit is in, the folder answers the listing it had, not a placeholder; the files
    // taken out are already gone from the lookups by path.
    EXPECT_EQ(session->folderListing(many()), before);
    EXPECT_TRUE(session->isListing());
    EXPECT_FALSE(session->fileInstanceForPath(gone));
    testing::SignalCount arrived(session.get(), &ScanSessionModel::listingsArrived);
    ASSERT_TRUE(testing::settleListings(*session));
    EXPECT_EQ(arrived.count(), 1);

    const ScanSessionModel::FolderListingAnswer after = session->folderListing(many());
    EXPECT_FALSE(after.isPending);
    ASSERT_TRUE(after.files);
    std::vector<std::string> expected;
    for (const CategoryInstance& file : *before.files) {
        if (file.path != gone && file.path != "/b/many/big.iso") {
            expected.push_back(file.path);
        }
    }
    EXPECT_EQ(pathsOf(*after.files), expected);
    // big.iso is gone, so every entry is small and smallFrom is 0.
    EXPECT_EQ(after.smallFrom, 0u);
    EXPECT_EQ(after.smallBytes, before.smallBytes - 8192);
    // Positions and modification times moved with the files.
    const std::string last = smallFile(hugeFolderFiles - 1);
    EXPECT_EQ(session->fileInstanceForPath(last)->path, last);
    // The last file's mtime, queryNow minus its index, must still be found by path after entries
    // shift.
    EXPECT_EQ(session->fileModifiedSec(last), queryNow - (hugeFolderFiles - 1));
    EXPECT_EQ(fileSystem->reads, reads);

    // A removal while an edit is on its way is edited from that edit's result.
    ASSERT_TRUE(session->removePath(smallFile(2)));
    ASSERT_TRUE(session->removePath(smallFile(3)));
    ASSERT_TRUE(testing::settleListings(*session));
    const ScanSessionModel::FolderListingAnswer twice = session->folderListing(many());
    ASSERT_TRUE(twice.files);
    EXPECT_EQ(twice.files->size(), after.files->size() - 2);
    EXPECT_FALSE(session->fileInstanceForPath(smallFile(2)));
    EXPECT_FALSE(session->fileInstanceForPath(smallFile(3)));
    // Index 2 is 12288 bytes and index 3 is 16384.
    EXPECT_EQ(twice.smallBytes, after.smallBytes - 3 * 4096 - 4 * 4096);
    EXPECT_EQ(fileSystem->reads, reads);
}

TEST_F(HugeListingTest, ASessionGoingAwayWithAnEditInFlightAppliesNothing)
{
    ASSERT_TRUE(listingOf(*session, many()).files);
    ASSERT_TRUE(session->removePath(smallFile(5)));
    ASSERT_TRUE(session->isListing());
    // Destroying the session while the edit is on its worker must apply nothing. processEvents
    // delivers whatever was queued.
    session.reset();
    QCoreApplication::processEvents();
}

TEST_F(SessionQueryTest, RemovalsThatChangeNothing)
{
    const qint64 version = session.version();
    const std::int64_t rootBytes = session.root()->totalBytes();
    // The root cannot be removed, two paths are unknown, and four.pdf is not a notable file in
    // this fixture. Each gives false.
    for (const std::string path : {"/home/u", "/home/u/never", "/elsewhere/file", "/home/u/proj/sub/four.pdf"}) {
        EXPECT_FALSE(session.removePath(path)) << path;
    }
    EXPECT_EQ(session.version(), version);
    EXPECT_EQ(session.root()->totalBytes(), rootBytes);
    EXPECT_TRUE(session.removedPaths().empty());
}

TEST_F(SessionQueryTest, SubtractionStopsAtZero)
{
    // A notable file larger than what its folder still holds (a hard link counted once, say).
    ScanDelta delta;
    // 100 MiB in web, which totals 9 MiB, so subtracting the file would go below zero.
    delta.notableFiles = {fileRecord(20, 3, "/home/u/web/huge.img", 100 * MiB, FileCategory::vmImages)};
    session.applyDelta(delta);
    ASSERT_TRUE(session.removePath("/home/u/web/huge.img"));
    const DirNode* web = session.nodeForID(3);
    // Totals, own bytes and the category entry clamp at 0 instead of going negative.
    EXPECT_EQ(web->totalBytes(), 0);
    EXPECT_EQ(web->ownBytes(), 0);
    EXPECT_EQ(web->bytesByCategory()[static_cast<std::size_t>(FileCategory::vmImages)], 0);
    EXPECT_GE(session.root()->totalBytes(), 0);
}

TEST_F(SessionQueryTest, CachesDoNotOutliveTheScan)
{
    ASSERT_EQ(session.filesInFolder(*session.nodeForID(2))->size(), 3u);
    ASSERT_EQ(session.instancesForRule("deps").size(), 2u);
    const qint64 instances = session.instancesVersion();

    // A new scan with the same folder ids and the same tree version.
    session.reset();
    ScanDelta delta;
    delta.newDirectories
        = {dirRecord(0, std::nullopt, "/home/u"), dirRecord(1, 0, "/home/u/proj"), dirRecord(2, 1, "/home/u/proj/sub")};
    delta.notableFiles
        = {fileRecord(30, 2, "/home/u/proj/sub/new.iso", 8 * MiB, FileCategory::archivesInstallers, "deps")};
    session.applyDelta(delta);
    session.handleEvent(ScanSummary {0, 8 * MiB, 1, 3, false});
    // The new scan reuses ids and the version restarts after reset. The instances version moved
    // twice, once at the first delta and once at the summary. Caches must therefore be keyed by
    // more than id and version, or the old lists would come back.
    ASSERT_EQ(session.instancesVersion(), instances + 2);

    EXPECT_EQ(pathsOf(*session.filesInFolder(*session.nodeForID(2))),
        (std::vector<std::string> {"/home/u/proj/sub/new.iso"}));
    EXPECT_EQ(pathsOf(session.instancesForRule("deps")), (std::vector<std::string> {"/home/u/proj/sub/new.iso"}));
}

} // namespace
} // namespace bytemere
