#include "core/platform/FileDescriptor.h"
#include "core/platform/StateFile.h"

#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere::platform {
namespace {

using bytemere::testing::TemporaryFolder;

TEST(StateFile, ReplacingCreatesFoldersAndLeavesNoTemporaryFile)
{
    TemporaryFolder folder;
    const auto target = folder / "a/b/state.json";
    EXPECT_FALSE(replaceFileAtomically(target, "first"));
    EXPECT_FALSE(replaceFileAtomically(target, "second"));
    EXPECT_EQ(folder.read("a/b/state.json"), "second");

    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder / "a/b")) {
        ++files;
    }
    EXPECT_EQ(files, 1);
    struct stat status { };
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600U);
}

TEST(StateFile, AFailedReplaceLeavesTheTargetAlone)
{
    TemporaryFolder folder;
    folder.write("blocker", "not a folder");
    EXPECT_TRUE(replaceFileAtomically(folder / "blocker/state.json", "x"));
    EXPECT_EQ(folder.read("blocker"), "not a folder");
}

TEST(StateFile, ReadsWholeFilesAndNamesWhyOthersFail)
{
    TemporaryFolder folder;
    const std::string big(300 * 1024, 'x');
    folder.write("big", big);
    std::error_code error;
    EXPECT_EQ(readWholeFile(folder / "big", error), big);
    EXPECT_FALSE(error);

    EXPECT_FALSE(readWholeFile(folder / "missing", error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);

    EXPECT_FALSE(readWholeFile(folder.path(), error));
    EXPECT_EQ(error, std::errc::is_a_directory);

    // A FIFO where a state file belongs is refused at once instead of waiting for a writer.
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(readWholeFile(folder / "fifo", error));
    EXPECT_EQ(error, std::errc::invalid_argument);
}

TEST(StateFile, RefusesFilesLargerThanTheLimitWithoutReadingThem)
{
    TemporaryFolder folder;
    folder.write("small", "12345");
    std::error_code error;
    EXPECT_EQ(readWholeFile(folder / "small", error, 5), "12345");
    EXPECT_FALSE(readWholeFile(folder / "small", error, 4));
    EXPECT_EQ(error, std::errc::file_too_large);

    // Sparse, so the test writes nothing: a state file one byte over the limit.
    folder.write("huge", "");
    std::filesystem::resize_file(folder / "huge", stateFileSizeLimit + 1);
    EXPECT_FALSE(readWholeFile(folder / "huge", error));
    EXPECT_EQ(error, std::errc::file_too_large);
}

TEST(StateFile, ReplacingRefusesWhatReadingWouldRefuse)
{
    TemporaryFolder folder;
    folder.write("state.json", "old");
    EXPECT_EQ(replaceFileAtomically(folder / "state.json", std::string(stateFileSizeLimit + 1, ' ')),
        std::errc::file_too_large);
    EXPECT_EQ(folder.read("state.json"), "old");
    EXPECT_FALSE(oversizeMessage(folder / "state.json", stateFileSizeLimit));
    const std::optional<std::string> message = oversizeMessage(folder / "state.json", 19'200'000);
    ASSERT_TRUE(message);
    EXPECT_EQ(
        *message, "Couldn\u2019t save state.json, which would take 18.3 MiB where Bytemere reads back at most 16 MiB");
}

TEST(StateFile, OnlyTheFilesOwnStaleTemporariesAreRemoved)
{
    TemporaryFolder folder;
    for (const char* name : {"state.json.tmp-Ab12Cd", "state.json.tmp-zzzzzz"}) {
        folder.write(name, "left by a save stopped mid-write");
    }
    const std::vector<std::string> others {"state.json", "state.json.tmp-Ab12C", "state.json.tmp-Ab12Cd7",
        "state.json.tmp-Ab_2Cd", "other.json.tmp-Ab12Cd", "state.json.unreadable", "xstate.json.tmp-Ab12Cd"};
    for (const std::string& name : others) {
        folder.write(name, "not ours");
    }
    std::filesystem::create_directory(folder / "state.json.tmp-Dir000");
    folder.write("outside", "kept");
    std::filesystem::create_symlink(folder / "outside", folder / "state.json.tmp-Link00");

    removeStaleTemporaries(folder / "state.json");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        left.push_back(entry.path().filename().string());
    }
    std::ranges::sort(left);
    std::vector<std::string> expected = others;
    expected.insert(expected.end(), {"outside", "state.json.tmp-Dir000", "state.json.tmp-Link00"});
    std::ranges::sort(expected);
    EXPECT_EQ(left, expected);
    EXPECT_EQ(folder.read("outside"), "kept");

    // A replace clears them too; a missing folder is no error.
    folder.write("state.json.tmp-Ab12Cd", "left again");
    EXPECT_FALSE(replaceFileAtomically(folder / "state.json", "new"));
    EXPECT_FALSE(std::filesystem::exists(folder / "state.json.tmp-Ab12Cd"));
    removeStaleTemporaries(folder / "missing/state.json");
}

// A temporary file whose writer still holds its lock belongs to a save in progress in a running copy:
// neither clearing nor another replace takes it. Once the lock is let go it is stale and goes.
TEST(StateFile, ATemporaryFileBeingWrittenIsLeftAlone)
{
    TemporaryFolder folder;
    const std::string written = folder.write("state.json.tmp-Wr1tng", "being written");
    folder.write("state.json.tmp-St4le0", "left by a save stopped mid-write");
    FileDescriptor writer(::open(written.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(writer.isOpen());
    ASSERT_EQ(::flock(writer.get(), LOCK_EX), 0);

    removeStaleTemporaries(folder / "state.json");
    EXPECT_EQ(folder.read("state.json.tmp-Wr1tng"), "being written");
    EXPECT_FALSE(std::filesystem::exists(folder / "state.json.tmp-St4le0"));
    EXPECT_FALSE(replaceFileAtomically(folder / "state.json", "new"));
    EXPECT_EQ(folder.read("state.json.tmp-Wr1tng"), "being written");
    EXPECT_EQ(folder.read("state.json"), "new");

    writer.reset();
    removeStaleTemporaries(folder / "state.json");
    EXPECT_FALSE(std::filesystem::exists(folder / "state.json.tmp-Wr1tng"));
}

TEST(StateFile, SettingAsideKeepsEveryEarlierCopy)
{
    TemporaryFolder folder;
    std::error_code error;
    EXPECT_FALSE(setAsideFile(folder / "state.json", error));
    EXPECT_EQ(error, std::errc::no_such_file_or_directory);

    for (const char* content : {"one", "two", "three"}) {
        folder.write("state.json", content);
        EXPECT_TRUE(setAsideFile(folder / "state.json", error));
    }
    EXPECT_FALSE(std::filesystem::exists(folder / "state.json"));
    EXPECT_EQ(folder.read("state.json.unreadable"), "one");
    EXPECT_EQ(folder.read("state.json.unreadable-2"), "two");
    EXPECT_EQ(folder.read("state.json.unreadable-3"), "three");
}

} // namespace
} // namespace bytemere::platform
