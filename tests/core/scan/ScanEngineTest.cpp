/*
 * Tests the scan engine end to end by running a scan over an in-memory or wrapped file system,
 * collecting every event it emits, checking that the event stream is well formed and folding it
 * into a ScanResult that the assertions then query. The Scan struct carries both the raw events
 * and the fold, so a test can look at per-folder aggregates, the records sent in deltas and the
 * last progress report. Small file-system wrappers defined here change one behaviour at a time:
 * folder block sizes or recorded existence checks. The classifier that cancels also lets a test
 * stop the engine at a chosen entry. Many tests repeat with zero and eight reader threads so that
 * the serial and the parallel walks must agree.
 */
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/ScanEngine.h"
#include "core/scan/ScanWorker.h"
#include "core/scan/VirtualFSBuilder.h"
#include "core/taxonomy/DefaultClassifier.h"
#include "core/taxonomy/HeuristicsDatabase.h"

#include "tests/core/scan/ScanTestSupport.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// The fixed "now" passed as referenceDateSec, so that age strata depend only on the modification
// times given to each file.
constexpr std::int64_t referenceTime = 1'700'000'000;
// 2^20 bytes; with it, "big" and "small" files sit on either side of the size that makes a file
// notable (1 MiB is notable and 1 MiB minus one byte is not, per
// NotableFilesAndTheirClassification).
constexpr std::int64_t mebibyte = 1048576;

// Options shared by most tests: the fixed reference time and a reader-thread count, two by
// default; tests pass 0 for the serial walk and 8 for a parallel one.
ScanOptions testOptions(int readers = 2)
{
    ScanOptions options;
    options.referenceDateSec = referenceTime;
    options.readerThreads = readers;
    return options;
}

// One scan's events, checked for well-formedness, and their fold.
struct Scan {
    // Every event in emission order; the last is the ScanSummary (or a lone ScanError) and
    // lastProgress relies on that layout.
    std::vector<ScanEvent> events;
    // The result of testing::foldEvents over events, so later deltas overwrite or remove what
    // earlier ones sent.
    ScanResult result;

    // Linear search of the folded directory records by exact path; returns nullptr when the folder
    // was never recorded or was removed by a later delta.
    const DirRecord* record(std::string_view path) const
    {
        const auto found = std::find_if(result.directories.begin(), result.directories.end(),
            [&](const DirRecord& record) { return record.path == path; });
        return found == result.directories.end() ? nullptr : &*found;
    }
    // The folder's aggregate, found through its record's id; throws with the path in the message
    // so a missing folder fails the test readably instead of dereferencing null.
    const DirAggregate& at(std::string_view path) const
    {
        const DirRecord* found = record(path);
        if (!found) {
            throw std::runtime_error("no folder " + std::string(path));
        }
        return result.aggregates.at(found->id);
    }
    // Records whose parentID is the named folder's id; empty when the folder itself is unknown,
    // because the parent check fails for every candidate.
    std::vector<const DirRecord*> childrenOf(std::string_view path) const
    {
        std::vector<const DirRecord*> children;
        const DirRecord* parent = record(path);
        for (const DirRecord& candidate : result.directories) {
            if (parent && candidate.parentID == parent->id) {
                children.push_back(&candidate);
            }
        }
        return children;
    }
    // The event just before the final summary, which these tests treat as the last ScanProgress;
    // std::get throws if the stream does not end that way.
    const ScanProgress& lastProgress() const { return std::get<ScanProgress>(events[events.size() - 2]); }
    // Every FileRecord sent in any delta, in stream order and including duplicates, unlike
    // result.notableFiles where the fold keeps one record per file.
    std::vector<FileRecord> notableSent() const
    {
        std::vector<FileRecord> files;
        for (const ScanEvent& event : events) {
            if (const auto* delta = std::get_if<ScanDelta>(&event)) {
                files.insert(files.end(), delta->notableFiles.begin(), delta->notableFiles.end());
            }
        }
        return files;
    }
};

// Drives one scan to completion: the engine's stream is drained, checked for well-formedness
// (which fails the test rather than throwing) and then folded; the engine is destroyed on return,
// after the stream has ended.
Scan runScan(std::shared_ptr<const FileSystem> fileSystem, const std::string& root, const ScanOptions& options,
    std::shared_ptr<const PathClassifier> classifier = std::make_shared<DefaultClassifier>())
{
    ScanEngine engine(std::move(fileSystem), std::move(classifier));
    EventStream stream = engine.events(root, options);
    Scan scan;
    scan.events = testing::collectEvents(stream);
    testing::expectWellFormedEvents(scan.events);
    scan.result = testing::foldEvents(scan.events);
    return scan;
}

// Convenience form that builds the tree into an InMemoryFileSystem and uses the default
// classifier.
Scan runScan(const VirtualFSBuilder& builder, const std::string& root, const ScanOptions& options = testOptions())
{
    return runScan(std::make_shared<InMemoryFileSystem>(builder.build()), root, options);
}

// Flag set on an aggregate once its folder's walk finished; tests compare whole flag sets, so most
// expectations are "measured" alone or combined with one other flag.
const NodeFlags measured = NodeFlags::measured;

// A root that is missing, a file, a path that resolves elsewhere or a relative path all produce a
// single ScanError and nothing else, so the fold is empty.
TEST(ScanEngineTest, ARootThatIsNoFolderFailsWithOneEvent)
{
    const VirtualFSBuilder tree = VirtualFSBuilder("/r", 1).file("/r/f", 10);
    struct Case {
        const char* root;
        const char* message;
    };
    // The third case shows that the message carries the standardized path: "/r/../nope/./x/"
    // becomes "/nope/x" before the stat fails.
    for (const Case& c : {Case {"/nope", "Cannot stat root: /nope"}, Case {"/r/f", "Cannot stat root: /r/f"},
             Case {"/r/../nope/./x/", "Cannot stat root: /nope/x"}, Case {"relative", "Cannot stat root: relative"}}) {
        const Scan scan = runScan(tree, c.root);
        ASSERT_EQ(scan.events.size(), 1u) << c.root;
        EXPECT_EQ(std::get<ScanError>(scan.events[0]).message, c.message);
        EXPECT_TRUE(scan.result.directories.empty());
        EXPECT_TRUE(scan.result.aggregates.empty());
        EXPECT_EQ(scan.result.summary, ScanSummary {});
        EXPECT_EQ(scan.result.rootAggregate(), nullptr);
    }
}

TEST(ScanEngineTest, TheRootPathIsStandardized)
{
    // "/r/a/..//./" standardizes to "/r": the ".." undoes "a", and the doubled slash, the "." and
    // the trailing slash are dropped.
    const Scan scan = runScan(VirtualFSBuilder("/r", 1).file("/r/a/f", 10), "/r/a/..//./");
    ASSERT_FALSE(scan.result.directories.empty());
    EXPECT_EQ(scan.result.directories[0].path, "/r");
    EXPECT_EQ(scan.result.directories[0].name, "r");
    EXPECT_EQ(scan.result.rootAggregate()->totalBytes, 10);
}

TEST(ScanEngineTest, ScanningTheFileSystemRoot)
{
    // Device 1 for the whole tree. /System/Volumes/Data is left out of the walk, so its 100 MiB
    // file must not reach any total.
    const VirtualFSBuilder tree = VirtualFSBuilder("/", 1)
                                      .file("/System/Volumes/Data/huge", 100 * mebibyte)
                                      .file("/System/Volumes/Other/f", 10)
                                      .file("/Users/u/f", 20)
                                      .file("/top", 5);
    const Scan scan = runScan(tree, "/", testOptions());
    const DirRecord& root = scan.result.directories[0];
    EXPECT_EQ(root.path, "/");
    EXPECT_EQ(root.name, "/");
    for (const DirRecord& record : scan.result.directories) {
        // Joining a child name to the root "/" must not produce a doubled slash.
        EXPECT_EQ(record.path.find("//"), std::string::npos) << record.path;
    }
    EXPECT_EQ(scan.record("/System/Volumes/Data"), nullptr);
    ASSERT_NE(scan.record("/System/Volumes/Other"), nullptr);
    // Volumes holds Other and Other/f; Data leaves no record and no count.
    EXPECT_EQ(scan.at("/System/Volumes").totalCount, 2); // Other and its file; Data is not counted
    // 10 + 20 + 5 bytes; the 100 MiB file is excluded with its folder.
    EXPECT_EQ(scan.result.summary.totalBytes, 35);
    // System, Volumes, Other, its f, Users, u, its f and top: eight entries, with the root not
    // counting itself.
    EXPECT_EQ(scan.result.summary.totalCount, 8);
    EXPECT_EQ(scan.at("/").ownBytes, 5);
}

TEST(ScanEngineTest, RecordsComeParentFirstAndCountsCoverTheSubtree)
{
    // The trailing numbers on the files are their modification times (f2 at 70 is the newest); the
    // symlink l points at a folder but is counted as a 4096-byte entry of a, not followed.
    const VirtualFSBuilder tree = VirtualFSBuilder("/r", 1)
                                      .file("/r/a/b/c/f1", 100, std::nullopt, 50)
                                      .file("/r/a/b/f2", 200, std::nullopt, 70)
                                      .symlink("/r/a/l", "/r/a/b", 4096)
                                      .file("/r/top", 1, std::nullopt, 10);
    const Scan scan = runScan(tree, "/r");
    std::vector<std::string> paths;
    for (const DirRecord& record : scan.result.directories) {
        paths.push_back(record.path);
    }
    // Records arrive parent first, so each record's parentID refers to one already listed; the
    // symlink adds no folder.
    EXPECT_EQ(paths, (std::vector<std::string> {"/r", "/r/a", "/r/a/b", "/r/a/b/c"}));
    EXPECT_EQ(scan.result.directories[1].parentID, 0u);
    EXPECT_EQ(scan.result.directories[1].name, "a");

    const DirAggregate& root = *scan.result.rootAggregate();
    EXPECT_EQ(root.totalCount, 7); // a, b, c, f1, f2, l, top
    // 100 + 200 + 4096 + 1 = 4397: the link's own size counts toward totals.
    EXPECT_EQ(root.totalBytes, 100 + 200 + 4096 + 1);
    EXPECT_EQ(root.ownBytes, 1);
    // The newest time in the subtree, f2's 70, rises to every ancestor; top's own 10 does not
    // lower it.
    EXPECT_EQ(root.newestMtimeSec, 70);
    // a holds b, c, f1, f2 and l.
    EXPECT_EQ(scan.at("/r/a").totalCount, 5);
    // a's own bytes are only its direct entry, the 4096-byte link; the files below it are owned by
    // b and c.
    EXPECT_EQ(scan.at("/r/a").ownBytes, 4096);
    EXPECT_EQ(scan.at("/r/a/b/c").totalBytes, 100);
    EXPECT_EQ(scan.at("/r/a/b/c").newestMtimeSec, 50);
    for (const auto& [id, aggregate] : scan.result.aggregates) {
        EXPECT_EQ(aggregate.flags, measured);
    }
    EXPECT_EQ(scan.result.summary.directoriesSeen, 4);
    EXPECT_FALSE(scan.result.summary.wasCancelled);

    const ScanProgress& progress = scan.lastProgress();
    EXPECT_EQ(progress.entriesSeen, 7);
    // 100 + 200 + 1 = 301; the 4096-byte link is absent, as bytesSeen counts regular files only.
    EXPECT_EQ(progress.bytesSeen, 301); // files only, not the link
    EXPECT_EQ(progress.directoriesSeen, 4);
    // The walk ends at the deepest folder, so the last progress names it; recentBasePath may be
    // that path, an ancestor of it or the root.
    EXPECT_EQ(progress.currentPath, "/r/a/b/c");
    EXPECT_TRUE(progress.recentBasePath == progress.currentPath
        || progress.currentPath.starts_with(progress.recentBasePath + "/") || progress.recentBasePath == "/r")
        << progress.recentBasePath;
}

// Two entries with the same id (42, as the sent records confirm) are one file: its 5 MiB goes to
// whichever path the walk reaches first, and the other entry still counts as an entry with no
// bytes.
TEST(ScanEngineTest, AHardLinkCountsOnceForTheFirstPathThatReachesIt)
{
    // y is listed before x, so x is walked first.
    const VirtualFSBuilder tree = VirtualFSBuilder("/r", 1)
                                      .file("/r/y/second", 5 * mebibyte, std::nullopt, 0, 0, 0, 42, 2)
                                      .file("/r/x/first", 5 * mebibyte, std::nullopt, 0, 0, 0, 42, 2);
    // Zero readers is the serial walk and eight the parallel one; both must give the first-reached
    // path the bytes.
    for (int readers : {0, 8}) {
        const Scan scan = runScan(tree, "/r", testOptions(readers));
        EXPECT_EQ(scan.at("/r/x").totalBytes, 5 * mebibyte);
        EXPECT_EQ(scan.at("/r/y").totalBytes, 0);
        EXPECT_EQ(scan.at("/r").totalBytes, 5 * mebibyte);
        EXPECT_EQ(scan.at("/r/x").totalCount, 1);
        EXPECT_EQ(scan.at("/r/y").totalCount, 1);
        EXPECT_EQ(scan.lastProgress().bytesSeen, 5 * mebibyte);

        const std::vector<FileRecord> sent = scan.notableSent();
        // Both paths are reported as notable, each with the full allocated size; the order of the
        // sent records follows the walk order, x then y.
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].path, "/r/x/first");
        EXPECT_EQ(sent[1].path, "/r/y/second");
        for (const FileRecord& file : sent) {
            EXPECT_EQ(file.id, 42u);
            EXPECT_EQ(file.allocatedBytes, 5 * mebibyte);
        }
        // The fold keys notable files by id, so the later y record replaces the earlier x one.
        ASSERT_EQ(scan.result.notableFiles.size(), 1u);
        EXPECT_EQ(scan.result.notableFiles[0].path, "/r/y/second") << "the fold keeps the later record";
    }
}

// here and here2 share id 42 on device 1 and count once (3000); there reuses id 42 on device 2, a
// different file, adding another 3000 for 6000 at the root.
TEST(ScanEngineTest, HardLinksAreKeyedByDeviceAndInode)
{
    // The same inode number on two devices names two different files.
    auto base = std::make_shared<InMemoryFileSystem>(VirtualFSBuilder("/r", 1)
                                                         .file("/r/here", 3000, std::nullopt, 0, 0, 0, 42, 2)
                                                         .file("/r/here2", 3000, std::nullopt, 0, 0, 0, 42, 2)
                                                         .directory("/r/mnt")
                                                         .build());
    auto mounted = std::make_shared<InMemoryFileSystem>(
        VirtualFSBuilder("/r/mnt", 2).file("/r/mnt/there", 3000, std::nullopt, 0, 0, 0, 42, 2).build());
    auto fs = std::make_shared<testing::MountedFileSystem>(base, "/r/mnt", mounted);
    ScanOptions options = testOptions();
    // Without this the mount point would stay empty and "there" would not be read at all.
    options.crossMountBoundaries = true;
    const Scan scan = runScan(fs, "/r", options);
    EXPECT_EQ(scan.at("/r/mnt").totalBytes, 3000);
    EXPECT_EQ(scan.at("/r").totalBytes, 6000);
}

// /r/link lists the same folder as /r/real; the folder's contents are counted under whichever path
// the walk reaches first and the other path gets alreadyCounted with zero totals.
TEST(ScanEngineTest, AFolderReachedTwiceIsWalkedOnce)
{
    const VirtualFSBuilder tree
        = VirtualFSBuilder("/r", 1).file("/r/real/sub/f", 700).file("/r/real/g", 300).alias("/r/link", "/r/real");
    for (int readers : {0, 8}) {
        const Scan scan = runScan(tree, "/r", testOptions(readers));
        // The walk takes the later entry (link) first, so "real" is the one met second. The alias lists
        // the target's entries, but its subfolder is known only under the target's path.
        const DirAggregate& walked = scan.at("/r/link");
        const DirAggregate& second = scan.at("/r/real");
        // Only g's 300: sub's 700-byte file is not counted because sub, reached as /r/link/sub,
        // cannot be read under that path.
        EXPECT_EQ(walked.totalBytes, 300);
        // sub and g.
        EXPECT_EQ(walked.totalCount, 2);
        EXPECT_EQ(walked.flags, measured);
        EXPECT_EQ(scan.at("/r/link/sub").flags, NodeFlags::inaccessible | measured);
        EXPECT_EQ(second.flags, NodeFlags::alreadyCounted | measured);
        EXPECT_EQ(second.totalBytes, 0);
        EXPECT_EQ(second.totalCount, 0);
        EXPECT_TRUE(scan.childrenOf("/r/real").empty());
        EXPECT_EQ(scan.at("/r").totalBytes, 300);
        // real, link, sub and g; real adds only itself as an entry.
        EXPECT_EQ(scan.at("/r").totalCount, 4); // real, link, sub, g
    }
}

// The in-memory tree with the given blocks for the folders named, each as its parent lists it, and
// for the root as describeFolder tells it.
class FolderBlocksFileSystem final : public testing::ForwardingFileSystem {
public:
    // built_ is the tree with block sizes written into the listed entries; the root has no parent
    // listing, so its blocks come from describeFolder and default to 0 when the map does not name
    // it.
    FolderBlocksFileSystem(
        const VirtualFSBuilder& tree, std::string root, const std::map<std::string, std::int64_t>& blocks)
        : ForwardingFileSystem(built_)
        , built_(withBlocks(tree.build(), blocks))
        , root_(std::move(root))
        , rootBlocks_(blocks.contains(root_) ? blocks.at(root_) : 0)
    {
    }
    // Answers only for the configured root, as a directory whose allocated size is the root's
    // blocks; any other path gets no description.
    std::optional<RawEntry> describeFolder(const std::string& path) const override
    {
        if (path != root_) {
            return std::nullopt;
        }
        RawEntry entry;
        entry.objType = ObjType::directory;
        entry.allocatedSize = rootBlocks_;
        return entry;
    }

private:
    // Copies the tree's folders and replaces the allocatedSize of each entry whose full path
    // appears in blocks; entries not named keep what the builder gave them.
    static InMemoryFileSystem withBlocks(
        const InMemoryFileSystem& fs, const std::map<std::string, std::int64_t>& blocks)
    {
        TextMap<InMemoryFileSystem::VDir> dirs = fs.dirs();
        for (auto& [folder, dir] : dirs) {
            for (RawEntry& entry : dir.entries) {
                // Under the folder "/" the child path is "/name", not "//name".
                const std::string path = (folder == "/" ? "" : folder) + "/" + entry.name;
                if (const auto found = blocks.find(path); found != blocks.end()) {
                    entry.allocatedSize = found->second;
                }
            }
        }
        // The original contents are kept, so only the listed sizes change.
        return InMemoryFileSystem(std::move(dirs), fs.contents());
    }

    const InMemoryFileSystem built_;
    const std::string root_;
    const std::int64_t rootBlocks_;
};

TEST(ScanEngineTest, FoldersCountTheirOwnBlocksInTheirOwnCategory)
{
    // Six folders get their own blocks (4096, or 8192 for cache): locked cannot be read, cloud is
    // dataless and empty has no entries, so those three contribute only their own blocks.
    const VirtualFSBuilder tree = VirtualFSBuilder("/r", 1)
                                      .file("/r/cache/pkg/f", 100)
                                      .file("/r/locked/secret", 100)
                                      .file("/r/cloud/doc", 100)
                                      .directory("/r/empty")
                                      .markInaccessible("/r/locked")
                                      .markDataless("/r/cloud", true);
    const std::map<std::string, std::int64_t> blocks {{"/r", 4096}, {"/r/cache", 8192}, {"/r/cache/pkg", 4096},
        {"/r/locked", 4096}, {"/r/cloud", 4096}, {"/r/empty", 4096}};
    // The classifier matches by name, so cache is classified as an app cache and pkg inside it
    // inherits that category.
    auto classifier = std::make_shared<testing::NameClassifier>(std::map<std::string, Classification, std::less<>> {
        {"cache", Classification {FileCategory::appCaches, SafetyClass::regenerable, "app-cache"}},
    });
    const std::size_t cacheIndex = rawValue(FileCategory::appCaches);
    const std::size_t otherIndex = rawValue(FileCategory::other);
    for (int readers : {0, 8}) {
        const Scan scan = runScan(
            std::make_shared<FolderBlocksFileSystem>(tree, "/r", blocks), "/r", testOptions(readers), classifier);
        // pkg has no rule of its own: its blocks go where its files go, to the category it inherits.
        const DirAggregate& pkg = scan.at("/r/cache/pkg");
        // pkg's own 4096 blocks plus its file's 100; a folder's blocks are part of its own bytes.
        EXPECT_EQ(pkg.totalBytes, 4096 + 100);
        EXPECT_EQ(pkg.ownBytes, 4096 + 100);
        EXPECT_EQ(pkg.totalCount, 1) << "a folder is not an entry of its own";
        EXPECT_EQ(pkg.bytesByCategory[cacheIndex], 4096 + 100);
        const DirAggregate& cache = scan.at("/r/cache");
        // cache's 8192 plus pkg's total of 4096 + 100 = 4196; only the 8192 are cache's own.
        EXPECT_EQ(cache.totalBytes, 8192 + 4196);
        EXPECT_EQ(cache.ownBytes, 8192);
        EXPECT_EQ(cache.bytesByCategory[cacheIndex], 8192 + 4196);
        // Folders that are not read still occupy their own blocks.
        for (const char* unread : {"/r/locked", "/r/cloud", "/r/empty"}) {
            // Each unread folder holds exactly its 4096 blocks, counted as "other" since no rule
            // names it.
            EXPECT_EQ(scan.at(unread).totalBytes, 4096) << unread;
            EXPECT_EQ(scan.at(unread).ownBytes, 4096) << unread;
            EXPECT_EQ(scan.at(unread).bytesByCategory[otherIndex], 4096) << unread;
        }
        const DirAggregate& root = *scan.result.rootAggregate();
        // The root's 4096 own blocks, cache's 8192 + 4196 = 12388 and three unread folders at 4096
        // each: 28772 in all.
        EXPECT_EQ(root.totalBytes, 4096 + 12388 + 3 * 4096);
        EXPECT_EQ(root.ownBytes, 4096);
        // cache, pkg, f, locked, cloud and empty; secret and doc are never listed because their
        // folders are not read.
        EXPECT_EQ(root.totalCount, 6);
        EXPECT_EQ(scan.result.summary.totalBytes, root.totalBytes);
        // Only /r/cache/pkg/f is a file that was read, so bytesSeen is its 100 and ignores every
        // folder's blocks.
        EXPECT_EQ(std::get<ScanProgress>(scan.events[scan.events.size() - 2]).bytesSeen, 100)
            << "bytes seen are the files'";
    }
}

TEST(ScanEngineTest, AFolderReachedTwiceCountsItsBlocksOnce)
{
    const VirtualFSBuilder tree = VirtualFSBuilder("/r", 1).file("/r/real/g", 300).alias("/r/link", "/r/real");
    // Both paths carry 4096 blocks, but only the walked one may count them, so the total is 4096 +
    // 300 and not 8192 + 300.
    const std::map<std::string, std::int64_t> blocks {{"/r/real", 4096}, {"/r/link", 4096}};
    for (int readers : {0, 8}) {
        const Scan scan
            = runScan(std::make_shared<FolderBlocksFileSystem>(tree, "/r", blocks), "/r", testOptions(readers));
        EXPECT_EQ(scan.at("/r/link").totalBytes, 4096 + 300);
        EXPECT_EQ(scan.at("/r/real").flags, NodeFlags::alreadyCounted | measured);
        EXPECT_EQ(scan.at("/r/real").totalBytes, 0);
        // The root itself is not in the blocks map, so it adds 0 of its own.
        EXPECT_EQ(scan.result.rootAggregate()->totalBytes, 4096 + 300);
    }
}

TEST(ScanEngineTest, PackagesAreFlaggedAndStillWalked)
{
    // The package check looks at the extension case-insensitively: Demo.APP and Thing.bundle
    // match, while ".app" has no name before the extension and notes.txt has a different one.
    const VirtualFSBuilder tree = VirtualFSBuilder("/r", 1)
                                      .file("/r/Demo.APP/Contents/bin", 10)
                                      .file("/r/.app/x", 1)
                                      .file("/r/Thing.bundle/y", 1)
                                      .file("/r/notes.txt/z", 1);
    const Scan scan = runScan(tree, "/r");
    // The record carries only package; measured appears on the aggregate once the walk of the
    // package completes.
    EXPECT_EQ(scan.record("/r/Demo.APP")->flags, NodeFlags::package);
    EXPECT_EQ(scan.at("/r/Demo.APP").flags, NodeFlags::package | measured);
    EXPECT_EQ(scan.at("/r/Demo.APP").totalBytes, 10);
    // A package is still walked, so its inner folders get records.
    EXPECT_NE(scan.record("/r/Demo.APP/Contents"), nullptr);
    EXPECT_TRUE(scan.record("/r/.app")->flags.isEmpty());
    EXPECT_EQ(scan.record("/r/Thing.bundle")->flags, NodeFlags::package);
    EXPECT_TRUE(scan.record("/r/notes.txt")->flags.isEmpty());
}

TEST(ScanEngineTest, AgeStrataAgainstTheReferenceTime)
{
    struct Case {
        const char* folder;
        std::int64_t modified;
        Stratum stratum;
    };
    // Each folder holds one 2 MiB file modified the given number of seconds before the reference
    // time: 604800 is 7 days, 7776000 is 90 days and 63072000 is 730 days. One second short of a
    // week is still active, exactly a week is recent, a future time is active and time zero is
    // fossil.
    const std::vector<Case> cases {
        {"future", referenceTime + 1, Stratum::active},
        {"weekMinusOne", referenceTime - 604799, Stratum::active},
        {"week", referenceTime - 604800, Stratum::recent},
        {"quarter", referenceTime - 7776000, Stratum::dormant},
        {"twoYears", referenceTime - 63072000, Stratum::fossil},
        {"epoch", 0, Stratum::fossil},
    };
    VirtualFSBuilder tree("/r", 1);
    for (const Case& c : cases) {
        tree.addFile(std::string("/r/") + c.folder + "/f", 2 * mebibyte, std::nullopt, c.modified);
    }
    const Scan scan = runScan(tree, "/r");
    for (const Case& c : cases) {
        const DirAggregate& aggregate = scan.at(std::string("/r/") + c.folder);
        // The file's bytes land in exactly one stratum bucket per folder, every other bucket
        // holding zero.
        for (Stratum stratum : allStrata) {
            EXPECT_EQ(aggregate.bytesByStratum[static_cast<std::size_t>(rawValue(stratum))],
                stratum == c.stratum ? 2 * mebibyte : 0)
                << c.folder;
        }
    }
    // The files are 2 MiB and so notable; each record must carry the same stratum that its
    // folder's buckets show.
    for (const FileRecord& file : scan.result.notableFiles) {
        const auto c = std::find_if(cases.begin(), cases.end(),
            [&](const Case& c) { return file.path == std::string("/r/") + c.folder + "/f"; });
        ASSERT_NE(c, cases.end());
        EXPECT_EQ(file.stratum, c->stratum);
    }
}

TEST(ScanEngineTest, SymbolicLinksCountInTotalsButNotInBytesSeen)
{
    // The link's own 8 MiB counts toward the root, and the .mp4 name files it under media, but it
    // is neither read as file data nor reported as notable.
    const VirtualFSBuilder tree = VirtualFSBuilder("/r", 1).symlink("/r/movie.mp4", "/elsewhere", 8 * mebibyte);
    const Scan scan = runScan(tree, "/r");
    const DirAggregate& root = *scan.result.rootAggregate();
    EXPECT_EQ(root.totalBytes, 8 * mebibyte);
    EXPECT_EQ(root.ownBytes, 8 * mebibyte);
    EXPECT_EQ(root.bytesByCategory[rawValue(FileCategory::media)], 8 * mebibyte);
    EXPECT_EQ(scan.lastProgress().bytesSeen, 0);
    EXPECT_TRUE(scan.result.notableFiles.empty());
}

TEST(ScanEngineTest, NotableFilesAndTheirClassification)
{
    // big.zip has 1 MiB allocated and 3 MiB logical size, and time 99; small.zip is one byte under
    // 1 MiB and so not notable; tiny is small and only inherits a rule, so it is not notable
    // either.
    const VirtualFSBuilder tree = VirtualFSBuilder("/r", 1)
                                      .file("/r/big.zip", mebibyte, 3 * mebibyte, 99)
                                      .file("/r/small.zip", mebibyte - 1)
                                      .file("/r/cache/photo.jpg", 2 * mebibyte)
                                      .file("/r/cache/sub/tiny", 10)
                                      .file("/r/cache/special.log", 10);
    auto classifier = std::make_shared<testing::NameClassifier>(std::map<std::string, Classification, std::less<>> {
        {"cache", Classification {FileCategory::appCaches, SafetyClass::regenerable, "app-cache"}},
        {"special.log", Classification {FileCategory::logs, SafetyClass::disposable, "log-rule"}},
    });
    const Scan scan = runScan(std::make_shared<InMemoryFileSystem>(tree.build()), "/r", testOptions(), classifier);

    // big.zip by size, photo.jpg by size and special.log because a rule of its own matched.
    ASSERT_EQ(scan.result.notableFiles.size(), 3u);
    // Keyed by name because the order of notable files is not fixed across the parallel walk.
    std::map<std::string, FileRecord> byName;
    for (const FileRecord& file : scan.result.notableFiles) {
        byName.emplace(file.name, file);
    }
    const FileRecord& big = byName.at("big.zip");
    EXPECT_EQ(big.path, "/r/big.zip");
    EXPECT_EQ(big.parentID, 0u);
    EXPECT_EQ(big.allocatedBytes, mebibyte);
    EXPECT_EQ(big.logicalBytes, 3 * mebibyte);
    EXPECT_EQ(big.modifiedSec, 99);
    EXPECT_EQ(big.category, FileCategory::archivesInstallers);
    EXPECT_EQ(big.safety, SafetyClass::userData);
    // No rule matched big.zip, yet it still has a category and safety class from the classifier's
    // fallback.
    EXPECT_FALSE(big.ruleID.has_value());

    const FileRecord& photo = byName.at("photo.jpg"); // inherits the folder's rule whole
    EXPECT_EQ(photo.category, FileCategory::appCaches);
    EXPECT_EQ(photo.safety, SafetyClass::regenerable);
    EXPECT_EQ(photo.ruleID, "app-cache");
    EXPECT_EQ(photo.parentID, scan.record("/r/cache")->id);

    const FileRecord& special = byName.at("special.log"); // small, but a rule matched it
    EXPECT_EQ(special.category, FileCategory::logs);
    EXPECT_EQ(special.ruleID, "log-rule");

    const DirAggregate& cache = scan.at("/r/cache");
    EXPECT_EQ(cache.ruleID, "app-cache");
    EXPECT_EQ(scan.record("/r/cache")->flags, NodeFlags::matchedRule);
    // photo.jpg's 2 MiB plus tiny's 10 inherit cache's category; special.log's 10 go to logs under
    // its own rule.
    EXPECT_EQ(cache.bytesByCategory[rawValue(FileCategory::appCaches)], 2 * mebibyte + 10);
    EXPECT_EQ(cache.bytesByCategory[rawValue(FileCategory::logs)], 10);
    const DirAggregate& sub = scan.at("/r/cache/sub");
    EXPECT_FALSE(sub.ruleID.has_value()) << "an inherited rule is not the folder's own";
    EXPECT_FALSE(sub.flags.contains(NodeFlags::matchedRule));
    EXPECT_EQ(sub.bytesByCategory[rawValue(FileCategory::appCaches)], 10);
    // Every byte in this tree is classified somewhere, leaving nothing in "other" at the root.
    EXPECT_EQ(scan.result.rootAggregate()->bytesByCategory[rawValue(FileCategory::other)], 0);
}

// The root's record is sent before the root is classified, so its flags are empty there; the rule
// appears only on the root's aggregate.
TEST(ScanEngineTest, TheRootsOwnRuleArrivesOnlyWithItsAggregate)
{
    auto classifier = std::make_shared<testing::NameClassifier>(std::map<std::string, Classification, std::less<>> {
        {"r", Classification {FileCategory::trash, SafetyClass::disposable, "trash-rule"}},
    });
    const Scan scan = runScan(std::make_shared<InMemoryFileSystem>(VirtualFSBuilder("/r", 1).file("/r/f", 7).build()),
        "/r", testOptions(), classifier);
    EXPECT_TRUE(scan.result.directories[0].flags.isEmpty());
    const DirAggregate& root = *scan.result.rootAggregate();
    EXPECT_EQ(root.flags, NodeFlags::matchedRule | measured);
    EXPECT_EQ(root.ruleID, "trash-rule");
    EXPECT_EQ(root.bytesByCategory[rawValue(FileCategory::trash)], 7);
}

TEST(ScanEngineTest, AFolderDeletedAfterItsParentWasListedLeavesTheTree)
{
    // The parent's listing names "gone" and "gone2"; by the time the walk reads them they are no
    // longer there (deleted, or a file took the name), while "locked" cannot be opened.
    const VirtualFSBuilder base = VirtualFSBuilder("/r", 1)
                                      .file("/r/keep/f", 10)
                                      .file("/r/gone/f", 20)
                                      .directory("/r/gone2")
                                      .file("/r/locked/secret", 30)
                                      .markInaccessible("/r/locked");
    // The wrapper makes gone and gone2 disappear after /r's listing names them; locked fails in
    // another way.
    auto fs = std::make_shared<testing::VanishingFileSystem>(
        std::make_shared<InMemoryFileSystem>(base.build()), std::set<std::string, std::less<>> {"/r/gone", "/r/gone2"});
    // One reader is included here as well, as the walk with exactly one helper thread.
    for (int readers : {0, 1, 8}) {
        SCOPED_TRACE(readers);
        const Scan scan = runScan(fs, "/r", testOptions(readers));
        EXPECT_EQ(scan.record("/r/gone"), nullptr);
        EXPECT_EQ(scan.record("/r/gone2"), nullptr);
        // A folder that cannot be opened keeps its record with inaccessible; only a folder that
        // vanished is taken back out.
        EXPECT_EQ(scan.at("/r/locked").flags, NodeFlags::inaccessible | measured) << "any other failure stays";
        EXPECT_EQ(scan.at("/r/keep").flags, measured);
        std::vector<std::string> children;
        for (const DirRecord* child : scan.childrenOf("/r")) {
            children.push_back(child->name);
        }
        std::sort(children.begin(), children.end());
        EXPECT_EQ(children, (std::vector<std::string> {"keep", "locked"}));
        // keep, keep/f, locked: the gone folders count nowhere.
        EXPECT_EQ(scan.result.rootAggregate()->totalCount, 3);
        EXPECT_EQ(scan.result.rootAggregate()->totalBytes, 10);
        std::size_t removed = 0;
        for (const ScanEvent& event : scan.events) {
            if (const auto* delta = std::get_if<ScanDelta>(&event)) {
                removed += delta->removedDirectories.size();
            }
        }
        // The two folders were recorded from the listing and then removed by deltas, one removal
        // each.
        EXPECT_EQ(removed, 2u);
    }
}

TEST(ScanEngineTest, UnreadableAndCloudOnlyFolders)
{
    // cloudMarked is flagged dataless in its parent's listing and is never opened; cloudQuiet is
    // found dataless only when read.
    const VirtualFSBuilder base = VirtualFSBuilder("/r", 1)
                                      .file("/r/locked/secret", 100)
                                      .file("/r/cloudMarked/doc", 100)
                                      .file("/r/cloudQuiet/doc", 100)
                                      .file("/r/f", 1)
                                      .markInaccessible("/r/locked")
                                      .markDataless("/r/cloudMarked", true)
                                      .markDataless("/r/cloudQuiet", false);
    const InMemoryFileSystem inner = base.build();
    auto fs = std::make_shared<testing::RecordingFileSystem>(inner);
    const Scan scan = runScan(fs, "/r", testOptions());
    EXPECT_EQ(scan.at("/r/locked").flags, NodeFlags::inaccessible | measured);
    EXPECT_EQ(scan.record("/r/cloudMarked")->flags, NodeFlags::dataless);
    EXPECT_EQ(scan.at("/r/cloudMarked").flags, NodeFlags::dataless | measured);
    EXPECT_TRUE(scan.record("/r/cloudQuiet")->flags.isEmpty()) << "known only once it is read";
    EXPECT_EQ(scan.at("/r/cloudQuiet").flags, NodeFlags::dataless | measured);
    EXPECT_EQ(scan.result.rootAggregate()->totalBytes, 1);
    // locked, cloudMarked, cloudQuiet and f; none of the three folders' contents are counted, so
    // bytes are f's 1.
    EXPECT_EQ(scan.result.rootAggregate()->totalCount, 4);
    const std::vector<std::string> reads = fs->reads();
    // reads() lists the paths of every directory read, so the counts show which folders were
    // opened.
    EXPECT_EQ(std::count(reads.begin(), reads.end(), "/r/cloudMarked"), 0) << "a placeholder is never read";
    EXPECT_EQ(std::count(reads.begin(), reads.end(), "/r/cloudQuiet"), 1);
}

// /r/mnt is an empty folder on device 1 with a device-2 tree mounted over it.
TEST(ScanEngineTest, FoldersOnAnotherDeviceStayEmptyUnlessMountsAreCrossed)
{
    auto base
        = std::make_shared<InMemoryFileSystem>(VirtualFSBuilder("/r", 1).file("/r/f", 10).directory("/r/mnt").build());
    auto mounted = std::make_shared<InMemoryFileSystem>(
        VirtualFSBuilder("/r/mnt", 2).file("/r/mnt/inner/g", 500).file("/r/mnt/h", 5).build());
    auto fs = std::make_shared<testing::MountedFileSystem>(base, "/r/mnt", mounted);

    const Scan kept = runScan(fs, "/r", testOptions());
    // Without crossing, the mount point is still measured but stays empty with no children.
    EXPECT_EQ(kept.at("/r/mnt").flags, measured);
    EXPECT_EQ(kept.at("/r/mnt").totalBytes, 0);
    EXPECT_EQ(kept.at("/r/mnt").totalCount, 0);
    EXPECT_TRUE(kept.childrenOf("/r/mnt").empty());
    EXPECT_EQ(kept.result.rootAggregate()->totalBytes, 10);

    ScanOptions crossing = testOptions();
    crossing.crossMountBoundaries = true;
    const Scan crossed = runScan(fs, "/r", crossing);
    // 500 + 5 under the mount, plus f's 10 at the root for 515.
    EXPECT_EQ(crossed.at("/r/mnt").totalBytes, 505);
    EXPECT_EQ(crossed.at("/r/mnt/inner").totalBytes, 500);
    EXPECT_EQ(crossed.result.rootAggregate()->totalBytes, 515);
}

// Forwards to another file system and records every existence question.
class ExistenceRecorder final : public FileSystem {
public:
    // Forwards all four queries unchanged; only exists is recorded, so the test sees which
    // existence checks the walk made instead of answering from a listing.
    explicit ExistenceRecorder(std::shared_ptr<const FileSystem> inner)
        : inner_(std::move(inner))
    {
    }
    std::optional<DirIdentity> dirIdentity(const std::string& path) const override { return inner_->dirIdentity(path); }
    DirReadResult readDirectory(const std::string& path) const override { return inner_->readDirectory(path); }
    bool exists(const std::string& path) const override
    {
        // The walk may call exists from several reader threads at once, so the set is guarded.
        std::lock_guard lock(mutex_);
        asked_.insert(path);
        return inner_->exists(path);
    }
    std::optional<std::string> readPrefix(const std::string& path, std::size_t count) const override
    {
        return inner_->readPrefix(path, count);
    }
    // Returns a copy under the lock, so the caller can read it while scans continue.
    std::set<std::string> asked() const
    {
        std::lock_guard lock(mutex_);
        return asked_;
    }

private:
    std::shared_ptr<const FileSystem> inner_;
    mutable std::mutex mutex_;
    mutable std::set<std::string> asked_;
};

// A confirming file beside the classified folder is an entry of the folder being walked: the walk
// answers for a plainly listed one itself, and asks the file system about links, unlisted names
// and files elsewhere. Either way the rules match exactly as the file system answers.
TEST(ScanEngineTest, ConfirmFilesListedBesideAFolderAreNotAskedAgain)
{
    // Builds a rule that names a folder and a file whose presence confirms it; "../marker" looks
    // beside the folder, "TAG" inside it.
    const auto rule = [](std::string id, std::string folderName, std::string confirmFile) {
        HeuristicRule made;
        made.id = std::move(id);
        made.title = made.id;
        made.explanation = "E";
        made.category = FileCategory::buildArtifacts;
        made.safety = SafetyClass::regenerable;
        made.match.directoryNames = std::vector<std::string> {std::move(folderName)};
        made.match.confirmFiles = std::vector<std::string> {std::move(confirmFile)};
        return made;
    };
    auto database = std::make_shared<HeuristicsDatabase>(
        std::vector<HeuristicRule> {rule("deps", "deps", "../marker"), rule("cache", "cache", "TAG")});
    // listed has a plain marker file beside deps; missing has none; link's marker is a dangling
    // symlink; inside's confirm file sits within cache itself.
    auto tree = std::make_shared<InMemoryFileSystem>(VirtualFSBuilder("/r", 1)
                                                         .file("/r/listed/marker", 1)
                                                         .file("/r/listed/deps/x", 1)
                                                         .file("/r/missing/deps/x", 1)
                                                         .symlink("/r/link/marker", "/nowhere")
                                                         .file("/r/link/deps/x", 1)
                                                         .file("/r/inside/cache/TAG", 1)
                                                         .build());
    auto recorder = std::make_shared<ExistenceRecorder>(tree);
    for (int readers : {0, 2}) {
        const Scan scan = runScan(recorder, "/r", testOptions(readers), database);
        // The listed marker is answered from the listing of /r/listed, so it is not asked about.
        EXPECT_EQ(scan.at("/r/listed/deps").ruleID, "deps");
        EXPECT_EQ(scan.at("/r/missing/deps").ruleID, std::nullopt);
        // Whatever the file system says about the dangling link decides the rule, so the test asks
        // the tree itself.
        EXPECT_EQ(scan.at("/r/link/deps").ruleID,
            tree->exists("/r/link/marker") ? std::optional<std::string>("deps") : std::nullopt);
        EXPECT_EQ(scan.at("/r/inside/cache").ruleID, "cache");
    }
    // The recorder is shared by both runs, so the set covers both and must still hold only these
    // three paths: the listed marker was never asked.
    EXPECT_EQ(
        recorder->asked(), (std::set<std::string> {"/r/missing/marker", "/r/link/marker", "/r/inside/cache/TAG"}));
}

TEST(ScanEngineTest, OddEntries)
{
    auto inner = std::make_shared<InMemoryFileSystem>(VirtualFSBuilder("/r", 1).file("/r/f", 10).build());
    // Entries injected into the root's listing: names that must be skipped, entries with a
    // per-entry error, and a non-regular, non-directory entry.
    TextMap<std::vector<RawEntry>> extra;
    extra["/r"] = {
        RawEntry {.name = ""},
        RawEntry {.name = ".", .objType = ObjType::directory},
        RawEntry {.name = "..", .objType = ObjType::directory},
        RawEntry {.name = "broken", .objType = ObjType::regular, .allocatedSize = 999, .entryError = 5},
        RawEntry {.name = "brokenDir", .objType = ObjType::directory, .entryError = 13},
        RawEntry {
            .name = "pipe", .objType = ObjType::other, .fileID = 77, .linkCount = 1, .allocatedSize = 2 * mebibyte},
    };
    auto fs = std::make_shared<testing::InjectingFileSystem>(inner, std::move(extra));
    const Scan scan = runScan(fs, "/r", testOptions());
    // The empty name, "." and ".." are skipped outright; broken and brokenDir are seen but, with
    // an error, add no bytes or count.
    EXPECT_EQ(scan.lastProgress().entriesSeen, 4); // f, broken, brokenDir, pipe
    EXPECT_EQ(scan.lastProgress().bytesSeen, 10 + 2 * mebibyte);
    // f and pipe only; broken's 999 bytes are not counted.
    EXPECT_EQ(scan.result.rootAggregate()->totalCount, 2);
    EXPECT_EQ(scan.result.rootAggregate()->totalBytes, 10 + 2 * mebibyte);
    // brokenDir gets no record, so only the root remains.
    EXPECT_EQ(scan.result.directories.size(), 1u);
    ASSERT_EQ(scan.result.notableFiles.size(), 1u);
    // pipe is notable by its 2 MiB despite not being a regular file.
    EXPECT_EQ(scan.result.notableFiles[0].name, "pipe");
}

TEST(ScanEngineTest, LargeFoldersAreSentInSeveralBatches)
{
    // Three folders of 5000 one-byte files: too many entries to fit in one delta.
    VirtualFSBuilder tree("/r", 1);
    for (const char* folder : {"a", "b", "c"}) {
        for (int i = 0; i < 5000; ++i) {
            tree.addFile(std::string("/r/") + folder + "/f" + std::to_string(i), 1);
        }
    }
    // The serial walk keeps the delta count deterministic.
    const Scan scan = runScan(tree, "/r", testOptions(0));
    const auto snapshots = std::count_if(scan.events.begin(), scan.events.end(),
        [](const ScanEvent& event) { return std::holds_alternative<ScanDelta>(event); });
    EXPECT_GE(snapshots, 3);
    // 15000 files plus the three folders.
    EXPECT_EQ(scan.result.rootAggregate()->totalCount, 15003);
}

TEST(ScanEngineTest, CancellingEndsWithAPartialTree)
{
    VirtualFSBuilder builder("/r", 1);
    // Twenty folders each holding sub and one file: 60 entries in the full tree.
    for (int i = 0; i < 20; ++i) {
        builder.addFile("/r/d" + std::to_string(i) + "/sub/f", 10);
    }
    const InMemoryFileSystem tree = builder.build();
    for (int readers : {0, 8}) {
        // The second argument holds every directory read until the test releases it, so the test
        // knows where the walk stands when it cancels.
        auto fs = std::make_shared<testing::RecordingFileSystem>(tree, true);
        ScanEngine engine(fs, std::make_shared<DefaultClassifier>());
        EventStream stream = engine.events("/r", testOptions(readers));
        fs->releaseReads(1);
        // The first read, of the root, was let through; waiting for the second means the walk is
        // inside the tree.
        fs->waitForReads(2); // the second read is held: the walk is past the root
        engine.cancel();
        // Releasing after cancel lets the held read return, so the scan can notice the stop and
        // end.
        fs->releaseAll();
        const std::vector<ScanEvent> events = testing::collectEvents(stream);
        testing::expectWellFormedEvents(events);
        const ScanSummary& summary = std::get<ScanSummary>(events.back());
        EXPECT_TRUE(summary.wasCancelled);
        const ScanResult result = testing::foldEvents(events);
        // The root's walk never completed, so its aggregate lacks measured even though the stream
        // ended well formed.
        EXPECT_FALSE(result.rootAggregate()->flags.contains(measured)) << "the root was never completed";
        // Fewer than the 60 entries of the full tree.
        EXPECT_LT(summary.totalCount, 60);
        if (readers == 0) {
            // Only with no reader threads is the count exact; parallel readers may already have
            // started other reads.
            EXPECT_EQ(fs->reads().size(), 2u) << "nothing is read after the cancellation";
        }
    }
}

// Cancels its engine when it classifies the named entry: a Stop that comes while the walk is in the
// middle of a large folder.
class CancellingClassifier final : public PathClassifier {
public:
    // Takes a reference to the test's pointer so the engine can be created with this classifier
    // first and the pointer filled in afterwards; cancel is called through it from inside the
    // walk.
    CancellingClassifier(ScanEngine*& engine, std::string name)
        : engine_(engine)
        , name_(std::move(name))
    {
    }
    Classification classify(
        std::string_view, std::string_view name, ObjType, std::optional<std::string_view>, PathExists) const override
    {
        // Cancels on each entry with this name; every entry, matching or not, stays unclassified.
        if (name == name_) {
            engine_->cancel();
        }
        return Classification::unclassified();
    }

private:
    ScanEngine*& engine_;
    const std::string name_;
};

TEST(ScanEngineTest, CancellingStopsWithinAFolder)
{
    VirtualFSBuilder builder("/r", 1);
    // 5000 files in one folder so that the stop arrives mid-folder, at f100, long before the
    // listing is done.
    for (int i = 0; i < 5000; ++i) {
        builder.addFile("/r/big/f" + std::to_string(i), 10);
    }
    builder.addFile("/r/after/f", 10);
    const auto tree = std::make_shared<InMemoryFileSystem>(builder.build());
    for (int readers : {0, 8}) {
        ScanEngine* engine = nullptr;
        ScanEngine scanEngine(tree, std::make_shared<CancellingClassifier>(engine, "f100"));
        // Set before events starts the scan, so the classifier never calls through a null pointer.
        engine = &scanEngine;
        EventStream stream = scanEngine.events("/r", testOptions(readers));
        const std::vector<ScanEvent> events = testing::collectEvents(stream);
        testing::expectWellFormedEvents(events);
        const ScanSummary& summary = std::get<ScanSummary>(events.back());
        EXPECT_TRUE(summary.wasCancelled);
        const ScanResult result = testing::foldEvents(events);
        const auto big = std::find_if(result.directories.begin(), result.directories.end(),
            [](const DirRecord& record) { return record.name == "big"; });
        ASSERT_NE(big, result.directories.end());
        const DirAggregate& walked = result.aggregates.at(big->id);
        // The entries walked before the stop was seen are counted, consistently up to the root.
        EXPECT_GT(walked.totalCount, 100);
        EXPECT_LE(walked.totalCount, static_cast<std::int32_t>(ScanWorker::stopCheckInterval));
        // Every counted entry is a 10-byte file, so bytes and count stay consistent.
        EXPECT_EQ(walked.totalBytes, 10 * walked.totalCount);
        EXPECT_FALSE(walked.flags.contains(measured));
        // "after" is walked before "big", so its 10 bytes are in the summary on top of big's
        // partial total.
        EXPECT_EQ(summary.totalBytes, walked.totalBytes + 10) << "\"after\", the later entry, is walked first";
    }
}

TEST(ScanEngineTest, CancellingDuringTheFirstReadStillFinishes)
{
    const InMemoryFileSystem tree = VirtualFSBuilder("/r", 1).file("/r/a/f", 1).file("/r/b/g", 2).build();
    auto fs = std::make_shared<testing::RecordingFileSystem>(tree, true);
    ScanEngine engine(fs, std::make_shared<DefaultClassifier>());
    EventStream stream = engine.events("/r", testOptions(0));
    // The first read is held and not released, so the cancel lands while the root is still being
    // read.
    fs->waitForReads(1); // the walk is reading the root
    engine.cancel();
    fs->releaseAll();
    const std::vector<ScanEvent> events = testing::collectEvents(stream);
    testing::expectWellFormedEvents(events);
    EXPECT_TRUE(std::get<ScanSummary>(events.back()).wasCancelled);
    const ScanResult result = testing::foldEvents(events);
    // The root's listing arrived only after the stop, so none of its entries are recorded.
    EXPECT_EQ(result.directories.size(), 1u) << "a read that ends after the stop is not walked";
    EXPECT_EQ(result.rootAggregate()->totalCount, 0);
    EXPECT_FALSE(result.rootAggregate()->flags.contains(measured));
}

TEST(ScanEngineTest, DroppingTheStreamCancelsTheScan)
{
    VirtualFSBuilder builder("/r", 1);
    for (int i = 0; i < 20; ++i) {
        builder.addFile("/r/d" + std::to_string(i) + "/f", 10);
    }
    const InMemoryFileSystem tree = builder.build();
    auto fs = std::make_shared<testing::RecordingFileSystem>(tree, true);
    {
        ScanEngine engine(fs, std::make_shared<DefaultClassifier>());
        {
            // The stream is destroyed with the second read still held; that alone must cancel the
            // scan.
            EventStream stream = engine.events("/r", testOptions(0));
            fs->releaseReads(1);
            fs->waitForReads(2);
        }
        // Lets the held read finish before the engine is destroyed, since the engine waits for the
        // scan's thread.
        fs->releaseAll();
    } // the engine joins the scan's thread
    // Nothing was read after the stream was dropped.
    EXPECT_EQ(fs->reads().size(), 2u);
}

TEST(ScanEngineTest, LeavingTeardownReturnsWhileAReadIsStuckAndTheScanEndsOnItsOwn)
{
    const InMemoryFileSystem tree = VirtualFSBuilder("/r", 1).file("/r/a/f", 1).file("/r/b/g", 2).build();
    for (int readers : {0, 8}) {
        // Told by whichever thread lets go of the file system last, after every read it made of `tree`: a
        // weak pointer's expiry is read without ordering, so it would not show those reads ended before the
        // tree is destroyed.
        auto gone = std::make_shared<std::promise<void>>();
        // The deleter fulfils the promise when the last owner lets go, whether that is the test or
        // the scan's own thread.
        std::shared_ptr<testing::RecordingFileSystem> fs(
            new testing::RecordingFileSystem(tree, true), [gone](const testing::RecordingFileSystem* recording) {
                delete recording;
                gone->set_value();
            });
        {
            // leaveRunning makes the engine's destructor return without waiting for the scan's
            // thread.
            ScanEngine engine(fs, std::make_shared<DefaultClassifier>(), ScanEngine::Teardown::leaveRunning);
            EventStream stream = engine.events("/r", testOptions(readers));
            fs->waitForReads(1); // stuck, as on a stalled mount
        } // returns with the read still held
        // The engine and stream are gone yet the scan still holds its one stuck read.
        EXPECT_EQ(fs->reads().size(), 1u);

        // Once the read returns, the scan ends by itself and lets go of what it owned.
        fs->releaseAll();
        // Dropping the test's reference leaves the scan as the only owner, so the promise can be
        // fulfilled only when the scan lets go; the 30-second wait bounds a hang.
        fs.reset();
        EXPECT_EQ(gone->get_future().wait_for(std::chrono::seconds(30)), std::future_status::ready)
            << readers << " readers";
    }
}

TEST(ScanEngineTest, ANewScanDoesNotStopTheRunningOneAndCancelReachesTheNewest)
{
    // Both scans share one tree, rooted at "/" so that /a and /b are separate subtrees.
    const InMemoryFileSystem tree = VirtualFSBuilder("/", 1).file("/a/x/f", 1).file("/b/y/g", 2).build();
    auto fs = std::make_shared<testing::RecordingFileSystem>(tree, true);
    ScanEngine engine(fs, std::make_shared<DefaultClassifier>());
    EventStream first = engine.events("/a", testOptions(0));
    // The first scan is held in its root read when the second starts.
    fs->waitForReads(1);
    EventStream second = engine.events("/b", testOptions(0));
    fs->waitForReads(2);
    // cancel applies to the newest scan only; the first must still finish normally.
    engine.cancel();
    fs->releaseAll();

    const std::vector<ScanEvent> firstEvents = testing::collectEvents(first);
    const std::vector<ScanEvent> secondEvents = testing::collectEvents(second);
    testing::expectWellFormedEvents(firstEvents);
    testing::expectWellFormedEvents(secondEvents);
    EXPECT_FALSE(std::get<ScanSummary>(firstEvents.back()).wasCancelled);
    // The first scan completed with f's 1 byte.
    EXPECT_EQ(std::get<ScanSummary>(firstEvents.back()).totalBytes, 1);
    EXPECT_TRUE(std::get<ScanSummary>(secondEvents.back()).wasCancelled);

    // After both ended, cancel changes nothing and a further scan runs normally.
    engine.cancel();
    // Still holding reads for the second scan's file system would block the third scan, so they
    // are released again.
    fs->releaseAll();
    EventStream third = engine.events("/b", testOptions(0));
    const std::vector<ScanEvent> thirdEvents = testing::collectEvents(third);
    EXPECT_FALSE(std::get<ScanSummary>(thirdEvents.back()).wasCancelled);
    // /b holds g's 2 bytes, proving the third scan walked the whole subtree.
    EXPECT_EQ(std::get<ScanSummary>(thirdEvents.back()).totalBytes, 2);
}

TEST(ScanEngineTest, OneShotScanFoldsTheWholeStream)
{
    ScanEngine engine(std::make_shared<InMemoryFileSystem>(
                          VirtualFSBuilder("/r", 1).file("/r/a/big", 2 * mebibyte).file("/r/b/small", 3).build()),
        std::make_shared<DefaultClassifier>());
    // scan() returns the fold of the whole stream in one call.
    const ScanResult result = engine.scan("/r", testOptions());
    ASSERT_EQ(result.directories.size(), 3u);
    EXPECT_EQ(result.directories[0].path, "/r");
    EXPECT_EQ(result.aggregates.size(), 3u);
    EXPECT_EQ(result.summary.totalBytes, 2 * mebibyte + 3);
    // a, big, b and small.
    EXPECT_EQ(result.summary.totalCount, 4);
    EXPECT_EQ(result.summary.directoriesSeen, 3);
    EXPECT_FALSE(result.error.has_value());
    ASSERT_EQ(result.notableFiles.size(), 1u);
    EXPECT_EQ(result.notableFiles[0].path, "/r/a/big");

    // A failed root yields the error and an empty summary instead of throwing.
    const ScanResult failed = engine.scan("/missing", testOptions());
    ASSERT_TRUE(failed.error.has_value());
    EXPECT_EQ(failed.error->message, "Cannot stat root: /missing");
    EXPECT_EQ(failed.summary, ScanSummary {});
}

} // namespace
} // namespace bytemere
