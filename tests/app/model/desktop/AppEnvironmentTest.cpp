/*
 * Tests AppPaths::fromEnvironment, which derives the home, the XDG data and config folders, the
 * application support folder, the data directory list and the temporary folder from a given
 * environment map. It falls back to defaults when a variable is missing or relative. It also
 * checks how HOME is accepted and resolved through links, and that processEnvironment returns
 * values in full.
 */
#include "app/model/desktop/AppEnvironment.h"

#include "core/platform/FileAccess.h"
#include "core/platform/UserFolders.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

TEST(AppPaths, ComeFromTheGivenEnvironmentOnly)
{
    // The trailing slash of HOME is dropped from givenHome, while home is the resolved form of the
    // same path.
    const AppPaths paths = AppPaths::fromEnvironment(
        {{"HOME", "/home/u/"}, {"XDG_DATA_HOME", "/data"}, {"XDG_DATA_DIRS", "/a:/b"}, {"TMPDIR", "/scratch"}});
    EXPECT_EQ(paths,
        (AppPaths {.home = platform::resolvedPath("/home/u"), .givenHome = "/home/u", .dataHome = "/data",
            .configHome = "/home/u/.config", .applicationSupport = "/data/Bytemere", .dataDirs = "/a:/b",
            .temporaryFolder = "/scratch"}));

    // Relative XDG and temporary folders are ignored, as the XDG rules say.
    const AppPaths defaults = AppPaths::fromEnvironment(
        {{"HOME", "/home/u"}, {"XDG_DATA_HOME", "data"}, {"XDG_CONFIG_HOME", "config"}, {"TMPDIR", "tmp"}});
    EXPECT_EQ(defaults,
        (AppPaths {.home = platform::resolvedPath("/home/u"), .givenHome = "/home/u",
            .dataHome = "/home/u/.local/share", .configHome = "/home/u/.config",
            .applicationSupport = "/home/u/.local/share/Bytemere", .dataDirs = "", .temporaryFolder = "/tmp"}));
}

// HOME counts only as an absolute path; otherwise the account's home is the home. A home behind a link
// is the folder the link reaches, with the form HOME gives kept beside it.
TEST(AppPaths, TheHomeIsAnAbsolutePathResolved)
{
    testing::TemporaryFolder folder;
    std::filesystem::create_directories(folder / "disk/me");
    std::filesystem::create_directory_symlink(folder / "disk/me", folder / "home-link");
    // The account's home is the fallback when HOME is rejected; trailing slashes are removed so it
    // compares with givenHome.
    const std::string account = platform::withoutTrailingSlashes(platform::accountHomeFolder());
    struct Case {
        std::optional<std::string> home; // absent: HOME unset
        std::string given;
        std::string resolved;
    };
    // A link in HOME keeps its own form in givenHome, with the slash stripped, while home follows
    // the link to disk/me. A relative, empty or unset HOME falls back to the account's home.
    for (const Case& c : std::vector<Case> {
             {folder / "disk/me", folder / "disk/me", folder / "disk/me"},
             {folder / "home-link/", folder / "home-link", folder / "disk/me"},
             {"relative/home", account, platform::resolvedPath(account)},
             {"", account, platform::resolvedPath(account)},
             {std::nullopt, account, platform::resolvedPath(account)},
         }) {
        EnvironmentMap environment;
        if (c.home) {
            environment.emplace("HOME", *c.home);
        }
        const AppPaths paths = AppPaths::fromEnvironment(environment);
        EXPECT_EQ(paths.givenHome, c.given) << c.home.value_or("(unset)");
        EXPECT_EQ(paths.home, c.resolved) << c.home.value_or("(unset)");
        // A home of "/" would otherwise give "//.local/share", so the expected value drops the
        // root's slash first.
        EXPECT_EQ(paths.dataHome, (c.given == "/" ? "" : c.given) + "/.local/share");
        EXPECT_EQ(paths.configHome, (c.given == "/" ? "" : c.given) + "/.config");
    }
}

TEST(AppPaths, ProcessEnvironmentIsReadWhole)
{
    const testing::EnvironmentGuard guard("BYTEMERE_TEST_VALUE", "a=b");
    // A value containing '=' comes back whole, past its own '='.
    EXPECT_EQ(environmentValue(processEnvironment(), "BYTEMERE_TEST_VALUE"), "a=b");
    // An empty map answers nothing, whatever the process environment holds.
    EXPECT_EQ(environmentValue({}, "HOME"), std::nullopt);
}

} // namespace
} // namespace bytemere
