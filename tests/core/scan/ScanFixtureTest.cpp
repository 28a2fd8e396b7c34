/*
 * Checks the three demonstration fixtures and what the shipped rules make of them when scanned.
 * The first tests read the fixtures directly: their order and settings, lookup by exact name, a
 * fresh tree on every call, and which files carry stored text. The rest run `scan`, which builds
 * the rule database from the fixture's tree and then walks it with a `ScanEngine`. `ScannedTree`
 * indexes the result by path so assertions can name folders and files. `PrefixCountingFileSystem`
 * wraps a tree to show that content reads happen while the rules are built and never during the
 * scan.
 */
#include "core/scan/ScanEngine.h"
#include "core/scan/ScanFixture.h"
#include "core/taxonomy/HeuristicsDatabase.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Fixture sizes are whole multiples of this, so expected totals are written as MiB counts plus any
// stray single bytes.
constexpr std::int64_t MiB = 1048576;
// Used only to turn byte totals into GiB figures, which are then compared with a 0.005 tolerance.
constexpr std::int64_t GiB = 1024 * MiB;

using Strata = std::array<std::int64_t, stratumCount>;

// Counts the prefix reads that reach the tree; the scan's reader threads call it concurrently.
class PrefixCountingFileSystem final : public FileSystem {
public:
    // Every call is forwarded unchanged to the wrapped tree; only `readPrefix` is also counted.
    explicit PrefixCountingFileSystem(std::shared_ptr<const FileSystem> inner)
        : inner_(std::move(inner))
    {
    }

    // Mutable because `readPrefix` is a const override, and atomic so that concurrent increments
    // are not lost.
    mutable std::atomic<int> prefixReads {0};

    std::optional<DirIdentity> dirIdentity(const std::string& path) const override { return inner_->dirIdentity(path); }
    DirReadResult readDirectory(const std::string& path) const override { return inner_->readDirectory(path); }
    bool exists(const std::string& path) const override { return inner_->exists(path); }
    std::optional<std::string> readPrefix(const std::string& path, std::size_t count) const override
    {
        // The count goes up before forwarding, so reads that return no contents are counted too.
        ++prefixReads;
        return inner_->readPrefix(path, count);
    }

private:
    // Shared ownership keeps the wrapped tree alive for as long as an engine holds the wrapper.
    std::shared_ptr<const FileSystem> inner_;
};

// The database the application builds for a demonstration: the built-in rules expanded to its home
// folder, with the in-use variants its tree yields.
std::shared_ptr<const HeuristicsDatabase> shippedRules(const ScanFixture& fixture)
{
    // `addingInUseRules` reads from the fixture's own tree, not from any wrapper later passed to
    // `scan`.
    return std::make_shared<const HeuristicsDatabase>(
        HeuristicsDatabase::builtIn(fixture.homePath).addingInUseRules(*fixture.fileSystem));
}

// A scan as the application runs it: 1 MiB threshold, default packages and exclusions, the
// demonstration's reference time, eight readers.
ScanResult scan(const ScanFixture& fixture, std::shared_ptr<const FileSystem> fileSystem = nullptr)
{
    // Only the reference date is set. Ages and strata are measured against it, so the expected
    // figures do not depend on when the test runs.
    ScanOptions options;
    options.referenceDateSec = fixture.referenceDateSec;
    // A null `fileSystem` falls back to the fixture's tree. The rules are still built from
    // `fixture.fileSystem` whatever is passed.
    ScanEngine engine(fileSystem ? std::move(fileSystem) : fixture.fileSystem, shippedRules(fixture));
    return engine.scan(fixture.rootPath, options);
}

// The scanned folders by path.
struct ScannedTree {
    // The maps hold pointers into this object's own `result`, which is why they are filled only
    // after the result has been moved in.
    explicit ScannedTree(ScanResult scanned)
        : result(std::move(scanned))
    {
        // `at` throws if a directory has no aggregate under its id. If two records share a path,
        // the later one replaces the earlier.
        for (const DirRecord& record : result.directories)
            byPath[record.path] = &result.aggregates.at(record.id);
        // Only notable files are indexed, so `file` throws for anything the scan did not keep.
        for (const FileRecord& file : result.notableFiles)
            filesByPath[file.path] = &file;
    }

    // Throwing rather than returning null means a missing path fails the test with the path in its
    // message.
    [[nodiscard]] const DirAggregate& folder(const std::string& path) const
    {
        const auto found = byPath.find(path);
        if (found == byPath.end())
            throw std::out_of_range("no folder " + path);
        return *found->second;
    }
    [[nodiscard]] const FileRecord& file(const std::string& path) const
    {
        const auto found = filesByPath.find(path);
        if (found == filesByPath.end())
            throw std::out_of_range("no notable file " + path);
        return *found->second;
    }
    // Results come in `result.directories` order. That is why single-folder checks compare against
    // a vector, while multi-folder checks use `UnorderedElementsAre`.
    [[nodiscard]] std::vector<std::string> foldersFlagged(NodeFlags flags) const
    {
        std::vector<std::string> paths;
        for (const DirRecord& record : result.directories) {
            if (result.aggregates.at(record.id).flags.contains(flags))
                paths.push_back(record.path);
        }
        return paths;
    }
    // `totalCount` is treated as every entry below the root, both files and folders. For
    // busy-developer, 75 folders and 31 files imply a `totalCount` of 31 + 74 = 105.
    [[nodiscard]] std::int64_t fileCount() const
    {
        return result.summary.totalCount - (result.summary.directoriesSeen - 1);
    }

    ScanResult result;
    std::map<std::string, const DirAggregate*> byPath;
    std::map<std::string, const FileRecord*> filesByPath;
};

// Order matters: index 1 is compared with `mostlySystem()` further down.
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
        // Labels any failure with the fixture it belongs to.
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(fixtures[i].name, expected[i].name);
        EXPECT_EQ(fixtures[i].title, expected[i].title);
        EXPECT_EQ(fixtures[i].rootPath, expected[i].root);
        EXPECT_EQ(fixtures[i].homePath, "/Users/dev");
        EXPECT_EQ(fixtures[i].referenceDateSec, 1800000000);
        EXPECT_EQ(fixtures[i].rootURL(), expected[i].url);
        ASSERT_NE(fixtures[i].fileSystem, nullptr);
        // Each root must resolve as a directory, or a scan from it could not start.
        EXPECT_TRUE(fixtures[i].fileSystem->dirIdentity(fixtures[i].rootPath).has_value());
    }
    EXPECT_EQ(Fixtures::referenceDateSec, 1800000000);
}

TEST(FixturesTest, NamedMatchesExactNamesOnly)
{
    // Every real fixture name must resolve and round-trip to the same name.
    for (const char* name : {"busy-developer", "mostly-system", "long-tail-heavy"}) {
        const std::optional<ScanFixture> fixture = Fixtures::named(name);
        ASSERT_TRUE(fixture.has_value()) << name;
        EXPECT_EQ(fixture->name, name);
    }
    // Changed case, swapped separators, a trailing space, a prefix, the empty string and an
    // unknown word must all be rejected.
    for (const char* name :
        {"Busy Developer", "Busy-Developer", "BUSY-DEVELOPER", "busy-developer ", "busy", "", "demo"})
        EXPECT_FALSE(Fixtures::named(name).has_value()) << '"' << name << '"';
}

TEST(FixturesTest, EveryUseBuildsTheTreesAfresh)
{
    const ScanFixture first = Fixtures::busyDeveloper();
    const ScanFixture second = Fixtures::busyDeveloper();
    // Separate calls give distinct tree objects whose directory contents are still equal.
    EXPECT_NE(first.fileSystem, second.fileSystem);
    EXPECT_EQ(first.fileSystem->dirs(), second.fileSystem->dirs());
    // `all()` builds its own trees as well and does not reuse those from the single-fixture
    // factories.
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
    // Only these two files have stored text; every other file is listed without any.
    EXPECT_EQ(fs.contents().size(), 2u);

    // Listed with their given sizes, whatever the stored text.
    const DirReadResult webapp = fs.readDirectory("/Users/dev/src/webapp");
    ASSERT_TRUE(webapp.isSuccess());
    const auto manifest = std::find_if(webapp.entries.begin(), webapp.entries.end(),
        [](const RawEntry& entry) { return entry.name == "package.json"; });
    ASSERT_NE(manifest, webapp.entries.end());
    // The listed size is the declared MiB, not the length of the manifest text.
    EXPECT_EQ(manifest->allocatedSize, MiB);
    EXPECT_EQ(manifest->logicalSize, MiB);

    // These files exist but have no stored text, so a prefix read yields nothing.
    for (const char* path : {"/Users/dev/src/webapp/.git/HEAD",
             "/Users/dev/Library/Application Support/Steam/steamapps/common/Starfall Tactics/Starfall Tactics.app"
             "/Contents/Info.plist",
             "/Users/dev/Library/Application Support/Steam/steamapps/appmanifest_1465360.acf",
             "/Users/dev/old-projects/todo-app/package.json"}) {
        EXPECT_TRUE(fs.exists(path)) << path;
        EXPECT_FALSE(fs.readPrefix(path, 4096).has_value()) << path;
    }
}

TEST(FixtureScanTest, BusyDeveloperHasItsFoldersBytesAgesAndFlags)
{
    const ScannedTree tree(scan(Fixtures::busyDeveloper()));
    const ScanResult& result = tree.result;

    EXPECT_FALSE(result.error.has_value());
    EXPECT_FALSE(result.summary.wasCancelled);
    EXPECT_EQ(result.summary.directoriesSeen, 75);
    EXPECT_EQ(tree.fileCount(), 31);
    // The strata sum to this: 3372 + 10683 + 8878 + 132 = 23065 MiB, plus 1 + 3 + 0 + 1 = 5 bytes.
    EXPECT_EQ(result.summary.totalBytes, 23065 * MiB + 5); // 22.52 GiB and five 1-byte files
    // 23065 / 1024 ≈ 22.524, which is within 0.005 of 22.52.
    EXPECT_NEAR(static_cast<double>(result.summary.totalBytes) / GiB, 22.52, 0.005);
    EXPECT_EQ(
        result.rootAggregate()->bytesByStratum, (Strata {3372 * MiB + 1, 10683 * MiB + 3, 8878 * MiB, 132 * MiB + 1}));

    const std::string home = "/Users/dev";
    EXPECT_THAT(tree.foldersFlagged(NodeFlags::inaccessible),
        testing::UnorderedElementsAre(home + "/.Trash", home + "/Library/Application Support/com.apple.TCC"));
    const std::string archive = home + "/Library/Mobile Documents/com~apple~CloudDocs/Archive 2019";
    EXPECT_EQ(tree.foldersFlagged(NodeFlags::dataless), std::vector<std::string> {archive});
    // A dataless folder contributes no bytes and no entries, and its parent `Mobile Documents`
    // totals zero as well.
    EXPECT_EQ(tree.folder(archive).totalBytes, 0);
    EXPECT_EQ(tree.folder(archive).totalCount, 0);
    EXPECT_EQ(tree.folder(home + "/Library/Mobile Documents").totalBytes, 0);
    EXPECT_EQ(tree.foldersFlagged(NodeFlags::package),
        std::vector<std::string> {
            home + "/Library/Application Support/Steam/steamapps/common/Starfall Tactics/Starfall Tactics.app"});
    // Equals `directoriesSeen`, so every folder seen is flagged measured, including the
    // inaccessible and dataless ones.
    EXPECT_EQ(tree.foldersFlagged(NodeFlags::measured).size(), 75u);
    EXPECT_TRUE(tree.foldersFlagged(NodeFlags::alreadyCounted).empty());

    // 26 files of at least 1 MiB; the two of exactly 1 MiB are among them, the 1-byte ones are not.
    EXPECT_EQ(result.notableFiles.size(), 26u);
    // Exactly 1 MiB meets the threshold, so the limit is inclusive.
    EXPECT_EQ(tree.file(home + "/src/webapp/src/checkout.tsx").allocatedBytes, MiB);
    EXPECT_EQ(tree.file(home + "/src/webapp/package.json").allocatedBytes, MiB);
    EXPECT_EQ(tree.filesByPath.count(home + "/src/webapp/.git/HEAD"), 0u);
    // Exactly 90 days old is dormant.
    const FileRecord& gameTwo = tree.file(
        home + "/Library/Application Support/Steam/steamapps/common/Harbor Lights/Contents/MacOS/Harbor Lights");
    // 90 × 86400 = 7,776,000 seconds before the reference time, which lands on the dormant
    // boundary itself.
    EXPECT_EQ(gameTwo.modifiedSec, Fixtures::referenceDateSec - 90 * 86400);
    EXPECT_EQ(gameTwo.stratum, Stratum::dormant);
}

TEST(FixtureScanTest, MostlySystemStartsAtTheVolumeRoot)
{
    const ScannedTree tree(scan(Fixtures::mostlySystem()));
    const ScanResult& result = tree.result;

    EXPECT_EQ(result.summary.directoriesSeen, 25);
    EXPECT_EQ(tree.fileCount(), 8);
    // The strata sum to this: 80 + 3972 + 4696 + 14836 = 23584 MiB, which is 23.03125 GiB.
    EXPECT_EQ(result.summary.totalBytes, 23584 * MiB);
    EXPECT_NEAR(static_cast<double>(result.summary.totalBytes) / GiB, 23.03, 0.005);
    EXPECT_EQ(result.rootAggregate()->bytesByStratum, (Strata {80 * MiB, 3972 * MiB, 4696 * MiB, 14836 * MiB}));

    ASSERT_FALSE(result.directories.empty());
    EXPECT_EQ(result.directories.front().path, "/");
    for (const DirRecord& record : result.directories) {
        // Joining names onto the root "/" must not double the separator.
        EXPECT_EQ(record.path.find("//"), std::string::npos) << record.path;
        // Children of the root must be exactly "/" plus their name.
        if (record.parentID == result.summary.rootID) {
            EXPECT_EQ(record.path, "/" + record.name);
        }
    }
    EXPECT_THAT(tree.foldersFlagged(NodeFlags::inaccessible),
        testing::UnorderedElementsAre(
            "/.Spotlight-V100", "/.fseventsd", "/.DocumentRevisions-V100", "/private/var/audit", "/Users/dev/.Trash"));
    EXPECT_EQ(tree.foldersFlagged(NodeFlags::package),
        std::vector<std::string> {"/System/Library/Frameworks/WebKit.framework"});
    EXPECT_TRUE(tree.foldersFlagged(NodeFlags::dataless).empty());
}

TEST(FixtureScanTest, LongTailHeavyCyclesItsProjectSizesAndCrossesIntoFossil)
{
    const ScannedTree tree(scan(Fixtures::longTailHeavy()));
    const ScanResult& result = tree.result;

    EXPECT_EQ(result.summary.directoriesSeen, 126);
    EXPECT_EQ(tree.fileCount(), 122);
    // The strata also reach 8604 + 185 = 8789 MiB.
    EXPECT_EQ(result.summary.totalBytes, (5120 + 3072 + 597) * MiB);
    EXPECT_NEAR(static_cast<double>(result.summary.totalBytes) / GiB, 8.58, 0.005);
    EXPECT_EQ(result.rootAggregate()->bytesByStratum, (Strata {0, 0, 8604 * MiB, 185 * MiB}));
    // 120 projects of (2 + i % 7) MiB: 17 full cycles of 2..8 MiB give 17 × 35 = 595, and proj-119
    // adds 2 (119 % 7 = 0), making 597.
    EXPECT_EQ(tree.folder("/Users/dev/experiments").totalBytes, 597 * MiB);

    for (int i = 0; i < 120; ++i) {
        char name[16];
        // Three-digit zero padding gives names proj-000 to proj-119, matching the fixture's folder
        // names.
        std::snprintf(name, sizeof name, "proj-%03d", i);
        const std::string folder = std::string("/Users/dev/experiments/") + name;
        SCOPED_TRACE(folder);
        EXPECT_EQ(tree.folder(folder).totalBytes, (2 + i % 7) * MiB);
        // Every project up to proj-082 is dormant and every later one is fossil.
        EXPECT_EQ(tree.file(folder + "/main.py").stratum, i <= 82 ? Stratum::dormant : Stratum::fossil);
    }
    // i = 0 and i = 7 share a remainder, so both folders come to 2 MiB.
    EXPECT_EQ(tree.folder("/Users/dev/experiments/proj-000").totalBytes, 2 * MiB);
    EXPECT_EQ(tree.folder("/Users/dev/experiments/proj-007").totalBytes, 2 * MiB);
    // 728 days is still dormant and 732 days is fossil, so the fossil boundary lies between them.
    EXPECT_EQ(
        tree.file("/Users/dev/experiments/proj-082/main.py").modifiedSec, Fixtures::referenceDateSec - 728 * 86400);
    EXPECT_EQ(
        tree.file("/Users/dev/experiments/proj-083/main.py").modifiedSec, Fixtures::referenceDateSec - 732 * 86400);
}

// What each area of the developer's home is recognised as by the shipped rules.
TEST(FixtureScanTest, ShippedRulesRecogniseEveryAreaOfTheDeveloperHome)
{
    const ScannedTree tree(scan(Fixtures::busyDeveloper()));
    const std::string home = "/Users/dev";
    const std::string steam = home + "/Library/Application Support/Steam/steamapps";

    // Each entry gives a path under the home, the expected rule id (nullopt when the category
    // comes without a matched rule), and the category every byte below should fall into.
    const std::vector<std::tuple<std::string, std::optional<std::string>, FileCategory>> folders = {
        {"/src/webapp/node_modules", "build.node.modules", FileCategory::buildArtifacts},
        {"/src/webapp/.git", "vcs.git", FileCategory::sourceRepos},
        {"/Library/Developer/Xcode/DerivedData", "xcode.derivedData", FileCategory::buildArtifacts},
        {"/Downloads", std::nullopt, FileCategory::archivesInstallers},
        {"/Library/Application Support/Steam/steamapps/common", "games.steam.games", FileCategory::applications},
        {"/Library/Application Support/Steam/steamapps/shadercache", "games.steam.shaderCache",
            FileCategory::appCaches},
        {"/Library/Caches/com.google.Chrome", "browser.cache", FileCategory::appCaches},
        {"/Library/Caches/org.mozilla.firefox", "browser.cache", FileCategory::appCaches},
        {"/Library/Caches/com.spotify.client", "cache.macos.user", FileCategory::appCaches},
        {"/Library/Caches/com.apple.dt.Xcode", "xcode.caches", FileCategory::developerCache},
        {"/Library/Caches/com.figma.Desktop", "cache.macos.user", FileCategory::appCaches},
        {"/Library/Caches/Homebrew", "pkg.homebrew", FileCategory::packageManagerCache},
        {"/.nvm/versions/node/v22.12.0", "versions.nvm.inUse", FileCategory::developerTools},
        {"/.nvm/versions/node/v18.17.1", "versions.nvm", FileCategory::developerTools},
        {"/.cache/huggingface", "ml.huggingface", FileCategory::mlModels},
        {"/Movies", std::nullopt, FileCategory::screenshots},
        {"/old-projects/todo-app/node_modules", "build.node.modules", FileCategory::buildArtifacts},
        {"/.Trash", "trash.user", FileCategory::trash},
        {"/Library/Application Support/com.apple.TCC", "system.macos.tcc", FileCategory::systemRequired},
        {"/Library/Mobile Documents", "media.icloudDrive", FileCategory::documents},
    };
    for (const auto& [path, ruleID, category] : folders) {
        SCOPED_TRACE(path);
        const DirAggregate& folder = tree.folder(home + path);
        EXPECT_EQ(folder.ruleID, ruleID);
        // The matchedRule flag is set exactly when a rule id was recorded.
        EXPECT_EQ(folder.flags.contains(NodeFlags::matchedRule), ruleID.has_value());
        // Every byte below counts in the one category (empty folders have none to count).
        EXPECT_EQ(folder.bytesByCategory[static_cast<std::size_t>(category)], folder.totalBytes);
    }

    // The version in use cannot be staged; the older one can.
    const FileRecord& inUse = tree.file(home + "/.nvm/versions/node/v22.12.0/bin/node");
    // The in-use toolchain is required because the in-use rule outranks the general nvm rule for
    // files under its prefix.
    EXPECT_EQ(inUse.safety, SafetyClass::required);
    EXPECT_EQ(inUse.ruleID, "versions.nvm.inUse");
    const FileRecord& older = tree.file(home + "/.nvm/versions/node/v18.17.1/bin/node");
    EXPECT_EQ(older.safety, SafetyClass::usuallySafe);
    EXPECT_EQ(older.ruleID, "versions.nvm");
    // Files under node_modules can be rebuilt, so they are regenerable rather than merely usually
    // safe.
    EXPECT_EQ(
        tree.file(home + "/src/webapp/node_modules/next/next-swc.darwin-arm64.node").safety, SafetyClass::regenerable);
    // A file inside the game's app package takes the applications category of the Steam games
    // folder above it.
    EXPECT_EQ(tree.file(steam + "/common/Starfall Tactics/Starfall Tactics.app/Contents/Resources/data.pak").category,
        FileCategory::applications);
}

TEST(FixtureScanTest, ShippedRulesRecogniseTheSystemVolume)
{
    const ScannedTree tree(scan(Fixtures::mostlySystem()));

    // Same layout as the home table, with paths absolute from the volume root. The matchedRule
    // flag is not checked here.
    const std::vector<std::tuple<std::string, std::optional<std::string>, FileCategory>> folders = {
        {"/System", "system.macos.system", FileCategory::systemRequired},
        {"/usr", "system.unix.usr", FileCategory::systemRequired},
        {"/private/var/vm", "system.macos.vm", FileCategory::systemRequired},
        {"/private/var/db/diagnostics", "logs.macos.system", FileCategory::logs},
        {"/private/var/audit", "logs.macos.audit", FileCategory::logs},
        {"/.Spotlight-V100", "system.macos.volumeData", FileCategory::systemRequired},
        {"/.fseventsd", "system.macos.volumeData", FileCategory::systemRequired},
        {"/.DocumentRevisions-V100", "system.macos.volumeData", FileCategory::systemRequired},
        {"/Users/dev/Documents", std::nullopt, FileCategory::documents},
        {"/Users/dev/Movies", std::nullopt, FileCategory::media},
        {"/Users/dev/Library/Caches/com.apple.Safari", "browser.cache", FileCategory::appCaches},
        {"/Users/dev/.Trash", "trash.user", FileCategory::trash},
    };
    for (const auto& [path, ruleID, category] : folders) {
        SCOPED_TRACE(path);
        const DirAggregate& folder = tree.folder(path);
        EXPECT_EQ(folder.ruleID, ruleID);
        EXPECT_EQ(folder.bytesByCategory[static_cast<std::size_t>(category)], folder.totalBytes);
    }
    // Both the shared cache and the swap file must never be offered for staging.
    EXPECT_EQ(tree.file("/System/Library/dyld/dyld_shared_cache_arm64e").safety, SafetyClass::required);
    EXPECT_EQ(tree.file("/private/var/vm/swapfile0").safety, SafetyClass::required);
}

TEST(FixtureScanTest, ShippedRulesRecogniseTheLongTailsLargeItems)
{
    const ScannedTree tree(scan(Fixtures::longTailHeavy()));

    // Checked by category alone: the VM image carries no rule id assertion.
    EXPECT_EQ(tree.file("/Users/dev/VMs/ubuntu-24.04-arm64.qcow2").category, FileCategory::vmImages);
    EXPECT_EQ(tree.folder("/Users/dev/.cache/huggingface").ruleID, "ml.huggingface");
    EXPECT_EQ(tree.file("/Users/dev/.cache/huggingface/models/Qwen2.5-7B-Instruct.safetensors").category,
        FileCategory::mlModels);
}

TEST(FixtureScanTest, TheInUseListIsReadWhenTheRulesAreBuiltAndNeverDuringTheScan)
{
    const ScanFixture fixture = Fixtures::busyDeveloper();
    // The wrapper sees every read made through it, both while the rules are built and during the
    // scan.
    const auto counting = std::make_shared<const PrefixCountingFileSystem>(fixture.fileSystem);

    const auto rules = std::make_shared<const HeuristicsDatabase>(
        HeuristicsDatabase::builtIn(fixture.homePath).addingInUseRules(*counting));
    EXPECT_GT(counting->prefixReads.load(), 0);
    ASSERT_NE(rules->rule("versions.nvm.inUse"), nullptr);
    // The alias file's text "22" resolves to the installed v22.12.0 folder, which becomes the
    // in-use rule's only prefix.
    EXPECT_EQ(rules->rule("versions.nvm.inUse")->match.pathPrefixes,
        std::vector<std::string> {"/Users/dev/.nvm/versions/node/v22.12.0"});

    // A snapshot taken after the rules are built, so the comparison below isolates reads made by
    // the scan itself.
    const int readsBeforeScan = counting->prefixReads.load();
    ScanOptions options;
    options.referenceDateSec = fixture.referenceDateSec;
    // The engine and the rules share the same wrapper, so any scan-time prefix read would raise
    // the count.
    ScanEngine engine(counting, rules);
    const ScanResult result = engine.scan(fixture.rootPath, options);
    // Confirms the whole tree was walked, so an unchanged count cannot come from an empty scan.
    EXPECT_EQ(result.summary.directoriesSeen, 75);
    // No content read occurs during the scan; in-use detection depends entirely on the prebuilt
    // rules.
    EXPECT_EQ(counting->prefixReads.load(), readsBeforeScan);
}

} // namespace
} // namespace bytemere
