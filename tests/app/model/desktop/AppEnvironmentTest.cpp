#include "app/model/desktop/AppEnvironment.h"

#include "tests/support/TemporaryFolder.h"

#include <filesystem>

#include <gtest/gtest.h>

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

} // namespace
} // namespace bytemere
