/*
 * Exercises RealFileSystem, and BulkDirectoryReader directly, against a real temporary directory.
 * The tests cover listings that describe each entry by its own lstat attributes, folder identity
 * as device and inode, the difference between vanished and inaccessible folders, reads that go
 * through a parent kept open, prefix and marker-file reads, and concurrent reads of one folder.
 * Each test gets a fresh mkdtemp folder. Teardown first gives the owner full rights on every real
 * folder so remove_all can empty even locked ones. Permission cases run in an unprivileged child
 * through runUnprivileged and report back as an integer.
 */
#include "core/scan/BulkDirectoryReader.h"
#include "core/scan/RealFileSystem.h"

#include "tests/support/Unprivileged.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bytemere {
namespace {

namespace fs = std::filesystem;

class RealFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so it is given the string's own buffer.
        std::string pattern = (fs::temp_directory_path() / "bytemere-realfs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // An unprivileged child must be able to reach the folders below.
        fs::permissions(root, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    }

    // Uses the error_code overloads throughout, so teardown never throws even when folders are
    // locked.
    void TearDown() override
    {
        std::error_code ignored;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root, ignored)) {
            // Symbolic links are skipped because fs::permissions follows them and would change
            // their targets instead.
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) {
                fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
            }
        }
        fs::remove_all(root, ignored);
    }

    std::string path(const std::string& relative) const { return root + "/" + relative; }

    std::string makeFolder(const std::string& relative) const
    {
        fs::create_directories(path(relative));
        return path(relative);
    }

    std::string writeFile(const std::string& relative, const std::string& contents) const
    {
        // ofstream creates no folders, so the parents are made first.
        fs::create_directories(fs::path(path(relative)).parent_path());
        std::ofstream(path(relative), std::ios::binary) << contents;
        return path(relative);
    }

    // Indexes entries by name. emplace keeps the first of any duplicates and the EXPECT reports
    // each one.
    static std::map<std::string, RawEntry> byName(const std::vector<RawEntry>& entries)
    {
        std::map<std::string, RawEntry> map;
        for (const RawEntry& entry : entries) {
            EXPECT_TRUE(map.emplace(entry.name, entry).second) << "listed twice: " << entry.name;
        }
        return map;
    }

    static struct stat lstatOf(const std::string& target)
    {
        struct stat status { };
        EXPECT_EQ(::lstat(target.c_str(), &status), 0) << target;
        return status;
    }

    std::string root;
    RealFileSystem fileSystem;
};

TEST_F(RealFileSystemTest, ListsEveryKindOfEntryWithTheAttributesOfTheEntryItself)
{
    const std::string folder = makeFolder("top");
    writeFile("top/data.bin", std::string(10000, 'x'));
    makeFolder("top/sub");
    fs::create_symlink("data.bin", path("top/link"));
    ASSERT_EQ(::mkfifo(path("top/pipe").c_str(), 0600), 0);
    // The access time comes first and the modification time second. They differ, so swapping the
    // two fields would be caught below.
    const timespec times[2] = {{1'600'000'000, 0}, {1'500'000'000, 0}}; // access, modification
    ASSERT_EQ(::utimensat(AT_FDCWD, path("top/data.bin").c_str(), times, 0), 0);

    DirReadResult result = fileSystem.readDirectory(folder);
    ASSERT_TRUE(result.isSuccess());
    const struct stat folderStatus = lstatOf(folder);
    // A folder's identity is the pair of lstat's st_dev and st_ino.
    EXPECT_EQ(result.identity, (DirIdentity {static_cast<std::uint64_t>(folderStatus.st_dev), folderStatus.st_ino}));
    EXPECT_EQ(fileSystem.dirIdentity(folder), result.identity);

    auto entries = byName(result.entries);
    // data.bin, sub, link and pipe.
    ASSERT_THAT(entries, ::testing::SizeIs(4)) << "no \".\" or \"..\"";

    const RawEntry& data = entries.at("data.bin");
    const struct stat dataStatus = lstatOf(path("top/data.bin"));
    EXPECT_EQ(data.objType, ObjType::regular);
    EXPECT_EQ(data.fileID, dataStatus.st_ino);
    EXPECT_EQ(data.logicalSize, 10000);
    EXPECT_EQ(data.allocatedSize, static_cast<std::int64_t>(dataStatus.st_blocks) * 512);
    EXPECT_EQ(data.modifiedSec, 1'500'000'000);
    EXPECT_EQ(data.accessedSec, 1'600'000'000);
    EXPECT_EQ(data.linkCount, 1u);
    EXPECT_EQ(data.entryError, 0);
    EXPECT_EQ(data.dev, static_cast<std::uint64_t>(dataStatus.st_dev));

    EXPECT_EQ(entries.at("sub").objType, ObjType::directory);
    EXPECT_EQ(entries.at("sub").fileID, lstatOf(path("top/sub")).st_ino);

    // The target text data.bin is 8 bytes, which is the expected logicalSize.
    const RawEntry& link = entries.at("link");
    EXPECT_EQ(link.objType, ObjType::symlink) << "a link is described, not followed";
    EXPECT_EQ(link.logicalSize, 8) << "the length of the link's target text";
    EXPECT_EQ(link.fileID, lstatOf(path("top/link")).st_ino);

    // A FIFO falls under ObjType::other.
    EXPECT_EQ(entries.at("pipe").objType, ObjType::other);
}

TEST_F(RealFileSystemTest, EmptyFolderIsASuccessWithNoEntries)
{
    DirReadResult result = fileSystem.readDirectory(makeFolder("empty"));
    ASSERT_TRUE(result.isSuccess());
    EXPECT_TRUE(result.entries.empty());
}

TEST_F(RealFileSystemTest, FolderLargerThanOneBatchIsListedWhole)
{
    // 3000 names of 200 bytes need well over one 256 KiB batch.
    const std::string folder = makeFolder("many");
    std::set<std::string> created;
    for (int i = 0; i < 3000; ++i) {
        // Each name is the index padded with 'n' to exactly 200 bytes; for example, 42 becomes
        // "42" followed by 198 'n'. The digit prefixes keep every name distinct.
        std::string name = std::to_string(i) + std::string(200 - std::to_string(i).size(), 'n');
        std::ofstream(folder + "/" + name).put('x');
        created.insert(name);
    }
    DirReadResult result = fileSystem.readDirectory(folder);
    ASSERT_TRUE(result.isSuccess());
    std::set<std::string> listed;
    for (const RawEntry& entry : result.entries) {
        listed.insert(entry.name);
        EXPECT_EQ(entry.logicalSize, 1);
    }
    // Equal counts together with equal sets prove that no name was dropped and none repeated.
    EXPECT_EQ(result.entries.size(), created.size()) << "no name listed twice";
    EXPECT_EQ(listed, created);
}

TEST_F(RealFileSystemTest, NameThatIsNotUtf8KeepsItsExactBytes)
{
    const std::string folder = makeFolder("names");
    const std::vector<std::string> names = {"caf\xe9", "\xff\xfe", "ok-\xc3\xa9", "bad-\xc3"};
    for (const std::string& name : names) {
        // Each file's content is its own name, which the readPrefix check at 511 relies on.
        writeFile("names/" + name, name);
    }
    DirReadResult result = fileSystem.readDirectory(folder);
    ASSERT_TRUE(result.isSuccess());
    std::set<std::string> listed;
    for (const RawEntry& entry : result.entries) {
        listed.insert(entry.name);
        EXPECT_EQ(entry.entryError, 0);
    }
    EXPECT_EQ(listed, std::set<std::string>(names.begin(), names.end()));
    EXPECT_EQ(fileSystem.readPrefix(folder + "/caf\xe9", 100), std::optional<std::string>("caf\xe9"));
}

TEST_F(RealFileSystemTest, HardLinksShareOneFileIdAndDevice)
{
    writeFile("a/original", std::string(5000, 'h'));
    makeFolder("b");
    fs::create_hard_link(path("a/original"), path("b/second"));

    DirReadResult first = fileSystem.readDirectory(path("a"));
    DirReadResult second = fileSystem.readDirectory(path("b"));
    ASSERT_TRUE(first.isSuccess());
    ASSERT_TRUE(second.isSuccess());
    ASSERT_EQ(first.entries.size(), 1u);
    ASSERT_EQ(second.entries.size(), 1u);
    EXPECT_EQ(first.entries[0].fileID, second.entries[0].fileID);
    EXPECT_EQ(first.entries[0].dev, second.entries[0].dev);
    // Both names report a link count of 2.
    EXPECT_EQ(first.entries[0].linkCount, 2u);
    EXPECT_EQ(second.entries[0].linkCount, 2u);
}

// dirIdentity follows a link to a folder, while readDirectory does not and reports vanished;
// exists still sees the link.
TEST_F(RealFileSystemTest, SymbolicLinkToAFolderIsIdentifiedAsItsTargetButNotListed)
{
    const std::string target = makeFolder("target");
    writeFile("target/inside", "x");
    fs::create_directory_symlink(target, path("link"));

    ASSERT_TRUE(fileSystem.dirIdentity(target).has_value());
    EXPECT_EQ(fileSystem.dirIdentity(path("link")), fileSystem.dirIdentity(target));
    EXPECT_EQ(fileSystem.readDirectory(path("link")).status, DirReadResult::Status::vanished)
        << "no folder is there under that name";
    EXPECT_TRUE(fileSystem.exists(path("link")));
}

TEST_F(RealFileSystemTest, PathsThatHoldNoFolderAreVanishedWithoutIdentity)
{
    writeFile("file", "contents");
    fs::create_symlink(path("nowhere"), path("dangling"));
    struct Case {
        const char* name;
        bool exists;
    };
    // A regular file exists but holds no folder. file/below neither exists nor is a folder,
    // because its parent is a file.
    for (const Case& c :
        {Case {"missing", false}, Case {"dangling", false}, Case {"file", true}, Case {"file/below", false}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fileSystem.readDirectory(path(c.name)).status, DirReadResult::Status::vanished);
        EXPECT_FALSE(fileSystem.dirIdentity(path(c.name)).has_value());
        EXPECT_EQ(fileSystem.exists(path(c.name)), c.exists);
    }
    // The empty path is vanished and does not exist.
    EXPECT_EQ(fileSystem.readDirectory("").status, DirReadResult::Status::vanished);
    EXPECT_FALSE(fileSystem.exists(""));
}

// Calls the two halves of the reader separately, so a file can be removed after listNames and
// before describe. describe must drop that entry without throwing.
TEST_F(RealFileSystemTest, FileThatVanishesBetweenListingAndDescribingIsLeftOut)
{
    const std::string folder = makeFolder("racy");
    writeFile("racy/stays", "1");
    writeFile("racy/goes", "22");
    writeFile("racy/also-stays", "333");

    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::vector<RawEntry> entries = BulkDirectoryReader::listNames(fd);
    ASSERT_EQ(entries.size(), 3u);
    ASSERT_TRUE(fs::remove(path("racy/goes")));
    ASSERT_NO_THROW(BulkDirectoryReader::describe(fd, entries));
    ::close(fd);

    auto described = byName(entries);
    ASSERT_THAT(described, ::testing::SizeIs(2));
    EXPECT_EQ(described.at("stays").logicalSize, 1);
    EXPECT_EQ(described.at("also-stays").logicalSize, 3);
}

// What happens to a subfolder after its parent was read and kept open, before the subfolder is read.
TEST_F(RealFileSystemTest, SubfolderReadFromItsOpenParentAnswersAsItsPathDoes)
{
    makeFolder("top/same/inner");
    writeFile("top/same/file", "abc");
    makeFolder("top/gone");
    makeFolder("top/replaced");
    writeFile("elsewhere/newcomer/file", "12345");
    makeFolder("top/now-link");
    makeFolder("top/now-file");
    makeFolder("top/locked");
    std::unique_ptr<OpenFolder> top;
    // A null parent means the folder is opened by its path. The last argument receives the folder
    // kept open for later reads through it; the fourth is left null in every call here.
    const DirReadResult listing = fileSystem.readDirectoryFrom(path("top"), nullptr, nullptr, nullptr, &top);
    ASSERT_TRUE(listing.isSuccess());
    ASSERT_NE(top, nullptr);
    // Each subfolder's identity as the parent's listing gave it, before anything changed.
    std::map<std::string, DirIdentity> listed;
    for (const RawEntry& entry : listing.entries) {
        listed.emplace(entry.name, DirIdentity {entry.dev, entry.fileID});
    }

    // gone moves out; replaced is swapped for a different folder; now-link becomes a link to a
    // folder; now-file becomes a file; locked loses every permission.
    fs::rename(path("top/gone"), path("elsewhere/gone"));
    fs::remove(path("top/replaced"));
    fs::rename(path("elsewhere/newcomer"), path("top/replaced"));
    fs::remove(path("top/now-link"));
    fs::create_directory_symlink(path("top/same"), path("top/now-link"));
    fs::remove(path("top/now-file"));
    writeFile("top/now-file", "x");
    fs::permissions(path("top/locked"), fs::perms::none);

    // missing was never listed, so it is read with no listed identity.
    for (const char* name : {"same", "gone", "replaced", "now-link", "now-file", "locked", "missing"}) {
        SCOPED_TRACE(name);
        const std::string child = path("top/") + name;
        const auto identity = listed.find(name);
        const DirIdentity* listedIdentity = identity == listed.end() ? nullptr : &identity->second;
        std::unique_ptr<OpenFolder> kept;
        const DirReadResult fromParent = fileSystem.readDirectoryFrom(child, top.get(), listedIdentity, nullptr, &kept);
        const DirReadResult byPath = fileSystem.readDirectory(child);
        // For every case, reading through the open parent must give exactly what a read by path
        // gives.
        EXPECT_EQ(fromParent, byPath);
        EXPECT_EQ(kept != nullptr, fromParent.isSuccess()) << "only a read folder is kept open";
    }
    // Even with the identity listed for the old folder, the folder that now stands under the name
    // is read, not rejected as vanished.
    const DirReadResult replaced
        = fileSystem.readDirectoryFrom(path("top/replaced"), top.get(), &listed.at("replaced"), nullptr, nullptr);
    ASSERT_TRUE(replaced.isSuccess());
    EXPECT_EQ(replaced.identity.ino, lstatOf(path("top/replaced")).st_ino) << "the folder now there is read";
    ASSERT_EQ(replaced.entries.size(), 1u);
    EXPECT_EQ(replaced.entries.front().name, "file");
}

// The read goes through the open parent: a parent moved since is still read where it now is.
TEST_F(RealFileSystemTest, SubfolderIsReadThroughTheOpenParentNotItsPath)
{
    writeFile("before/child/file", "abc");
    std::unique_ptr<OpenFolder> parent;
    ASSERT_TRUE(fileSystem.readDirectoryFrom(path("before"), nullptr, nullptr, nullptr, &parent).isSuccess());
    // The parent is renamed after it is opened.
    fs::rename(path("before"), path("after"));
    const DirReadResult read
        = fileSystem.readDirectoryFrom(path("before/child"), parent.get(), nullptr, nullptr, nullptr);
    ASSERT_TRUE(read.isSuccess());
    // The result matches a read by the new path, while the old path no longer reads.
    EXPECT_EQ(read, fileSystem.readDirectory(path("after/child")));
    EXPECT_FALSE(fileSystem.readDirectory(path("before/child")).isSuccess());
}

TEST_F(RealFileSystemTest, FailingReaderLeavesTheFolderInaccessibleAndClosesIt)
{
    // Records the descriptor it was handed and fails with EIO, so the test can check afterwards
    // that RealFileSystem closed it.
    struct FailingReader final : DirectoryReading {
        mutable int seen = -1;
        std::vector<RawEntry> readEntries(int fd) const override
        {
            seen = fd;
            throw std::system_error(EIO, std::generic_category());
        }
    };
    auto reader = std::make_shared<FailingReader>();
    RealFileSystem failing(reader);
    EXPECT_EQ(failing.readDirectory(makeFolder("any")).status, DirReadResult::Status::inaccessible);
    ASSERT_GE(reader->seen, 0);
    errno = 0;
    // F_GETFD on a closed descriptor fails with EBADF.
    EXPECT_EQ(::fcntl(reader->seen, F_GETFD), -1) << "the descriptor was left open";
    EXPECT_EQ(errno, EBADF);
}

TEST_F(RealFileSystemTest, ReadPrefixReadsOnlyRegularFilesFollowingALink)
{
    writeFile("hundred", std::string(100, 'a'));
    writeFile("empty", "");
    makeFolder("folder");
    fs::create_symlink("hundred", path("link"));
    fs::create_symlink("link", path("link-to-link"));
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_symlink("fifo", path("fifo-link"));
    fs::create_symlink("folder", path("folder-link"));
    fs::create_symlink("missing", path("dangling"));
    // A link to a device, which readPrefix must refuse.
    fs::create_symlink("/dev/zero", path("device-link"));

    EXPECT_EQ(fileSystem.readPrefix(path("hundred"), 4096), std::string(100, 'a'));
    EXPECT_EQ(fileSystem.readPrefix(path("hundred"), 10), std::string(10, 'a'));
    // A linked file reads as the file it reaches, as dotfile managers link version files.
    EXPECT_EQ(fileSystem.readPrefix(path("link"), 4096), std::string(100, 'a'));
    EXPECT_EQ(fileSystem.readPrefix(path("link-to-link"), 5), std::string(5, 'a'));
    // A FIFO with no writer would block a plain open forever, directly or through a link; a device would
    // stream endlessly. Each answers at once.
    for (const char* absent :
        {"empty", "missing", "folder", "fifo", "fifo-link", "folder-link", "dangling", "device-link"}) {
        EXPECT_EQ(fileSystem.readPrefix(path(absent), 4096), std::nullopt) << absent;
    }
    EXPECT_EQ(fileSystem.readPrefix("/dev/zero", 4096), std::nullopt);
    // A limit of 0 gives no prefix rather than an empty string.
    EXPECT_EQ(fileSystem.readPrefix(path("hundred"), 0), std::nullopt);
}

TEST_F(RealFileSystemTest, MarkerFileIsTheFirstMebibyte)
{
    std::string contents(3 * 1048576, '\0');
    for (std::size_t i = 0; i < contents.size(); ++i) {
        // A pattern with period 251, which does not divide 1048576, so a read from a wrong offset
        // would not match.
        contents[i] = static_cast<char>(i * 7 % 251);
    }
    writeFile("big.plist", contents);
    std::optional<std::string> prefix = fileSystem.readMarkerFile(path("big.plist"));
    ASSERT_TRUE(prefix.has_value());
    // Compared inside EXPECT_TRUE, so a failure does not print megabyte-long strings.
    EXPECT_TRUE(*prefix == contents.substr(0, 1048576));
    EXPECT_EQ(fileSystem.readMarkerFile(path("missing.plist")), std::nullopt);
}

TEST_F(RealFileSystemTest, ConcurrentReadsOfOneFolderAgree)
{
    const std::string folder = makeFolder("shared");
    for (int i = 0; i < 200; ++i) {
        writeFile("shared/f" + std::to_string(i), std::string(static_cast<std::size_t>(i), 'c'));
    }
    const DirReadResult expected = fileSystem.readDirectory(folder);
    ASSERT_TRUE(expected.isSuccess());

    // Four threads run 20 reads each, and each thread writes only its own slot, so no result is
    // shared between threads.
    std::vector<DirReadResult> results(4);
    std::vector<std::thread> threads;
    for (DirReadResult& result : results) {
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round) {
                result = fileSystem.readDirectory(folder);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const DirReadResult& result : results) {
        EXPECT_EQ(result, expected);
    }
}

using testing::runUnprivileged;

TEST_F(RealFileSystemTest, FoldersWithoutPermissionAreInaccessibleToAnUnprivilegedUser)
{
    // Readable by everyone; then one folder per missing permission.
    writeFile("open/file", "x");
    writeFile("closed/file", "x");
    writeFile("listable-only/file", "x");
    writeFile("searchable-only/file", "x");
    for (const char* folder : {"open", "closed", "listable-only", "searchable-only"}) {
        fs::permissions(path(folder), fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
        fs::permissions(path(std::string(folder) + "/file"), fs::perms::owner_all | fs::perms::others_read);
    }
    fs::permissions(path("closed"), fs::perms::none);
    // listable-only can be read but not searched, and searchable-only can be searched but not
    // read; each lacks one of the two permissions.
    fs::permissions(path("listable-only"), fs::perms::owner_read | fs::perms::others_read);
    fs::permissions(path("searchable-only"), fs::perms::owner_exec | fs::perms::others_exec);

    const RealFileSystem& system = fileSystem;
    const std::string base = root;
    // Returns a bitmask of failures and 0 when every check passes.
    const int failures = runUnprivileged([&system, &base] {
        int failed = 0;
        const DirReadResult open = system.readDirectory(base + "/open");
        if (!open.isSuccess() || open.entries.size() != 1 || open.entries[0].entryError != 0) {
            failed |= 1;
        }
        for (const char* folder : {"closed", "listable-only", "searchable-only"}) {
            // Shifting before each of the three folders puts open's bit at 8, closed at 4,
            // listable-only at 2 and searchable-only at 1; for example, 4 means only closed
            // answered wrongly.
            failed <<= 1;
            // Each must be inaccessible rather than vanished, and its identity must still resolve,
            // since the root above it can be searched.
            if (system.readDirectory(base + "/" + folder).status != DirReadResult::Status::inaccessible
                || !system.dirIdentity(base + "/" + folder).has_value()) {
                failed |= 1;
            }
        }
        return failed;
    });
    EXPECT_EQ(failures, 0) << "bits, highest first: open, closed, listable-only, searchable-only";
}

} // namespace
} // namespace bytemere
