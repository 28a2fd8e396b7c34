#include "app/model/desktop/AppEnvironment.h"
#include "app/model/desktop/StateFileCheck.h"

#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace bytemere {
namespace {

TEST(AppPaths, ComeFromTheGivenEnvironmentOnly)
{
    const AppPaths paths = AppPaths::fromEnvironment(
        {{"HOME", "/home/u/"}, {"XDG_DATA_HOME", "/data"}, {"XDG_DATA_DIRS", "/a:/b"}, {"TMPDIR", "/scratch"}});
    EXPECT_EQ(paths, (AppPaths {"/home/u", "/data", "/data/Bytemere", "/a:/b", "/scratch"}));

    // Relative XDG and temporary folders are ignored, as the XDG rules say.
    const AppPaths defaults
        = AppPaths::fromEnvironment({{"HOME", "/home/u"}, {"XDG_DATA_HOME", "data"}, {"TMPDIR", "tmp"}});
    EXPECT_EQ(defaults, (AppPaths {"/home/u", "/home/u/.local/share", "/home/u/.local/share/Bytemere", "", "/tmp"}));
}

TEST(AppPaths, ProcessEnvironmentIsReadWhole)
{
    const testing::EnvironmentGuard guard("BYTEMERE_TEST_VALUE", "a=b");
    EXPECT_EQ(environmentValue(processEnvironment(), "BYTEMERE_TEST_VALUE"), "a=b");
    EXPECT_EQ(environmentValue({}, "HOME"), std::nullopt);
}

TEST(StateFileCheck, OnlyPresentFilesThatDoNotDecodeAreUnusable)
{
    const testing::TemporaryFolder folder;
    const std::string reviewed = folder.write("reviewed.json", R"({"version": 1, "marks": []})");
    const std::string staged = folder.write("staged.json", R"({"version": 1, "items": [{"path": 3}]})");
    const std::string recognizers = folder.write("recognizers.json", R"({"version": 1, "disabled": [], "rules": []})");
    const std::string broken = folder.write("broken.json", "{not json");
    std::filesystem::create_directories(folder / "folder.json");

    EXPECT_FALSE(isUnusableStateFile(reviewed, StateFileKind::reviewMarks));
    EXPECT_FALSE(isUnusableStateFile(recognizers, StateFileKind::userRecognizers));
    EXPECT_FALSE(isUnusableStateFile(folder / "missing.json", StateFileKind::stagingList));
    EXPECT_TRUE(isUnusableStateFile(staged, StateFileKind::stagingList));
    EXPECT_TRUE(isUnusableStateFile(reviewed, StateFileKind::userRecognizers));
    EXPECT_TRUE(isUnusableStateFile(broken, StateFileKind::reviewMarks));
    EXPECT_TRUE(isUnusableStateFile(folder / "folder.json", StateFileKind::reviewMarks));
}

} // namespace
} // namespace bytemere
