#include "core/platform/ExtendedAttributes.h"
#include "core/platform/FileAttributes.h"

#include "tests/support/TemporaryFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace bytemere::platform {
namespace {

using bytemere::testing::TemporaryFolder;

TEST(FileAttributes, DescribesThePathItselfWithItsLinkCount)
{
    TemporaryFolder folder;
    folder.write("file", "12345");
    ASSERT_EQ(::link((folder / "file").c_str(), (folder / "second").c_str()), 0);
    ASSERT_EQ(::symlink("file", (folder / "link").c_str()), 0);

    const auto file = fileAttributes(folder / "file");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->kind, ObjType::regular);
    EXPECT_EQ(file->linkCount, 2U);
    EXPECT_EQ(file->logicalSize, 5);
    EXPECT_FALSE(file->compressed);
    EXPECT_FALSE(file->immutable);

    const auto link = fileAttributes(folder / "link");
    ASSERT_TRUE(link);
    EXPECT_EQ(link->kind, ObjType::symlink);
    EXPECT_EQ(link->linkCount, 1U);

    EXPECT_EQ(fileAttributes(folder.path())->kind, ObjType::directory);
    EXPECT_EQ(fileAttributes(folder / "missing").error(), ENOENT);
}

TEST(FileAttributes, ReportsTheImmutableAttribute)
{
    TemporaryFolder folder;
    folder.write("locked", "x");
    const int fd = ::open((folder / "locked").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    int flags = 0;
    const bool set = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 && (flags |= FS_IMMUTABLE_FL, true)
        && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (!set) {
        ::close(fd);
        GTEST_SKIP() << "setting the immutable attribute needs CAP_LINUX_IMMUTABLE and a supporting file system";
    }
    const auto attributes = fileAttributes(folder / "locked");
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    ::close(fd);
    ASSERT_TRUE(attributes);
    EXPECT_TRUE(attributes->immutable);
}

TEST(ExtendedAttributes, ReadsRawBytesAndNothingForAbsentOrEmptyOnes)
{
    TemporaryFolder folder;
    folder.write("download", "x");
    const auto path = folder / "download";
    const std::string url = "https://example.org/files/setup.tar.gz";
    if (::setxattr(path.c_str(), originURLAttribute, url.data(), url.size(), 0) != 0) {
        GTEST_SKIP() << "the temporary folder's file system keeps no user attributes";
    }
    ASSERT_EQ(::setxattr(path.c_str(), referrerURLAttribute, "", 0, 0), 0);
    EXPECT_EQ(extendedAttribute(path, originURLAttribute), url);
    EXPECT_FALSE(extendedAttribute(path, referrerURLAttribute));
    EXPECT_FALSE(extendedAttribute(path, "user.absent"));
    EXPECT_FALSE(extendedAttribute(folder / "missing", originURLAttribute));
}

} // namespace
} // namespace bytemere::platform
