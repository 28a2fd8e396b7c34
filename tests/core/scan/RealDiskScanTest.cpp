// Whole scans of real folders in a temporary directory: the engine over the real file system.
#include "core/scan/RealFileSystem.h"
#include "core/scan/ScanEngine.h"
#include "core/taxonomy/DefaultClassifier.h"

#include "tests/core/scan/ScanTestSupport.h"
#include "tests/support/TemporaryFolder.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

namespace fs = std::filesystem;

// Fixture: each test gets its own TemporaryFolder, and the helpers place files in it, measure what
// they occupy, run a whole scan and find folders in the result by path.
class RealDiskScanTest : public ::testing::Test {
protected:
    std::string path(const std::string& relative) const { return folder / relative; }
    void write(const std::string& relative, std::size_t bytes) const
    {
        folder.write(relative, std::string(bytes, 'x'));
    }
    // Reads the on-disk allocation, not the logical size. st_blocks counts 512-byte units, so 8
    // blocks give 4096 bytes. lstat measures a symbolic link itself, not its target. EXPECT rather
    // than ASSERT, because a fatal assertion cannot return from a function that returns a value.
    static std::int64_t allocated(const std::string& file)
    {
        struct stat status { };
        EXPECT_EQ(::lstat(file.c_str(), &status), 0) << file;
        return static_cast<std::int64_t>(status.st_blocks) * 512;
    }

    // Runs one full scan the way a caller would: an engine over the real file system with the
    // default classifier, every event drained, the sequence checked for well-formedness, then
    // folded into a ScanResult. readers sets readerThreads, and tests vary it so that totals are
    // shown not to depend on it.
    static ScanResult scan(const std::string& at, int readers = 4)
    {
        ScanEngine engine(std::make_shared<RealFileSystem>(), std::make_shared<DefaultClassifier>());
        ScanOptions options;
        options.readerThreads = readers;
        EventStream stream = engine.events(at, options);
        const std::vector<ScanEvent> events = testing::collectEvents(stream);
        testing::expectWellFormedEvents(events);
        return testing::foldEvents(events);
    }

    // Linear search by exact path. A nullptr means the scan produced no record for that folder,
    // which tests use to show a folder left the tree. The returned pointer lives only as long as
    // result.
    static const DirRecord* record(const ScanResult& result, const std::string& at)
    {
        for (const DirRecord& r : result.directories) {
            if (r.path == at) {
                return &r;
            }
        }
        return nullptr;
    }

    testing::TemporaryFolder folder;
    // A reference into folder, which is declared first and so is constructed first.
    const std::string& root = folder.path();
};

// Three roots that are not folders: a regular file, a path that does not exist, and a symbolic
// link to a file. Each must give exactly one event, a ScanError whose message names the root.
TEST_F(RealDiskScanTest, ARootThatIsAFileOrMissingFailsWithOneEvent)
{
    write("file", 100);
    fs::create_symlink(path("file"), path("link-to-file"));
    for (const char* name : {"file", "missing", "link-to-file"}) {
        SCOPED_TRACE(name);
        ScanEngine engine(std::make_shared<RealFileSystem>(), std::make_shared<DefaultClassifier>());
        EventStream stream = engine.events(path(name), ScanOptions {});
        const std::vector<ScanEvent> events = testing::collectEvents(stream);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(std::get<ScanError>(events[0]).message, "Cannot stat root: " + path(name));
    }
}

TEST_F(RealDiskScanTest, TotalsMatchTheFilesOnDiskWithHardLinksCountedOnce)
{
    write("a/one", 5000);
    write("a/b/two", 70000);
    write("c/three", 1);
    // The hard link shares the inode of a/one, so its blocks must be counted once. That is why
    // c/one-again is absent from expected.
    fs::create_hard_link(path("a/one"), path("c/one-again"));
    // The relative target resolves inside c. The link is counted with the blocks lstat reports for
    // the link itself.
    fs::create_symlink("three", path("c/link"));
    // A name with bytes outside printable ASCII, written with ofstream so the bytes reach the disk
    // unchanged and its blocks can be measured.
    const std::string odd = path(std::string("c/na\xff\xfe"
                                             "me"));
    std::ofstream(odd, std::ios::binary) << "odd";

    // Every entry once, the folders' own blocks and the root's included; the symbolic link adds its
    // own (usually zero) blocks, the second link none.
    const std::int64_t expected = allocated(root) + allocated(path("a")) + allocated(path("a/b")) + allocated(path("c"))
        + allocated(path("a/one")) + allocated(path("a/b/two")) + allocated(path("c/three")) + allocated(path("c/link"))
        + allocated(odd);
    // 0, 1 and 8 reader threads must all give the same totals.
    for (int readers : {0, 1, 8}) {
        SCOPED_TRACE(readers);
        const ScanResult result = scan(root, readers);
        ASSERT_FALSE(result.error.has_value());
        EXPECT_EQ(result.summary.totalBytes, expected);
        EXPECT_EQ(result.summary.totalCount, 9); // a, a/b, c and six non-folders
        // Four folders are seen, the root among them, while totalCount leaves the root out.
        EXPECT_EQ(result.summary.directoriesSeen, 4u);
        ASSERT_NE(result.rootAggregate(), nullptr);
        EXPECT_EQ(result.rootAggregate()->totalBytes, expected);
        EXPECT_FALSE(result.summary.wasCancelled);
    }
}

// Folders whose path is longer than PATH_MAX cannot be opened by that path in one call; they are
// scanned all the same. The tree is made and removed relative to open folders for the same reason.
TEST_F(RealDiskScanTest, FoldersBelowTheLongestPathAreScannedWhole)
{
    constexpr int levels = 20;
    const std::string name(250, 'd');
    std::string deepest = path("deep");
    fs::create_directory(deepest);
    std::int64_t expected = allocated(deepest);
    // Each level is made and opened relative to its parent's descriptor with mkdirat and openat,
    // so no single call ever passes a path longer than one name.
    int parent = ::open(deepest.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(parent, 0);
    for (int level = 0; level < levels; ++level) {
        ASSERT_EQ(::mkdirat(parent, name.c_str(), 0755), 0);
        const int child = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(parent);
        ASSERT_GE(child, 0);
        parent = child;
        struct stat folderStatus { };
        ASSERT_EQ(::fstat(parent, &folderStatus), 0);
        // fstat on the descriptor, because the folder's path would be too long for stat. Each
        // folder's own blocks are added as it is made.
        expected += static_cast<std::int64_t>(folderStatus.st_blocks) * 512;
        const int file = ::openat(parent, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0);
        const std::string bytes(4096, 'x');
        ASSERT_EQ(::write(file, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        struct stat status { };
        ASSERT_EQ(::fstat(file, &status), 0);
        ::close(file);
        // The 4096-byte file f at each level adds its allocated blocks.
        expected += static_cast<std::int64_t>(status.st_blocks) * 512;
        deepest += "/" + name;
    }
    ::close(parent);
    // Guards the test's premise: if the deepest path fit within PATH_MAX, nothing here would
    // exercise long paths.
    ASSERT_GT(deepest.size(), std::size_t {PATH_MAX});
    // The destructor runs on every exit from the test, early ASSERT returns included. It starts
    // from path("deep"), whose own path is short.
    struct Cleanup {
        std::string tree;
        ~Cleanup() { (void)std::system(("rm -rf -- '" + tree + "'").c_str()); }
    } cleanup {path("deep")};

    // Direct checks that identity, existence and prefix reading each work on the overlong path
    // before any scan runs.
    const RealFileSystem fileSystem;
    EXPECT_TRUE(fileSystem.dirIdentity(deepest).has_value());
    EXPECT_TRUE(fileSystem.exists(deepest + "/f"));
    EXPECT_EQ(fileSystem.readPrefix(deepest + "/f", 3), "xxx");

    for (int readers : {0, 4}) {
        SCOPED_TRACE(readers);
        const ScanResult result = scan(path("deep"), readers);
        ASSERT_FALSE(result.error.has_value());
        // 2 × 20 = 40: the 20 folders below deep and one f in each. The root deep is not counted.
        EXPECT_EQ(result.summary.totalCount, 2 * levels);
        EXPECT_EQ(result.summary.totalBytes, expected);
        // A folder the engine failed to open by its long path would show up here as inaccessible.
        for (const auto& [id, aggregate] : result.aggregates) {
            EXPECT_FALSE(aggregate.flags.contains(NodeFlags::inaccessible)) << id;
        }
        ASSERT_NE(record(result, deepest), nullptr);
        // The deepest folder holds only f, so its own count is 1.
        EXPECT_EQ(result.aggregates.at(record(result, deepest)->id).totalCount, 1);
    }
}

TEST_F(RealDiskScanTest, NamesThatAreNotUtf8KeepTheirBytes)
{
    const std::string name = std::string("f\xc3\x28older\x80");
    write(name + "/file", 10);
    const ScanResult result = scan(root);
    const DirRecord* found = record(result, path(name));
    ASSERT_NE(found, nullptr);
    // The record's name must be the exact bytes on disk, not a replaced or escaped form.
    EXPECT_EQ(found->name, name);
}

// Reads the disk, and right after listing the root deletes one of its folders and puts a file in
// place of another: what a user's `rm -rf` does to a folder the scan has listed but not read yet.
class DeletingAfterListingFileSystem final : public testing::ForwardingFileSystem {
public:
    // Wraps a RealFileSystem it owns and keeps the root path, so it can tell when the root itself
    // is being read.
    explicit DeletingAfterListingFileSystem(std::string root)
        : ForwardingFileSystem(real_)
        , root_(std::move(root))
    {
    }
    // Forwards the read first, then changes the disk only when the root is read. The returned
    // listing therefore still names gone and replaced, while on disk gone no longer exists and
    // replaced is now a regular file.
    DirReadResult readDirectory(const std::string& at) const override
    {
        DirReadResult read = inner().readDirectory(at);
        if (at == root_) {
            fs::remove_all(root_ + "/gone");
            fs::remove_all(root_ + "/replaced");
            // replaced becomes a regular file, so reading it as a folder must find no folder
            // there.
            std::ofstream(root_ + "/replaced") << "a file took the folder's name";
        }
        return read;
    }

private:
    RealFileSystem real_;
    std::string root_;
};

TEST_F(RealDiskScanTest, AFolderDeletedAfterItsParentWasListedLeavesTheTree)
{
    write("kept/f", 4096);
    for (int readers : {0, 4}) {
        SCOPED_TRACE(readers);
        // Each round rebuilds what the previous round deleted. replaced is removed first because
        // the last round left a file under that name, and the write of replaced/f below needs a
        // folder there.
        fs::remove_all(path("replaced"));
        write("gone/deep/f", 4096);
        write("replaced/f", 4096);
        ScanEngine engine(std::make_shared<DeletingAfterListingFileSystem>(root), std::make_shared<DefaultClassifier>());
        ScanOptions options;
        options.readerThreads = readers;
        EventStream stream = engine.events(root, options);
        const std::vector<ScanEvent> events = testing::collectEvents(stream);
        testing::expectWellFormedEvents(events);
        const ScanResult result = testing::foldEvents(events);
        EXPECT_EQ(record(result, path("gone")), nullptr);
        EXPECT_EQ(record(result, path("replaced")), nullptr);
        ASSERT_NE(record(result, path("kept")), nullptr);
        for (const auto& [id, aggregate] : result.aggregates) {
            EXPECT_FALSE(aggregate.flags.contains(NodeFlags::inaccessible)) << id;
        }
        // Only kept and kept/f remain; nothing from gone or replaced is counted.
        EXPECT_EQ(result.rootAggregate()->totalCount, 2) << "kept and kept/f";
    }
}

// A folder that cannot be opened but still stands under its name stays, flagged unreadable, beside
// one deleted after its parent was listed, which leaves. Root may open anything, so the scan runs in
// a child that has dropped to an unprivileged user; the child reports through its exit status.
TEST_F(RealDiskScanTest, AFolderThatStillStandsStaysUnreadableWhileADeletedOneLeaves)
{
    write("kept/f", 4096);
    write("closed/secret", 4096);
    // Normalises permissions so that, apart from closed, an unprivileged user can list and enter
    // every folder and read every file.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
    }
    // The root gets every permission so the unprivileged child can delete and recreate gone and
    // replaced in it.
    fs::permissions(root, fs::perms::all);
    fs::permissions(path("closed"), fs::perms::none);
    // The child runs the scan and reports through its exit status. It leaves with _exit, so the
    // forked copy of the test runner does not run its own exit handlers.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Drops privileges only when running as root. Supplementary groups are cleared first, then
        // the group and finally the user id: once the uid is unprivileged, the group ids could no
        // longer be changed.
        if (::getuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0
                || ::setresuid(65534, 65534, 65534) != 0)) {
            ::_exit(10);
        }
        for (int readers : {0, 4}) {
            // Made by the unprivileged user, who may delete them again.
            fs::remove_all(path("replaced"));
            write("gone/deep/f", 4096);
            write("replaced/f", 4096);
            ScanEngine engine(
                std::make_shared<DeletingAfterListingFileSystem>(root), std::make_shared<DefaultClassifier>());
            ScanOptions options;
            options.readerThreads = readers;
            EventStream stream = engine.events(root, options);
            const ScanResult result = testing::foldEvents(testing::collectEvents(stream));
            if (record(result, path("gone")) != nullptr || record(result, path("replaced")) != nullptr) {
                ::_exit(11);
            }
            const DirRecord* closed = record(result, path("closed"));
            if (closed == nullptr || !result.aggregates.at(closed->id).flags.contains(NodeFlags::inaccessible)) {
                ::_exit(12);
            }
            // Three: kept, kept/f and closed. closed itself is counted, but none of its contents.
            if (result.rootAggregate()->totalCount != 3) {
                ::_exit(13);
            }
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // Permission is restored before any assertion, so cleanup can remove closed even when an
    // assertion below returns early.
    fs::permissions(path("closed"), fs::perms::owner_all);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not drop privileges, 11: a deleted folder stayed, "
                                         "12: the closed folder left or is not flagged, 13: wrong count";
}

// Root may read anything, so the unreadable folder is scanned by a child that has dropped to an
// unprivileged user; the child reports through its exit status.
TEST_F(RealDiskScanTest, ARootThatIsALinkToAFolderIsFlaggedUnreadable)
{
    // A symbolic link given as the root is not followed: the scan yields a single folder record
    // under the link's own path, flagged inaccessible and with no entries.
    write("folder/f", 100);
    fs::create_directory_symlink(path("folder"), path("link"));
    const ScanResult result = scan(path("link"));
    ASSERT_EQ(result.directories.size(), 1u);
    EXPECT_EQ(result.directories.front().path, path("link"));
    const DirAggregate* rootTotals = result.rootAggregate();
    ASSERT_NE(rootTotals, nullptr);
    EXPECT_TRUE(rootTotals->flags.contains(NodeFlags::inaccessible));
    EXPECT_EQ(rootTotals->totalCount, 0);
    EXPECT_FALSE(result.summary.wasCancelled);
}

TEST_F(RealDiskScanTest, AnUnreadableFolderIsFlaggedAndTheScanGoesOn)
{
    write("open/f", 4096);
    write("closed/secret", 4096);
    write("z-after/f", 4096);
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        fs::permissions(entry.path(), entry.is_directory() ? fs::perms(0755) : fs::perms(0644));
    }
    // 0755 suffices here, since the child only reads and never changes the tree.
    fs::permissions(root, fs::perms(0755));
    fs::permissions(path("closed"), fs::perms::none);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::getuid() == 0
            && (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0
                || ::setresuid(65534, 65534, 65534) != 0)) {
            ::_exit(10);
        }
        const ScanResult result = scan(root);
        const DirRecord* closed = record(result, path("closed"));
        const DirRecord* after = record(result, path("z-after"));
        if (closed == nullptr || after == nullptr) {
            ::_exit(11);
        }
        const DirAggregate& closedTotals = result.aggregates.at(closed->id);
        // The closed folder must be present, flagged inaccessible and empty of counted entries.
        if (!closedTotals.flags.contains(NodeFlags::inaccessible) || closedTotals.totalCount != 0) {
            ::_exit(12);
        }
        // z-after must still be read whole after the failure: one entry, not flagged, and the scan
        // not cancelled.
        if (result.aggregates.at(after->id).flags.contains(NodeFlags::inaccessible)
            || result.aggregates.at(after->id).totalCount != 1 || result.summary.wasCancelled) {
            ::_exit(13);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: could not drop privileges, 11: a folder is missing, "
                                         "12: the closed folder is not flagged, 13: the scan stopped there";
}

} // namespace
} // namespace bytemere
