/*
 * Tests summarizeSelection, which totals the selected items' bytes and picks the largest item. It
 * splits the items by review marks and by staging, and lists them largest first up to a limit with
 * a count of the rest. It also tests newlyChosenPath, which picks the path a selection change
 * newly brings in. Marks and staged items are given as "~/" paths, with "/h" passed as the home
 * they stand under.
 */
#include "app/model/common/SelectionSummary.h"

#include <gtest/gtest.h>

namespace bytemere {
namespace {

CategoryInstance instance(const std::string& path, std::int64_t bytes)
{
    CategoryInstance result;
    result.path = path;
    // The name is everything after the last slash; with no slash, rfind gives npos and npos + 1
    // wraps to 0, so the whole path becomes the name.
    result.name = path.substr(path.rfind('/') + 1);
    result.bytes = bytes;
    return result;
}

std::vector<std::string> paths(const std::vector<CategoryInstance>& instances)
{
    std::vector<std::string> result;
    for (const CategoryInstance& item : instances) {
        result.push_back(item.path);
    }
    return result;
}

TEST(SelectionSummaryTest, CountsReviewedAndUnstagedItemsByTheirOwnMarks)
{
    ReviewMark folderMark;
    folderMark.path = "~/r";
    ReviewMark ownMark;
    ownMark.path = "~/c";
    const ReviewIndex reviews({folderMark, ownMark}, "/h");
    StagedItem stagedFolder;
    stagedFolder.path = "~/s";
    StagedItem stagedItem;
    stagedItem.path = "~/a";
    const StagingIndex staging({stagedFolder, stagedItem}, "/h");

    const std::vector<CategoryInstance> items {
        instance("/h/a", 5), instance("/h/r/b", 9), instance("/h/c", 9), instance("/h/s/d", 1), instance("/h/e", 2)};
    const SelectionSummary summary = summarizeSelection(items, reviews, staging, 8);
    // 5 + 9 + 9 + 1 + 2 = 26.
    EXPECT_EQ(summary.totalBytes, 26);
    // Equal sizes: the first selected is the largest and is listed first.
    ASSERT_TRUE(summary.largest);
    EXPECT_EQ(summary.largest->path, "/h/r/b");
    // Inside a reviewed folder without a mark of its own still counts as unreviewed.
    EXPECT_EQ(paths(summary.unreviewed), (std::vector<std::string> {"/h/a", "/h/r/b", "/h/s/d", "/h/e"}));
    EXPECT_EQ(summary.reviewedCount, 1);
    // Staging does reach into folders: "/h/s/d" under the staged folder "~/s" is left out of
    // unstaged, along with "/h/a", which is staged by its own path.
    EXPECT_EQ(paths(summary.unstaged), (std::vector<std::string> {"/h/r/b", "/h/c", "/h/e"}));
    // Listed by size, descending, with equal sizes kept in selection order: 9, 9, 5, 2, 1.
    EXPECT_EQ(paths(summary.listed), (std::vector<std::string> {"/h/r/b", "/h/c", "/h/a", "/h/e", "/h/s/d"}));
    EXPECT_EQ(summary.moreCount, 0);
}

TEST(SelectionSummaryTest, ListsUpToTheLimit)
{
    std::vector<CategoryInstance> items;
    for (int i = 0; i < 8; ++i) {
        items.push_back(instance("/x/" + std::to_string(i), 10 - i));
    }
    // Eight items with a limit of eight leave nothing over; a ninth makes moreCount 1, while
    // listed stays at eight.
    EXPECT_EQ(summarizeSelection(items, {}, {}, 8).moreCount, 0);
    items.push_back(instance("/x/last", 1));
    const SelectionSummary summary = summarizeSelection(items, {}, {}, 8);
    EXPECT_EQ(summary.moreCount, 1);
    EXPECT_EQ(summary.listed.size(), 8u);
    // An empty selection has no largest item.
    EXPECT_FALSE(summarizeSelection({}, {}, {}, 8).largest);
}

TEST(SelectionSummaryTest, TheNewlyChosenPathIsTheFirstAddedElseTheOnlyOne)
{
    using Paths = std::set<std::string, std::less<>>;
    struct Case {
        Paths old;
        Paths selection;
        std::optional<std::string> chosen;
    };
    // When paths were added, the first added one in set order wins. When nothing was added, a
    // selection left with exactly one path names it, and any other shrink or emptying gives
    // nothing.
    const std::vector<Case> cases {
        {{}, {"/b"}, "/b"},
        {{"/b"}, {"/a", "/b", "/c"}, "/a"}, // the first added, in path order
        {{"/a", "/b", "/c"}, {"/b"}, "/b"}, // shrunk to one
        {{"/a", "/b", "/c"}, {"/a", "/b"}, std::nullopt},
        {{"/a"}, {}, std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(newlyChosenPath(test.old, test.selection), test.chosen);
    }
}

} // namespace
} // namespace bytemere
