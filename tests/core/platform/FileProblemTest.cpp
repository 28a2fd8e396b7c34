// The words for a failed read or write of Bytemere's own files.
#include "core/platform/FileProblem.h"

#include "tests/support/TemporaryFolder.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

TEST(FileProblemTest, EachErrorInTheUsersWords)
{
    struct Case {
        int error;
        const char* text;
    };
    const Case cases[] {
        {ENOTDIR, "\u201C~/data/Bytemere\u201D is a file, not a folder. Move or rename that file so Bytemere can make "
                  "its folder there."},
        {EISDIR, "\u201C~/data/Bytemere\u201D is a folder, not a file. Move or rename that folder."},
        {ENOSPC, "The disk that holds \u201C~/data/Bytemere\u201D is full. Free some space on it, then try again."},
        {EDQUOT, "The disk that holds \u201C~/data/Bytemere\u201D is full. Free some space on it, then try again."},
        {EACCES, "Bytemere isn\u2019t allowed to use \u201C~/data/Bytemere\u201D (permission denied). Check who owns "
                 "it and its permissions."},
        {EPERM, "Bytemere isn\u2019t allowed to use \u201C~/data/Bytemere\u201D (permission denied). Check who owns "
                "it and its permissions."},
        {EROFS, "\u201C~/data/Bytemere\u201D is on a disk that can only be read. Bytemere needs to write there."},
        {ENOENT, "\u201C~/data/Bytemere\u201D doesn\u2019t exist."},
        {EIO, "The disk reported an error while using \u201C~/data/Bytemere\u201D. Check the disk, then try again."},
        {ENAMETOOLONG, "The path \u201C~/data/Bytemere\u201D is too long."},
        {ELOOP, "\u201C~/data/Bytemere\u201D leads through too many links."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::fileProblemText(c.error, "~/data/Bytemere"), c.text) << std::strerror(c.error);
    }
    // An error without words of its own keeps the system's.
    EXPECT_EQ(platform::fileProblemText(EBUSY, "/x"), "\u201C/x\u201D: " + std::string(std::strerror(EBUSY)) + ".");
}

TEST(FileProblemTest, AFileWhereTheStateFolderShouldBeIsNamed)
{
    testing::TemporaryFolder folder;
    folder.write("data/Bytemere", "a file, not a folder");
    std::filesystem::create_directories(folder / "fine");
    const std::string file = folder / "data/Bytemere";
    EXPECT_EQ(platform::fileInPlaceOfFolder(file + "/staged.json"), file);
    EXPECT_EQ(platform::fileInPlaceOfFolder(file + "/deeper/staged.json"), file);
    EXPECT_EQ(platform::fileInPlaceOfFolder(folder / "fine/staged.json"), "");
    EXPECT_EQ(platform::fileInPlaceOfFolder(folder / "missing/staged.json"), "");
    // A link on the way to a folder (a home reached through a link) is that folder, not a file; a link to
    // the file is the file in the way.
    std::filesystem::create_directory_symlink(folder / "fine", folder / "linked");
    std::filesystem::create_symlink(file, folder / "linked-file");
    EXPECT_EQ(platform::fileInPlaceOfFolder(folder / "linked/staged.json"), "");
    EXPECT_EQ(platform::fileInPlaceOfFolder(folder / "linked-file/staged.json"), folder / "linked-file");

    EXPECT_EQ(platform::fileProblemPlace(file + "/staged.json", ENOTDIR), file);
    EXPECT_EQ(platform::fileProblemPlace(folder / "fine/staged.json", ENOSPC), folder / "fine");
    EXPECT_EQ(platform::fileProblemPlace(folder / "fine/staged.json", EIO), folder / "fine/staged.json");

    const platform::FileFailure failure
        = platform::saveFailure(file + "/staged.json", std::make_error_code(std::errc::not_a_directory));
    EXPECT_EQ(failure.code(), std::errc::not_a_directory);
    EXPECT_EQ(std::string(failure.what()),
        "Couldn\u2019t save staged.json: " + platform::fileProblemText(ENOTDIR, file));
}

} // namespace
} // namespace bytemere
