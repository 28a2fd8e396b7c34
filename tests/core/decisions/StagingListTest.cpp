/*
 * Tests the staged-item list and its index. StagingFile merges, removes and prunes items by path,
 * and adding a single item behaves differently from adding a batch. StagingIndex tells a path that
 * is staged apart from one that is only covered by a staged ancestor. StagingFile compares paths
 * as written, so a "~" item and an absolute path under the home never nest inside each other.
 * Pruning and StagingIndex are given the home to expand "~". Small helpers build items with fixed
 * defaults and read back paths in stored order, so each case can compare order as well as content.
 */
#include "core/decisions/StagingFile.h"
#include "core/decisions/StagingIndex.h"

#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Home handed to pruning and StagingIndex to expand "~" items; pruning passes the expanded form to
// its callback, as the expected "/Users/me/gone" shows.
const std::string listHome = "/Users/me";

// Every item gets the same time, size, directory flag, no rule id and the disposable class, so
// cases differ only by path unless a test sets more.
StagedItem itemAt(std::string path, std::int64_t stagedAt = 100, std::int64_t bytes = 10)
{
    return StagedItem {std::move(path), stagedAt, bytes, true, std::nullopt, SafetyClass::disposable};
}

// Builds the list directly instead of through adding, so cases can start from unsorted or nested
// items that adding would have rearranged.
StagingFile fileOf(std::initializer_list<const char*> paths)
{
    StagingFile file;
    for (const char* path : paths) {
        file.items.push_back(itemAt(path));
    }
    return file;
}

std::vector<std::string> pathsOf(const StagingFile& file)
{
    std::vector<std::string> paths;
    for (const StagedItem& item : file.items) {
        paths.push_back(item.path);
    }
    return paths;
}

using Paths = std::vector<std::string>;

TEST(StagingFileTest, AddingNothingKeepsTheListAsItIs)
{
    const StagingFile file = fileOf({"/b", "/a", "/a/x"});
    // An empty batch returns an equal list even though this one is unsorted and holds "/a/x" under
    // "/a", so adding nothing does not tidy the list.
    EXPECT_EQ(file.adding(std::vector<StagedItem> {}), file);
}

TEST(StagingFileTest, AddingMergesSortsAndDropsNestedItems)
{
    struct Case {
        StagingFile before;
        std::vector<std::string> added;
        Paths expected;
    };
    // Sorting puts '/' before any other character, so "/a/z" precedes "/a-b" and "/a.b"; uppercase
    // comes before lowercase and "~" paths after absolute ones. A new item inside an existing one
    // is dropped, an existing item inside a new one is removed, and "/a b" is not inside "/a".
    const std::vector<Case> cases {
        {fileOf({"/a/b", "/a/c"}), {"/a"}, {"/a"}},
        {fileOf({"/a"}), {"/a/b"}, {"/a"}},
        {fileOf({}), {"/a b", "/a/b", "/a"}, {"/a", "/a b"}},
        {fileOf({"~/y", "/Volumes/Disk/x"}), {"/b"}, {"/Volumes/Disk/x", "/b", "~/y"}},
        {fileOf({}), {"~/Documents", "~"}, {"~"}},
        {fileOf({"/a.b", "/a-b"}), {"/a/z"}, {"/a/z", "/a-b", "/a.b"}},
        // An absolute path inside the home folder never lies inside a "~" item.
        {fileOf({"~"}), {"/Users/me/x"}, {"/Users/me/x", "~"}},
    };
    for (const Case& c : cases) {
        std::vector<StagedItem> added;
        for (const std::string& path : c.added) {
            added.push_back(itemAt(path));
        }
        EXPECT_EQ(pathsOf(c.before.adding(added)), c.expected);
    }
}

TEST(StagingFileTest, KeepsTheOldOuterItemAndTheNewValuesOfARestagedPath)
{
    StagingFile file = fileOf({"/a"});
    file.version = 4;
    // A nested item adds nothing: the outer item keeps its own stagedAt, and the version is
    // carried over unchanged.
    const StagingFile nested = file.adding(std::vector {itemAt("/a/b", 999)});
    EXPECT_EQ(nested.items, file.items);
    EXPECT_EQ(nested.version, 4);

    // Restaging the exact path replaces the stored item with every new value, the rule id
    // included, unlike the nested case above.
    StagedItem again = itemAt("/a", 555, 77);
    again.ruleID = "rule";
    const StagingFile restaged = file.adding(std::vector {again});
    ASSERT_EQ(restaged.items.size(), 1u);
    EXPECT_EQ(restaged.items[0], again);
}

TEST(StagingFileTest, LaterDuplicateInTheNewItemsWins)
{
    // Within one batch the last item for a path is kept: stagedAt 2 wins over 1.
    const StagingFile file = StagingFile::empty().adding(std::vector {itemAt("/a", 1), itemAt("/a", 2)});
    ASSERT_EQ(file.items.size(), 1u);
    EXPECT_EQ(file.items[0].stagedAt, 2);
}

TEST(StagingFileTest, AddingOneItemAppendsWithoutSorting)
{
    const StagingFile file = fileOf({"/z", "/a/b", "/a/c", "/q"});
    // A single item removes what it covers and goes at the end without a re-sort: "/a" drops
    // "/a/b" and "/a/c" and follows "/z" and "/q". An item inside "/z" leaves the list equal.
    EXPECT_EQ(pathsOf(file.adding(itemAt("/a"))), (Paths {"/z", "/q", "/a"}));
    EXPECT_EQ(file.adding(itemAt("/z/inner")), file);
    // covers holds for the path itself or anything below it, but not for "/qq", which only shares
    // the text "/q".
    EXPECT_TRUE(file.covers("/z/inner"));
    EXPECT_TRUE(file.covers("/q"));
    EXPECT_FALSE(file.covers("/qq"));
    EXPECT_EQ(file.storedItem("/q")->path, "/q");
}

TEST(StagingFileTest, RemovingTakesExactPathsOnly)
{
    const StagingFile file = fileOf({"/a", "/a/b", "/c"});
    // Removal matches exact paths only, so removing "/a" leaves "/a/b" behind; the batch form
    // takes a set with transparent comparison.
    EXPECT_EQ(pathsOf(file.removing(std::set<std::string, std::less<>> {"/a", "/c"})), (Paths {"/a/b"}));
    EXPECT_EQ(pathsOf(file.removing("/a")), (Paths {"/a/b", "/c"}));
}

TEST(StagingFileTest, PruningAsksOnlyAboutItemsAtOrUnderTheRoot)
{
    const StagingFile file = fileOf({"~", "~/gone", "/elsewhere", "~other/x"});
    std::vector<std::string> asked;
    // The first argument is the root and the second the home; each item at or under the root is
    // passed expanded, and it is kept when the callback returns true.
    const StagingFile pruned = file.pruning(listHome, listHome, [&](const std::string& path) {
        asked.push_back(path);
        return path != "/Users/me/gone";
    });
    // "/elsewhere" and "~other/x" are never asked about, because "~other" is not "~" followed by a
    // slash; only "~/gone" is dropped.
    EXPECT_EQ(asked, (Paths {"/Users/me", "/Users/me/gone"}));
    EXPECT_EQ(pathsOf(pruned), (Paths {"~", "/elsewhere", "~other/x"}));

    // With "~other" as the root, the matching item reaches the callback as written, not expanded.
    asked.clear();
    (void)file.pruning("~other", listHome, [&](const std::string& path) {
        asked.push_back(path);
        return true;
    });
    EXPECT_EQ(asked, (Paths {"~other/x"}));
}

TEST(StagingIndexTest, TellsStagedCoveredAndNot)
{
    // The index expands "~" with the given home, so absolute paths under "/Users/me" match the "~"
    // item, while "~other/x" matches only itself.
    const StagingIndex index({itemAt("~/Library/Caches"), itemAt("~other/x")}, listHome);
    struct Case {
        const char* path;
        StagedState state;
    };
    for (const Case& c : {
             Case {"/Users/me/Library/Caches", StagedState::staged},
             Case {"/Users/me/Library/Caches/x/y", StagedState::coveredByAncestor},
             Case {"/Users/me/Library/CachesOld", StagedState::notStaged},
             Case {"/Users/me/Library", StagedState::notStaged},
             Case {"~other/x", StagedState::staged},
         }) {
        EXPECT_EQ(index.state(c.path), c.state) << c.path;
    }
    // item finds only an exact staged path, while coveringItem returns the staged ancestor; a
    // default-built index reports every path as not staged.
    EXPECT_EQ(index.item("/Users/me/Library/Caches/x"), nullptr);
    EXPECT_EQ(index.coveringItem("/Users/me/Library/Caches/x")->path, "~/Library/Caches");
    EXPECT_EQ(StagingIndex().state("/"), StagedState::notStaged);
}

TEST(StagedItemTest, EqualityAndHashCoverEveryField)
{
    const StagedItem base = itemAt("/a");
    // Each variant changes exactly one field of base, so each must compare unequal and be missing
    // from a set holding base; an empty rule id differs from no rule id.
    std::vector<StagedItem> variants(6, base);
    variants[0].path = "/b";
    variants[1].stagedAt = 9;
    variants[2].bytesAtStaging = 9;
    variants[3].isDirectory = false;
    variants[4].ruleID = "";
    variants[5].safety = SafetyClass::userData;
    std::unordered_set<StagedItem> set {base};
    for (const StagedItem& variant : variants) {
        EXPECT_NE(variant, base);
        EXPECT_FALSE(set.contains(variant));
    }
}

} // namespace
} // namespace bytemere
