#include "core/platform/FileAccess.h"

#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <utility>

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
        struct stat status {};
        EXPECT_EQ(::fstatat(reached->dirFd(), reached->name, &status, 0), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode));
    }

    const SysResult<ReachedPath> missing = reachPath(folder.path() + "/missing" + longPath.substr(folder.path().size()));
    EXPECT_EQ(missing.error(), ENOENT);
    const SysResult<ReachedPath> uncuttable = reachPath("/" + std::string(PATH_MAX, 'n'));
    EXPECT_EQ(uncuttable.error(), ENAMETOOLONG);
}

TEST(FileAccessTest, TrimsTrailingSlashesButKeepsTheRoot)
{
    const std::pair<std::string, std::string> cases[] = {
        {"/a/b", "/a/b"}, {"/a/b/", "/a/b"}, {"/a//", "/a"}, {"/", "/"}, {"///", "/"}, {"a/", "a"}, {"", ""}};
    for (const auto& [path, trimmed] : cases) {
        EXPECT_EQ(withoutTrailingSlashes(path), trimmed) << path;
    }
}

} // namespace
} // namespace bytemere::platform
