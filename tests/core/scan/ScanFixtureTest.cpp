#include "core/scan/ScanFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace bytemere {
namespace {

constexpr std::int64_t MiB = 1048576;

TEST(FixturesTest, AllListsTheThreeScansInOrderWithTheirSettings)
{
    const std::vector<ScanFixture> fixtures = Fixtures::all();
    ASSERT_EQ(fixtures.size(), 3u);
    const struct {
        const char* name;
        const char* title;
        const char* root;
        const char* url;
    } expected[] = {
        {"busy-developer", "Busy Developer", "/Users/dev", "file:///Users/dev"},
        {"mostly-system", "Mostly System", "/", "file:///"},
        {"long-tail-heavy", "Long-Tail Heavy", "/Users/dev", "file:///Users/dev"},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(fixtures[i].name, expected[i].name);
        EXPECT_EQ(fixtures[i].title, expected[i].title);
        EXPECT_EQ(fixtures[i].rootPath, expected[i].root);
        EXPECT_EQ(fixtures[i].homePath, "/Users/dev");
        EXPECT_EQ(fixtures[i].referenceDateSec, 1800000000);
        EXPECT_EQ(fixtures[i].rootURL(), expected[i].url);
        ASSERT_NE(fixtures[i].fileSystem, nullptr);
        EXPECT_TRUE(fixtures[i].fileSystem->dirIdentity(fixtures[i].rootPath).has_value());
    }
    EXPECT_EQ(Fixtures::referenceDateSec, 1800000000);
}

TEST(FixturesTest, NamedMatchesExactNamesOnly)
{
    for (const char* name : {"busy-developer", "mostly-system", "long-tail-heavy"}) {
        const std::optional<ScanFixture> fixture = Fixtures::named(name);
        ASSERT_TRUE(fixture.has_value()) << name;
        EXPECT_EQ(fixture->name, name);
    }
    for (const char* name : {"Busy Developer", "Busy-Developer", "BUSY-DEVELOPER", "busy-developer ", "busy", "", "demo"})
        EXPECT_FALSE(Fixtures::named(name).has_value()) << '"' << name << '"';
}

TEST(FixturesTest, EveryUseBuildsTheTreesAfresh)
{
    const ScanFixture first = Fixtures::busyDeveloper();
    const ScanFixture second = Fixtures::busyDeveloper();
    EXPECT_NE(first.fileSystem, second.fileSystem);
    EXPECT_EQ(first.fileSystem->dirs(), second.fileSystem->dirs());
    EXPECT_NE(Fixtures::all()[1].fileSystem, Fixtures::mostlySystem().fileSystem);
}

TEST(FixturesTest, OnlyThePackageManifestAndTheVersionListHoldContents)
{
    const ScanFixture fixture = Fixtures::busyDeveloper();
    const InMemoryFileSystem& fs = *fixture.fileSystem;

    EXPECT_EQ(fs.readPrefix("/Users/dev/src/webapp/package.json", 4096),
        "{\"name\": \"acme-storefront\", \"version\": \"3.4.1\",\n"
        " \"description\": \"Customer-facing storefront and checkout\"}");
    EXPECT_EQ(fs.readPrefix("/Users/dev/.nvm/alias/default", 4096), "22\n");
    EXPECT_EQ(fs.contents().size(), 2u);

    // Listed with their given sizes, whatever the stored text.
    const DirReadResult webapp = fs.readDirectory("/Users/dev/src/webapp");
    ASSERT_TRUE(webapp.isSuccess());
    const auto manifest = std::find_if(webapp.entries.begin(), webapp.entries.end(),
        [](const RawEntry& entry) { return entry.name == "package.json"; });
    ASSERT_NE(manifest, webapp.entries.end());
    EXPECT_EQ(manifest->allocatedSize, MiB);
    EXPECT_EQ(manifest->logicalSize, MiB);

    for (const char* path : {"/Users/dev/src/webapp/.git/HEAD",
             "/Users/dev/Library/Application Support/Steam/steamapps/common/Starfall Tactics/Starfall Tactics.app"
             "/Contents/Info.plist",
             "/Users/dev/Library/Application Support/Steam/steamapps/appmanifest_1465360.acf",
             "/Users/dev/old-projects/todo-app/package.json"}) {
        EXPECT_TRUE(fs.exists(path)) << path;
        EXPECT_FALSE(fs.readPrefix(path, 4096).has_value()) << path;
    }
}

} // namespace
} // namespace bytemere
