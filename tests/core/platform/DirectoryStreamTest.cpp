#include "core/platform/DirectoryStream.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere::platform {
namespace {

namespace fs = std::filesystem;

class DirectoryStreamTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "bytemere-dirstream-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    int openRoot() const { return ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

    std::string root;
};

TEST_F(DirectoryStreamTest, SmallBufferReadsEveryNameOnceAcrossManyBatches)
{
    std::set<std::string> created;
    for (int i = 0; i < 300; ++i) {
        std::string name = "entry-" + std::to_string(i);
        std::ofstream(root + "/" + name).put('x');
        created.insert(name);
    }
    fs::create_directory(root + "/folder");
    fs::create_symlink("entry-0", root + "/link");
    created.insert("folder");
    created.insert("link");

    const int fd = openRoot();
    ASSERT_GE(fd, 0);
    std::vector<std::byte> buffer(512);
    DirectoryStream stream(fd, buffer);
    std::multiset<std::string> listed;
    while (auto name = stream.next()) {
        listed.insert(std::string(name->name));
        struct stat status { };
        ASSERT_EQ(::fstatat(fd, std::string(name->name).c_str(), &status, AT_SYMLINK_NOFOLLOW), 0);
        EXPECT_EQ(name->inode, status.st_ino) << name->name;
        if (name->kind != ObjType::other) { // some file systems do not report kinds
            const ObjType expected = S_ISDIR(status.st_mode) ? ObjType::directory
                : S_ISLNK(status.st_mode)                    ? ObjType::symlink
                                                             : ObjType::regular;
            EXPECT_EQ(name->kind, expected) << name->name;
        }
    }
    EXPECT_EQ(stream.error(), 0);
    EXPECT_EQ(std::set<std::string>(listed.begin(), listed.end()), created);
    EXPECT_EQ(listed.size(), created.size()) << "\".\" and \"..\" are skipped, nothing is repeated";
    struct stat self { };
    ASSERT_EQ(::fstat(fd, &self), 0);
    EXPECT_EQ(stream.selfInode(), self.st_ino) << "the folder's own entry gives its inode";
    EXPECT_FALSE(stream.next().has_value()) << "an exhausted stream stays exhausted";
    ::close(fd);
}

TEST_F(DirectoryStreamTest, FailingReadEndsTheStreamWithItsErrno)
{
    std::ofstream(root + "/file").put('x');
    std::array<std::byte, 8> tiny {}; // smaller than any record
    const int fd = openRoot();
    ASSERT_GE(fd, 0);
    DirectoryStream tooSmall(fd, tiny);
    EXPECT_FALSE(tooSmall.next().has_value());
    EXPECT_EQ(tooSmall.error(), EINVAL);
    ::close(fd);

    std::vector<std::byte> buffer(DirectoryStream::preferredBufferSize);
    const int file = ::open((root + "/file").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    DirectoryStream notAFolder(file, buffer);
    EXPECT_FALSE(notAFolder.next().has_value());
    EXPECT_EQ(notAFolder.error(), ENOTDIR);
    ::close(file);
}

} // namespace
} // namespace bytemere::platform
