#include "core/platform/FileAccess.h"

#include "tests/support/TemporaryFolder.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere::platform {
namespace {

using bytemere::testing::TemporaryFolder;

TEST(FileAccessTest, ReachesPathsOfAnyLengthThroughOpenFolders)
{
    TemporaryFolder folder;
    // Long enough to need two pieces, and naming the folder "a"; the kernel resolves "." and "..".
    std::string longPath = folder.path();
    while (longPath.size() < PATH_MAX + 100) {
        longPath += "/./a/..";
    }
    longPath += "/a";
    std::filesystem::create_directories(folder / "a");

    const SysResult<ReachedPath> shortOne = reachPath(folder.path());
    ASSERT_TRUE(shortOne);
    EXPECT_EQ(shortOne->dirFd(), AT_FDCWD);
    EXPECT_EQ(std::string(shortOne->name), folder.path());

    for (const std::string& path : {longPath, longPath + "/"}) {
        const SysResult<ReachedPath> reached = reachPath(path);
        ASSERT_TRUE(reached) << reached.error();
        EXPECT_NE(reached->dirFd(), AT_FDCWD);
        EXPECT_LT(std::string(reached->name).size(), std::size_t {PATH_MAX});
        struct stat status { };
        EXPECT_EQ(::fstatat(reached->dirFd(), reached->name, &status, 0), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
    }

    const SysResult<ReachedPath> missing
        = reachPath(folder.path() + "/missing" + longPath.substr(folder.path().size()));
    EXPECT_EQ(missing.error(), ENOENT);
    const SysResult<ReachedPath> uncuttable = reachPath("/" + std::string(PATH_MAX, 'n'));
    EXPECT_EQ(uncuttable.error(), ENAMETOOLONG);
}

// Only regular files are opened for reading: a FIFO or a device node, named directly or through a link,
// is never opened at all (opening some devices has effects of its own), which inotify would report.
TEST(FileAccessTest, PrefixesOpenNothingButRegularFiles)
{
    TemporaryFolder folder;
    const std::string file = folder.write("file", "contents");
    folder.write("empty", "");
    std::filesystem::create_symlink(file, folder / "link");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    std::vector<std::string> others {folder / "fifo"};
    // A device of our own, so that nothing outside the test is touched; only root may make one.
    if (::mknod((folder / "device").c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0) {
        others.push_back(folder / "device");
    }
    const int watcher = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watcher, 0);
    for (const std::string& other : others) {
        ASSERT_GE(::inotify_add_watch(watcher, other.c_str(), IN_OPEN), 0);
        std::filesystem::create_symlink(other, other + "-link");
    }

    EXPECT_EQ(readFilePrefix(file, 4), "cont");
    EXPECT_EQ(readFilePrefix(folder / "link", 100, LinkPolicy::follow), "contents");
    EXPECT_EQ(readFilePrefix(folder / "link", 100), std::nullopt) << "a link is followed only when asked";
    EXPECT_EQ(readShownFilePrefix(folder / "link", 100), "contents");
    EXPECT_EQ(readFilePrefix(folder / "empty", 100), std::nullopt);
    EXPECT_EQ(readShownFilePrefix(folder / "empty", 100), "");
    for (const std::string& other : others) {
        for (const std::string& path : {other, other + "-link"}) {
            EXPECT_EQ(readFilePrefix(path, 100, LinkPolicy::follow), std::nullopt) << path;
            EXPECT_EQ(readFilePrefix(path, 100), std::nullopt) << path;
            EXPECT_EQ(readShownFilePrefix(path, 100), std::nullopt) << path;
        }
    }
    char events[4096];
    EXPECT_EQ(::read(watcher, events, sizeof events), -1) << "a FIFO or device was opened";
    ::close(watcher);
}

// A link at the path is followed as the kernel follows it, one link at a time from the folder that holds
// it: a relative target, a link to a link, a link to a folder on the way. A loop, a link to a folder and a
// dangling link give nothing; without `follow` only a link on the way is followed.
TEST(FileAccessTest, PrefixesFollowLinksAsTheKernelDoes)
{
    TemporaryFolder folder;
    folder.write("real/file", "contents");
    std::filesystem::create_directories(folder / "links");
    std::filesystem::create_symlink("../real/file", folder / "links/relative");
    std::filesystem::create_symlink("relative", folder / "links/chain");
    std::filesystem::create_directory_symlink(folder / "real", folder / "links/folder");
    std::filesystem::create_symlink("loop-b", folder / "links/loop-a");
    std::filesystem::create_symlink("loop-a", folder / "links/loop-b");
    std::filesystem::create_symlink("missing", folder / "links/dangling");
    const std::pair<std::string, std::optional<std::string>> followed[] = {
        {folder / "links/relative", "contents"},
        {folder / "links/chain", "contents"},
        {folder / "links/folder/file", "contents"},
        {folder / "links/folder", std::nullopt},
        {folder / "links/loop-a", std::nullopt},
        {folder / "links/dangling", std::nullopt},
        {folder / "real/file/", std::nullopt},
    };
    for (const auto& [path, expected] : followed) {
        EXPECT_EQ(readFilePrefix(path, 100, LinkPolicy::follow), expected) << path;
    }
    EXPECT_EQ(readFilePrefix(folder / "links/folder/file", 100), "contents");
    EXPECT_EQ(readFilePrefix(folder / "links/chain", 100), std::nullopt);
}

TEST(FileAccessTest, TrimsTrailingSlashesButKeepsTheRootAndJoinsWithOneSlash)
{
    const std::pair<std::string, std::string> cases[]
        = {{"/a/b", "/a/b"}, {"/a/b/", "/a/b"}, {"/a//", "/a"}, {"/", "/"}, {"///", "/"}, {"a/", "a"}, {"", ""}};
    for (const auto& [path, trimmed] : cases) {
        EXPECT_EQ(withoutTrailingSlashes(path), trimmed) << path;
    }
    // A path inside a folder has one "/" between them, under the root as well.
    EXPECT_EQ(pathInFolder("/home/u", ".config"), "/home/u/.config");
    EXPECT_EQ(pathInFolder("/home/u//", ".local/share"), "/home/u/.local/share");
    EXPECT_EQ(pathInFolder("/", ".config"), "/.config");
}

TEST(FileAccessTest, ResolvesLinksAsFarAsThePathExists)
{
    const TemporaryFolder folder;
    folder.write("real/home/file", "x");
    std::filesystem::create_directory_symlink(folder / "real/home", folder / "link");
    std::filesystem::create_symlink("real", folder / "relative");
    std::filesystem::create_symlink(folder / "nowhere", folder / "dangling");
    const std::string home = folder / "real/home";
    const std::pair<std::string, std::string> cases[] = {
        {folder / "link", home},
        {folder / "link/", home},
        {folder / "link/file", home + "/file"},
        {folder / "link/not/made/yet", home + "/not/made/yet"},
        {folder / "relative/home/Trash", home + "/Trash"},
        {folder / "link/file/below", home + "/file/below"},
        {folder / "dangling/x", folder / "dangling/x"}, // a link to nothing stays as it stands
        {"/", "/"},
        {"relative/path", "relative/path"},
        {"", ""},
    };
    for (const auto& [path, resolved] : cases) {
        EXPECT_EQ(resolvedPath(path), resolved) << path;
    }
}

} // namespace
} // namespace bytemere::platform
