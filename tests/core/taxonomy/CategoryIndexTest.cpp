/*
 * Tests how CategoryIndex turns a ScanResult and a HeuristicsDatabase into per-category totals and
 * instances. RuleSpec, makeRule and database build minimal rules, and ResultBuilder puts folder
 * records, aggregates and notable files together by hand, so each test sets ids, parent links and
 * rule ids directly. Between them the tests pin down that totals come only from the root
 * aggregate, and that a folder is an instance only through a known rule on its aggregate and only
 * when no ancestor has the same rule. They also cover how representsParent and representsChildren
 * move or filter instances, when notable files are dropped, and the order of instances and
 * categories.
 */
#include "core/scan/ScanResult.h"
#include "core/taxonomy/CategoryIndex.h"
#include "core/taxonomy/HeuristicsDatabase.h"

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bytemere {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Only the fields the tests vary; safety defaults to regenerable, and both flags default to off.
struct RuleSpec {
    std::string id;
    FileCategory category;
    SafetyClass safety = SafetyClass::regenerable;
    std::vector<std::string> prefixes {};
    std::vector<std::string> suffixes {};
    bool representsParent = false;
    bool representsChildren = false;
};

// The title copies the id. Prefixes, suffixes and the two flags are written only when given, so an
// empty spec leaves the rule's own defaults in place.
HeuristicRule makeRule(const RuleSpec& given)
{
    HeuristicRule rule;
    rule.id = given.id;
    rule.title = given.id;
    rule.category = given.category;
    rule.safety = given.safety;
    if (!given.prefixes.empty()) {
        rule.match.pathPrefixes = given.prefixes;
    }
    if (!given.suffixes.empty()) {
        rule.match.pathSuffixes = given.suffixes;
    }
    if (given.representsParent) {
        rule.representsParent = true;
    }
    if (given.representsChildren) {
        rule.representsChildren = true;
    }
    return rule;
}

HeuristicsDatabase database(const std::vector<RuleSpec>& specs)
{
    std::vector<HeuristicRule> rules;
    for (const RuleSpec& given : specs) {
        rules.push_back(makeRule(given));
    }
    return HeuristicsDatabase(std::move(rules));
}

// Builds a scan result folder by folder; names are the paths' last components.
class ResultBuilder {
public:
    // The name is the text after the last "/", except that "/" keeps itself as its name. The
    // aggregate is stored under `id`, so a second call with the same id replaces the aggregate but
    // adds a second record.
    ResultBuilder& folder(std::uint32_t id, std::optional<std::uint32_t> parent, const std::string& path,
        std::int64_t bytes = 0, std::optional<std::string> ruleID = std::nullopt)
    {
        const std::string name = path == "/" ? path : path.substr(path.rfind('/') + 1);
        result_.directories.push_back(DirRecord {id, parent, name, path, {}});
        DirAggregate aggregate;
        aggregate.id = id;
        aggregate.totalBytes = bytes;
        aggregate.ruleID = std::move(ruleID);
        result_.aggregates[id] = aggregate;
        return *this;
    }

    // A folder record without any aggregate.
    ResultBuilder& bareFolder(std::uint32_t id, std::optional<std::uint32_t> parent, const std::string& path)
    {
        // Unlike folder(), this has no case for "/", and it leaves aggregates untouched, so the
        // index finds no bytes or rule for this id.
        result_.directories.push_back(DirRecord {id, parent, path.substr(path.rfind('/') + 1), path, {}});
        return *this;
    }

    ResultBuilder& file(const std::string& path, std::int64_t bytes, FileCategory category,
        std::optional<std::string> ruleID = std::nullopt)
    {
        FileRecord record;
        // Ids start at 1000 and grow by one per file. Every file gets userData safety and `bytes`
        // as its allocated size.
        record.id = result_.notableFiles.size() + 1000;
        record.name = path.substr(path.rfind('/') + 1);
        record.path = path;
        record.allocatedBytes = bytes;
        record.category = category;
        record.safety = SafetyClass::userData;
        record.ruleID = std::move(ruleID);
        result_.notableFiles.push_back(record);
        return *this;
    }

    ResultBuilder& rootTotals(std::uint32_t rootID, std::array<std::int64_t, fileCategoryCount> totals)
    {
        result_.summary.rootID = rootID;
        // operator[] creates the root aggregate if folder() has not added one, and sets only its
        // per-category bytes.
        result_.aggregates[rootID].bytesByCategory = totals;
        return *this;
    }

    [[nodiscard]] const ScanResult& result() const { return result_; }

private:
    ScanResult result_;
};

// Keeps the instances' order, so ElementsAre checks order as well as content.
std::vector<std::string> pathsOf(const std::vector<CategoryInstance>& instances)
{
    std::vector<std::string> paths;
    for (const CategoryInstance& instance : instances) {
        paths.push_back(instance.path);
    }
    return paths;
}

TEST(CategoryIndexTest, EmptyIndexHasZeroTotalsAndNoInstances)
{
    const CategoryIndex index;
    for (FileCategory category : allFileCategories) {
        EXPECT_EQ(index.total(category), 0);
        EXPECT_THAT(index.instances(category), IsEmpty());
    }
    EXPECT_THAT(index.nonEmptyCategories(), IsEmpty());
    EXPECT_THAT(index.instancesByCategory, IsEmpty());
}

// The database is empty, so the totals can only come from the root aggregate's bytesByCategory,
// copied unchanged.
TEST(CategoryIndexTest, TotalsAreTheRootFoldersBytesByCategory)
{
    std::array<std::int64_t, fileCategoryCount> totals {};
    totals[rawValue(FileCategory::logs)] = 300;
    totals[rawValue(FileCategory::media)] = 700;
    ResultBuilder builder;
    builder.folder(0, std::nullopt, "/r").rootTotals(0, totals);

    const CategoryIndex index(builder.result(), database({}));
    EXPECT_EQ(index.totals, totals);
    EXPECT_EQ(index.total(FileCategory::media), 700);
    EXPECT_EQ(index.total(FileCategory::documents), 0);
}

TEST(CategoryIndexTest, WithoutARootAggregateTotalsAreZeroButInstancesAreCollected)
{
    ResultBuilder builder;
    builder.folder(1, std::nullopt, "/r/cache", 50, "cache").file("/r/big.mov", 90, FileCategory::media);
    ScanResult result = builder.result();
    // Only folder 1 has an aggregate, so nothing is found under root id 0.
    result.summary.rootID = 0; // no aggregate under it

    // Folder 1's parent 0 has no record, yet it is still collected, as is the notable file.
    const CategoryIndex index(result, database({{.id = "cache", .category = FileCategory::appCaches}}));
    EXPECT_EQ(index.totals, (std::array<std::int64_t, fileCategoryCount> {}));
    EXPECT_THAT(pathsOf(index.instances(FileCategory::appCaches)), ElementsAre("/r/cache"));
    EXPECT_THAT(pathsOf(index.instances(FileCategory::media)), ElementsAre("/r/big.mov"));
}

TEST(CategoryIndexTest, RuleFolderBecomesAnInstanceWithTheRulesCategoryAndSafety)
{
    ResultBuilder builder;
    builder.folder(0, std::nullopt, "/r").folder(1, 0, "/r/node_modules", 4096, "npm");

    const CategoryIndex index(builder.result(),
        database({{.id = "npm", .category = FileCategory::buildArtifacts, .safety = SafetyClass::regenerable}}));
    // The bytes come from the aggregate's totalBytes, the name from the record, and the last
    // field, true, marks a folder.
    EXPECT_THAT(index.instances(FileCategory::buildArtifacts),
        ElementsAre(CategoryInstance {"/r/node_modules", "node_modules", 4096, FileCategory::buildArtifacts,
            SafetyClass::regenerable, "npm", true}));
}

TEST(CategoryIndexTest, OnlyTheOutermostOfNestedFoldersOfOneRuleIsAnInstance)
{
    ResultBuilder builder;
    // Tracing the parent links: 1 has A and its parent 0 has no rule, so it is kept; 2 has B and
    // none of its ancestors does; 3 has no aggregate but the walk goes on through its parent; 4
    // reaches 1, which has A; 5 reaches 2, which has B; 6's parent 99 has no record, so the walk
    // stops there.
    builder.folder(0, std::nullopt, "/r")
        .folder(1, 0, "/r/a", 100, "A")
        .folder(2, 1, "/r/a/b", 60, "B") // another rule inside A: an instance
        .bareFolder(3, 2, "/r/a/b/plain") // no aggregate: passed over
        .folder(4, 3, "/r/a/b/plain/a2", 10, "A") // A again below A: not one
        .folder(5, 4, "/r/a/b/plain/a2/b2", 5, "B") // B below B: not one
        .folder(6, 99, "/elsewhere/a3", 7, "A"); // parent unknown: the walk ends, an instance

    const CategoryIndex index(builder.result(),
        database({{.id = "A", .category = FileCategory::appCaches}, {.id = "B", .category = FileCategory::logs}}));
    EXPECT_THAT(pathsOf(index.instances(FileCategory::appCaches)), ElementsAre("/r/a", "/elsewhere/a3"));
    EXPECT_THAT(pathsOf(index.instances(FileCategory::logs)), ElementsAre("/r/a/b"));
}

TEST(CategoryIndexTest, FoldersWithoutAKnownRuleAreNotInstances)
{
    ResultBuilder builder;
    // No rule id, a rule id the database lacks, and no aggregate at all: none of these gives an
    // instance.
    builder.folder(0, std::nullopt, "/r")
        .folder(1, 0, "/r/unmatched", 10)
        .folder(2, 0, "/r/stale", 20, "removed-rule")
        .bareFolder(3, 0, "/r/unsized");

    const CategoryIndex index(builder.result(), database({{.id = "kept", .category = FileCategory::logs}}));
    EXPECT_THAT(index.instancesByCategory, IsEmpty());
}

TEST(CategoryIndexTest, RuleThatRepresentsItsParentListsTheParentWithTheMatchedFoldersBytes)
{
    ResultBuilder builder;
    builder.folder(0, std::nullopt, "/r", 0, "venv-marker")
        .folder(1, 0, "/r/project", 0)
        .folder(2, 1, "/r/project/.venv", 800, "venv-marker");

    const CategoryIndex index(builder.result(),
        database({{.id = "venv-marker", .category = FileCategory::developerCache, .representsParent = true}}));
    // The root matched too and has no parent, so it stands for itself. The nested match is
    // not an instance: its ancestor, the root, was matched by the same rule.
    EXPECT_THAT(pathsOf(index.instances(FileCategory::developerCache)), ElementsAre("/r"));

    ResultBuilder inner;
    // Now the root has no rule, so the match is listed as its parent "/r/project", with that
    // folder's name but the 800 bytes of ".venv" rather than the parent's 0.
    inner.folder(0, std::nullopt, "/r")
        .folder(1, 0, "/r/project", 0)
        .folder(2, 1, "/r/project/.venv", 800, "venv-marker");
    const CategoryIndex parentIndex(inner.result(),
        database({{.id = "venv-marker", .category = FileCategory::developerCache, .representsParent = true}}));
    const std::vector<CategoryInstance> instances = parentIndex.instances(FileCategory::developerCache);
    ASSERT_EQ(instances.size(), 1u);
    EXPECT_EQ(instances[0].path, "/r/project");
    EXPECT_EQ(instances[0].name, "project");
    EXPECT_EQ(instances[0].bytes, 800);
    EXPECT_TRUE(instances[0].isDirectory);
}

TEST(CategoryIndexTest, RuleThatRepresentsChildrenCountsTheContainersDirectChildren)
{
    const std::vector<RuleSpec> rules = {{.id = "sims",
        .category = FileCategory::developerTools,
        .prefixes = {"/r/Devices"},
        .representsChildren = true}};
    ResultBuilder builder;
    // The container is the rule's prefix "/r/Devices". A folder counts only when its parent's path
    // is the container; a folder with no parent counts unless its own path is the container. A and
    // B count even though their parent has the same rule.
    builder.folder(0, std::nullopt, "/r")
        .folder(1, 0, "/r/Devices", 900, "sims") // parent /r is not the container: no
        .folder(2, 1, "/r/Devices/A", 500, "sims") // parent is the container: yes
        .folder(3, 1, "/r/Devices/B", 400, "sims") // yes
        .folder(4, 2, "/r/Devices/A/data", 100, "sims") // parent is not the container: no
        .folder(5, std::nullopt, "/r/Devices", 900, "sims") // no known parent, is the container: no
        .folder(6, std::nullopt, "/x/Devices/C", 30, "sims"); // no known parent, not the container: yes

    const CategoryIndex index(builder.result(), database(rules));
    EXPECT_THAT(pathsOf(index.instances(FileCategory::developerTools)),
        ElementsAre("/r/Devices/A", "/r/Devices/B", "/x/Devices/C"));
}

TEST(CategoryIndexTest, NotableFilesInsideAClaimedFolderOfTheirCategoryAreNotInstances)
{
    ResultBuilder builder;
    // big.bin and deep.bin lie under "/r/node_modules/" and share its category, so they are
    // dropped. sibling.bin only shares the text before "/" and is kept, as is a file whose path
    // equals the folder's own. movie.mov has another category. huge.log lies inside "/r/logs",
    // which is claimed for logs, so it is dropped.
    builder.folder(0, std::nullopt, "/r")
        .folder(1, 0, "/r/node_modules", 5000, "npm")
        .folder(2, 0, "/r/logs", 50, "logs")
        .file("/r/node_modules/big.bin", 2000, FileCategory::buildArtifacts) // directly inside
        .file("/r/node_modules/a/b/deep.bin", 1500, FileCategory::buildArtifacts) // deep inside
        .file("/r/node_modules2/sibling.bin", 1200, FileCategory::buildArtifacts) // same beginning, no "/"
        .file("/r/node_modules", 1100, FileCategory::buildArtifacts) // the folder's own path
        .file("/r/node_modules/movie.mov", 3000, FileCategory::media) // other category
        .file("/r/logs/huge.log", 40, FileCategory::logs, "logs");

    const CategoryIndex index(builder.result(),
        database(
            {{.id = "npm", .category = FileCategory::buildArtifacts}, {.id = "logs", .category = FileCategory::logs}}));
    EXPECT_THAT(pathsOf(index.instances(FileCategory::buildArtifacts)),
        ElementsAre("/r/node_modules", "/r/node_modules2/sibling.bin", "/r/node_modules"));
    EXPECT_THAT(pathsOf(index.instances(FileCategory::media)), ElementsAre("/r/node_modules/movie.mov"));
    EXPECT_THAT(pathsOf(index.instances(FileCategory::logs)), ElementsAre("/r/logs"));

    const std::vector<CategoryInstance> media = index.instances(FileCategory::media);
    // A file instance takes its name, allocated bytes and safety from the record, has no rule, and
    // is not a folder.
    EXPECT_EQ(media[0],
        (CategoryInstance {"/r/node_modules/movie.mov", "movie.mov", 3000, FileCategory::media, SafetyClass::userData,
            std::nullopt, false}));
}

TEST(CategoryIndexTest, ClaimedRootFolderCoversEveryFileOfItsCategory)
{
    ResultBuilder builder;
    // With "/" claimed for logs, log files at any depth are covered, while the media file is still
    // listed.
    builder.folder(0, std::nullopt, "/", 100, "everything")
        .file("/a.log", 10, FileCategory::logs)
        .file("/var/log/b.log", 20, FileCategory::logs)
        .file("/c.mov", 30, FileCategory::media);

    const CategoryIndex index(builder.result(), database({{.id = "everything", .category = FileCategory::logs}}));
    EXPECT_THAT(pathsOf(index.instances(FileCategory::logs)), ElementsAre("/"));
    EXPECT_THAT(pathsOf(index.instances(FileCategory::media)), ElementsAre("/c.mov"));
}

TEST(CategoryIndexTest, ParentLinksThatFormALoopDoNotHangTheBuild)
{
    ResultBuilder builder;
    // Folder 1's parent is 2, 2's parent is 3 and 3's parent is 2 again, so the ancestor walk must
    // stop on a repeat; 1 still counts as an instance.
    builder.folder(1, 2, "/r/x", 10, "A").folder(2, 3, "/r/y", 0).folder(3, 2, "/r/z", 0);
    const CategoryIndex index(builder.result(), database({{.id = "A", .category = FileCategory::logs}}));
    EXPECT_THAT(pathsOf(index.instances(FileCategory::logs)), ElementsAre("/r/x"));
}

TEST(CategoryIndexTest, InstancesComeLargestFirstWithEqualSizesInTheOrderAdded)
{
    CategoryIndex index;
    const auto instance = [](std::string path, std::int64_t bytes) {
        return CategoryInstance {
            std::move(path), "n", bytes, FileCategory::media, SafetyClass::userData, std::nullopt, false};
    };
    index.add(instance("/small", 10));
    index.add(instance("/first-equal", 50));
    index.add(instance("/large", 90));
    index.add(instance("/second-equal", 50));

    // instances() returns the stored list sorted by bytes, largest first, with ties kept in the
    // order added (90, 50, 50, 10).
    EXPECT_THAT(pathsOf(index.instances(FileCategory::media)),
        ElementsAre("/large", "/first-equal", "/second-equal", "/small"));
    // Sorting works on a copy: the stored vector stays in the order add() was called.
    EXPECT_THAT(pathsOf(index.instancesByCategory.at(FileCategory::media)),
        ElementsAre("/small", "/first-equal", "/large", "/second-equal"))
        << "the stored order is not changed";
    EXPECT_EQ(index.total(FileCategory::media), 0) << "adding an instance never changes a total";
    // A category that never had an instance added has no key in the map.
    EXPECT_EQ(index.instancesByCategory.count(FileCategory::logs), 0u);
}

TEST(CategoryIndexTest, NonEmptyCategoriesByTotalWithTiesInDeclarationOrder)
{
    CategoryIndex index;
    // Only positive totals count, so zero and -5 are left out. The rest are sorted by total,
    // largest first, and the 200-byte tie follows the enum's order, which puts buildArtifacts
    // before media.
    index.totals[rawValue(FileCategory::other)] = 500;
    index.totals[rawValue(FileCategory::media)] = 200;
    index.totals[rawValue(FileCategory::buildArtifacts)] = 200;
    index.totals[rawValue(FileCategory::logs)] = 900;
    index.totals[rawValue(FileCategory::trash)] = -5;

    EXPECT_THAT(index.nonEmptyCategories(),
        ElementsAre(FileCategory::logs, FileCategory::other, FileCategory::buildArtifacts, FileCategory::media));
}

} // namespace
} // namespace bytemere
