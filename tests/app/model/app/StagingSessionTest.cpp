// The staging model over a scanned tree: reconciling after a scan, sizes from the tree, and the tree
// losing what a removal run or a prune takes away.
#include "app/model/app/StagingModel.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/decisions/RecordingFileRemover.h"
#include "core/scan/VirtualFSBuilder.h"
#include "core/taxonomy/HeuristicsDatabase.h"

#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bytemere {
namespace {

using ::testing::ElementsAre;
using testing::TemporaryFolder;
using Candidate = StagingModel::Candidate;

constexpr std::int64_t mebibyte = 1048576;
const std::string sessionHome = "/home/u";

// Loops because isScanningChanged can fire more than once before scanning stops. A false from
// waitForSignal ends the wait, so the caller's ASSERT fails instead of spinning.
bool waitUntilScanned(ScanSessionModel& session)
{
    while (session.isScanning()) {
        if (!testing::waitForSignal(&session, &ScanSessionModel::isScanningChanged)) {
            return false;
        }
    }
    return true;
}

// Members go in reverse order of declaration: staging, session and fileSystem first, the two pools
// last. The destructor body drains the probes before any of them goes.
class StagingSessionTest : public ::testing::Test {
protected:
    // A Qt application object must exist before any QObject-based model below is made.
    StagingSessionTest() { testing::qtApplication(); }
    // A presence check still on a worker reads the overrides below, which go before the pools do.
    ~StagingSessionTest() override { probes.waitForDone(); }

    WorkerPool saves {QStringLiteral("test saves")}; // both outlive the staging model
    WorkerPool probes {QStringLiteral("test presence")};
    TemporaryFolder folder;
    // Where the staging model saves. Tests reload it through a fresh StagingStore to compare the
    // disk with staging->file().
    std::string storePath = folder / "Bytemere/staged.json";
    std::shared_ptr<RecordingFileRemover> remover = std::make_shared<RecordingFileRemover>();
    // Paths listed here answer the presence probe in place of the scanned in-memory tree. Tests
    // use it to make a path seem present or gone while the tree says otherwise.
    std::map<std::string, PathPresence> presenceOverrides;
    std::shared_ptr<const InMemoryFileSystem> fileSystem;
    std::unique_ptr<ScanSessionModel> session;
    std::unique_ptr<StagingModel> staging;

    // Lets the presence checks and saves started so far end and their answers arrive.
    void settle()
    {
        // Probes drain first, because an answer delivered by processEvents can start a save. Only
        // then are the saves waited for and their completions delivered.
        probes.waitForDone();
        QCoreApplication::processEvents();
        saves.waitForDone();
        QCoreApplication::processEvents();
    }

    // Builds a fresh file system, session and staging model over the given tree, then scans the
    // home and waits for the scan to end.
    void scanTree(VirtualFSBuilder builder)
    {
        staging.reset(); // it refers to the session it was built over
        // The presence probe below captures this file system, so each tree scanned gets a probe
        // over itself.
        fileSystem = std::make_shared<const InMemoryFileSystem>(builder.build());
        session
            = std::make_unique<ScanSessionModel>(HeuristicsDatabase::builtIn(sessionHome), fileSystem, 1'700'000'000);
        // Services in order: the JSON store, the recording remover, the home, a trash under the
        // home for the current uid, an empty field, a function returning the same fixed number the
        // session was given, and the presence probe.
        StagingModel::Services services {
            StagingStore(storePath),
            remover,
            sessionHome,
            platform::Trash(sessionHome + "/.local/share/Trash", static_cast<std::uint32_t>(::getuid())),
            {},
            [] { return std::int64_t {1'700'000'000}; },
            [this, probe = presenceIn(fileSystem)](const std::string& path) {
                // An override wins. Any other path is answered by the in-memory tree the scan saw.
                auto found = presenceOverrides.find(path);
                return found == presenceOverrides.end() ? probe(path) : found->second;
            },
        };
        staging = std::make_unique<StagingModel>(std::move(services), saves, probes, session.get());
        session->scan(sessionHome);
        // An ASSERT in a helper only returns from the helper. gtest still records the failure and
        // the test body goes on.
        ASSERT_TRUE(waitUntilScanned(*session));
        ASSERT_NE(session->root(), nullptr);
    }

    static VirtualFSBuilder sampleTree()
    {
        // Four files: 3 + 5 MiB under node_modules, a 40 MiB iso and a 4096-byte note. Tests rely
        // on these exact sizes and on the note not being listed as notable.
        return VirtualFSBuilder(sessionHome, 1)
            .file(sessionHome + "/Projects/app/node_modules/lib/a.js", 3 * mebibyte)
            .file(sessionHome + "/Projects/app/node_modules/lib/b.js", 5 * mebibyte)
            .file(sessionHome + "/Downloads/big.iso", 40 * mebibyte)
            .file(sessionHome + "/Downloads/note.txt", 4096);
    }

    static Candidate candidate(const std::string& path, std::int64_t bytes, bool isDirectory = false)
    {
        // The name is the text after the last slash, so /home/u/Downloads/big.iso gives big.iso.
        // The byte count is whatever the test passes, often a dummy 1 so live sizes can be told
        // apart from it.
        return Candidate {path, QString::fromStdString(path.substr(path.rfind('/') + 1)), bytes, isDirectory,
            std::nullopt, SafetyClass::unknown, false};
    }

    // Paths as the staging file keeps them, with the home written as ~, as the expectations show.
    static std::vector<std::string> storedPaths(const StagingFile& file)
    {
        std::vector<std::string> paths;
        for (const StagedItem& item : file.items) {
            paths.push_back(item.path);
        }
        return paths;
    }
};

TEST_F(StagingSessionTest, ReconcilingDropsOnlyItemsUnderTheRootThatVanished)
{
    scanTree(sampleTree());
    const std::string goneZip = sessionHome + "/Downloads/gone.zip";
    presenceOverrides[goneZip] = PathPresence::present; // staged while it was still there
    staging->stage({candidate(sessionHome + "/Projects/app/node_modules", 1, true),
        candidate(sessionHome + "/Downloads/big.iso", 1), candidate(sessionHome + "/Downloads/note.txt", 1),
        candidate(goneZip, 1), candidate(sessionHome + "/Unmounted/disk/x", 1), candidate("/srv/elsewhere/gone", 1)});
    settle();
    // From here gone.zip is answered by the tree, where it never existed, so reconcile sees it
    // gone.
    presenceOverrides.erase(goneZip);

    // Only gone.zip is dropped. The expected list is in byte order, which is why /srv sorts before
    // the ~ paths.
    staging->reconcile();
    settle();

    // The folder is in the tree, the large file a notable one, the small file on disk; gone.zip's folder is
    // there without it. Unmounted's folder is missing too, and /srv lies outside the scan.
    EXPECT_THAT(storedPaths(staging->file()),
        ElementsAre("/srv/elsewhere/gone", "~/Downloads/big.iso", "~/Downloads/note.txt", "~/Projects/app/node_modules",
            "~/Unmounted/disk/x"));
    // Waits for the save the drop started before reading the store back.
    saves.waitForDone();
    EXPECT_EQ(StagingStore(storePath).load(), staging->file());

    // Deleting the store shows whether the second reconcile writes. With nothing left to drop, it
    // must neither emit fileChanged nor save.
    std::filesystem::remove(storePath);
    int changes = 0;
    QObject::connect(staging.get(), &StagingModel::fileChanged, [&] { ++changes; });
    staging->reconcile();
    settle();
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(std::filesystem::exists(storePath)); // nothing dropped, nothing saved
}

TEST_F(StagingSessionTest, TheScriptUsesTheLiveSizeOfAScannedFolder)
{
    scanTree(sampleTree());
    staging->stage({candidate(sessionHome + "/Projects/app/node_modules", 1, true),
        candidate(sessionHome + "/Downloads/gone.zip", 7)});
    // scriptJob returns a callable. Calling it at once builds the script on this thread.
    const RemovalScript script = staging->scriptJob()();
    // node_modules is in the tree, so its 3 + 5 MiB = 8388608 bytes, shown as 8.4 MB, replaces the
    // staged 1. gone.zip is not in the tree, so its staged 7 bytes stand.
    EXPECT_THAT(script.text, ::testing::HasSubstr("# 8.4 MB\nrm -rf -- '/home/u/Projects/app/node_modules'"));
    EXPECT_THAT(script.text, ::testing::HasSubstr("# 7 bytes\nrm -rf -- '/home/u/Downloads/gone.zip'"));
}

TEST_F(StagingSessionTest, ARunTakesTheRemovedItemsOutOfTheTree)
{
    scanTree(sampleTree());
    const std::string modules = sessionHome + "/Projects/app/node_modules", iso = sessionHome + "/Downloads/big.iso";
    staging->stage({candidate(modules, 1, true), candidate(iso, 1), candidate(sessionHome + "/Downloads/note.txt", 1)});
    const std::int64_t before = session->root()->totalBytes();
    // Read before the run, because the node is gone afterwards.
    const std::int64_t moduleBytes = session->nodeForPath(modules)->totalBytes();

    staging->remove({modules, iso}, RemovalMethod::moveToTrash);
    // The removal finishes asynchronously. The test waits for the finish signal before reading the
    // report.
    ASSERT_TRUE(testing::waitForSignal(staging.get(), &StagingModel::removalFinished));

    // Bytes come from the tree, not the staged 1s: the 8 MiB folder plus the 40 MiB iso.
    EXPECT_EQ(staging->lastReport()->removedBytes, moduleBytes + 40 * mebibyte);
    EXPECT_EQ(session->root()->totalBytes(), before - moduleBytes - 40 * mebibyte);
    EXPECT_EQ(session->nodeForPath(modules), nullptr);
    EXPECT_FALSE(session->fileInstanceForPath(iso));
    // note.txt was staged but not in the removal list, so it alone stays.
    EXPECT_THAT(storedPaths(staging->file()), ElementsAre("~/Downloads/note.txt"));
}

TEST_F(StagingSessionTest, TreeEditsOfOneSliceAreOneChange)
{
    scanTree(sampleTree());
    int versions = 0;
    QObject::connect(session.get(), &ScanSessionModel::versionChanged, [&] { ++versions; });
    // Two of three paths exist, so the count is 2 and the whole call bumps the version once. A
    // call that removes nothing leaves the version alone.
    EXPECT_EQ(session->removePaths({sessionHome + "/Projects/app/node_modules", sessionHome + "/Downloads/big.iso",
                  sessionHome + "/nothing"}),
        2u);
    EXPECT_EQ(versions, 1);
    EXPECT_EQ(session->removePaths({sessionHome + "/nothing"}), 0u);
    EXPECT_EQ(versions, 1);
}

TEST_F(StagingSessionTest, ABatchLeavesTheTreeAsSingleEditsDo)
{
    // The list overlaps: a.js lies inside Projects/app, so the batch must end as if only the
    // folder had gone.
    const std::vector<std::string> paths {sessionHome + "/Projects/app/node_modules/lib/a.js",
        sessionHome + "/Projects/app", sessionHome + "/Downloads/big.iso", sessionHome + "/Downloads/note.txt"};
    scanTree(sampleTree());
    for (const std::string& path : paths) {
        session->removePath(path);
    }
    const std::int64_t singleBytes = session->root()->totalBytes();
    const std::size_t singleFiles = session->fileInstances().size();
    const std::size_t singleNodes = session->nodeCount();

    // A fresh scan of the same tree, so the batch starts from the state the single edits started
    // from.
    scanTree(sampleTree());
    EXPECT_EQ(session->removePaths(paths), 3u); // note.txt is neither notable nor listed
    EXPECT_EQ(session->root()->totalBytes(), singleBytes);
    EXPECT_EQ(session->fileInstances().size(), singleFiles);
    EXPECT_EQ(session->nodeCount(), singleNodes);
    // b.js went with its folder, and after all four paths no file instance is left.
    EXPECT_FALSE(session->fileInstanceForPath(sessionHome + "/Projects/app/node_modules/lib/b.js"));
    EXPECT_TRUE(session->fileInstances().empty());
}

TEST_F(StagingSessionTest, NoRemovalStartsWhileTheSessionScans)
{
    scanTree(sampleTree());
    staging->stage({candidate(sessionHome + "/Downloads/big.iso", 1)});
    // A new scan on the same session. remove must refuse to start while it runs.
    session->scan(sessionHome);
    ASSERT_TRUE(session->isScanning());
    staging->remove({sessionHome + "/Downloads/big.iso"}, RemovalMethod::moveToTrash);
    EXPECT_FALSE(staging->isRemoving());
    ASSERT_TRUE(waitUntilScanned(*session));
    // Even once the scan ends, nothing was handed to the remover.
    EXPECT_TRUE(remover->removals().empty());
}

// An item deleted from outside since the scan is still in the tree: staging it finds it gone, says so and
// takes it out of the tree, so that no count or confirmation includes it.
TEST_F(StagingSessionTest, StagingAnItemTheTreeStillShowsButTheDiskLostSaysSo)
{
    scanTree(sampleTree());
    const std::string iso = sessionHome + "/Downloads/big.iso";
    // The tree still holds big.iso, but the probe now reports it gone.
    presenceOverrides[iso] = PathPresence::absent;
    const std::int64_t before = session->root()->totalBytes();

    staging->stage({candidate(iso, 40 * mebibyte), candidate(sessionHome + "/Downloads/note.txt", 4096)});
    settle();

    EXPECT_THAT(storedPaths(staging->file()), ElementsAre("~/Downloads/note.txt"));
    EXPECT_EQ(session->root()->totalBytes(), before - 40 * mebibyte);
    ASSERT_TRUE(staging->notice());
    EXPECT_EQ(staging->notice()->title, QStringLiteral("\u201Cbig.iso\u201D is no longer on disk"));
}

TEST_F(StagingSessionTest, PruningTakesVanishedItemsOutOfTheTree)
{
    scanTree(sampleTree());
    const std::string iso = sessionHome + "/Downloads/big.iso";
    staging->stage({candidate(iso, 1), candidate(sessionHome + "/Downloads/note.txt", 1)});
    // Staged while present and only then made absent, so it is the prune, not stage, that finds it
    // gone.
    settle();
    presenceOverrides[iso] = PathPresence::absent;
    const std::int64_t before = session->root()->totalBytes();
    std::vector<std::string> vanished;
    std::vector<std::string> removed;
    QObject::connect(staging.get(), &StagingModel::pathsVanished, [&](const auto& paths) { vanished = paths; });
    QObject::connect(staging.get(), &StagingModel::pathsRemoved, [&](const auto& paths) { removed = paths; });

    staging->pruneVanished();
    settle();

    // pathsVanished carries the absolute path, not the ~ form the file stores.
    EXPECT_THAT(vanished, ElementsAre(iso));
    EXPECT_TRUE(removed.empty()); // nothing the program removed itself
    EXPECT_EQ(session->root()->totalBytes(), before - 40 * mebibyte);
    EXPECT_THAT(storedPaths(staging->file()), ElementsAre("~/Downloads/note.txt"));
}

TEST_F(StagingSessionTest, TenThousandItemsStagedReconciledAndRemoved)
{
    VirtualFSBuilder builder(sessionHome, 1);
    std::vector<Candidate> candidates;
    // 100 folders of 100 files at 2 MiB each: 10000 items, 20000 MiB in all.
    for (int folderIndex = 0; folderIndex < 100; ++folderIndex) {
        for (int fileIndex = 0; fileIndex < 100; ++fileIndex) {
            const std::string path
                = sessionHome + "/data/" + std::to_string(folderIndex) + "/" + std::to_string(fileIndex) + ".bin";
            builder.addFile(path, 2 * mebibyte);
            candidates.push_back(candidate(path, 2 * mebibyte));
        }
    }
    scanTree(std::move(builder));
    staging->stage(candidates);
    // Checked before any settle: the items are in the file as soon as stage returns.
    ASSERT_EQ(staging->file().items.size(), 10000u);
    staging->reconcile();
    settle();
    // Every file is in the tree, so reconcile keeps all 10000.
    ASSERT_EQ(staging->file().items.size(), 10000u);

    std::vector<std::string> paths;
    for (const Candidate& staged : candidates) {
        paths.push_back(staged.path);
    }
    staging->remove(paths, RemovalMethod::deletePermanently);
    ASSERT_TRUE(testing::waitForSignal(staging.get(), &StagingModel::removalFinished));

    EXPECT_EQ(staging->lastReport()->removedCount, 10000);
    // mebibyte is int64, so 10000 * 2 * mebibyte is computed in 64 bits: 20971520000 bytes.
    EXPECT_EQ(staging->lastReport()->removedBytes, 10000 * 2 * mebibyte);
    EXPECT_EQ(remover->removals().size(), 10000u);
    EXPECT_TRUE(staging->file().items.empty());
    saves.waitForDone();
    EXPECT_TRUE(StagingStore(storePath).load().items.empty());
    // Every file lay under data, so the root's total falls to 0.
    EXPECT_EQ(session->root()->totalBytes(), 0);
}

} // namespace
} // namespace bytemere
