/*
 * Tests for how reviewed-path marks are stored and looked up. Paths under the home are stored in
 * "~" form and expanded back. ReviewMarksFile is a list whose upserting, removing and pruning
 * return new copies that keep its version, and ReviewIndex finds marks by expanded absolute path,
 * either exactly or by the nearest covering ancestor. markAt builds marks that differ only in path
 * and size, and pathsOf reduces a file to its paths in order, so tests compare order as well as
 * content.
 */
#include "core/decisions/HomePath.h"
#include "core/decisions/ReviewIndex.h"
#include "core/decisions/ReviewMarksFile.h"

#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// The home every test abbreviates against; "/Users/meg" below shares its leading characters
// without being inside it.
const std::string home = "/Users/me";

// Both timestamps are fixed and the note is absent, so two marks differ only by path and
// bytesAtReview.
ReviewMark markAt(std::string path, std::int64_t bytes = 100)
{
    return ReviewMark {std::move(path), 1700000000, bytes, 1690000000, std::nullopt};
}

std::vector<std::string> pathsOf(const ReviewMarksFile& file)
{
    std::vector<std::string> paths;
    for (const ReviewMark& mark : file.marks) {
        paths.push_back(mark.path);
    }
    return paths;
}

TEST(HomePathTest, AbbreviatesAndExpands)
{
    struct Case {
        std::string absolute;
        std::string stored;
    };
    // Each case is checked both ways: abbreviating the absolute path gives the stored form, and
    // expanding that gives the absolute path back. "/Users/meg/x" shows that a textual prefix is
    // not enough; only whole components under the home become "~".
    for (const Case& c : {Case {"/Users/me", "~"}, Case {"/Users/me/x", "~/x"}, Case {"/Users/meg/x", "/Users/meg/x"},
             Case {"/Volumes/x", "/Volumes/x"}, Case {"/Users/me/", "~/"}, Case {"/", "/"}}) {
        EXPECT_EQ(abbreviateHome(c.absolute, home), c.stored) << c.absolute;
        EXPECT_EQ(expandHome(c.stored, home), c.absolute) << c.stored;
    }
    // Only "~" or "~/..." expands; "~x" and "~other/x" stay as written, with no lookup of another
    // user's home.
    for (const char* unchanged : {"~x", "~other/x", "/Volumes/x", ""}) {
        EXPECT_EQ(expandHome(unchanged, home), unchanged);
    }
}

TEST(HomePathTest, RecognisesNormalAbsolutePaths)
{
    // Names that merely start with dots, hold spaces or hold a 0xFF byte are normal; only exact
    // "." and ".." components are refused.
    for (const char* good : {"/", "/a", "/a/b c", "/a/.hidden", "/a/..b", "/a/b\xFF", "/-rf"}) {
        EXPECT_TRUE(isNormalAbsolutePath(good)) << good;
    }
    for (std::string bad : {"", "a", "~/a", "//a", "/a/", "/a//b", "/a/./b", "/a/..", "/..", "/.", "/a/b/"}) {
        EXPECT_FALSE(isNormalAbsolutePath(bad)) << bad;
    }
    // The explicit length keeps the embedded NUL, which a C string literal alone would end at.
    EXPECT_FALSE(isNormalAbsolutePath(std::string("/a\0b", 4)));
}

TEST(HomePathTest, TellsInsideFromBeside)
{
    EXPECT_TRUE(isAtOrInside("/a", "/a"));
    EXPECT_TRUE(isAtOrInside("/a/b", "/a"));
    // "/ab" shares the leading characters "/a" but is beside it, while "/" holds every path.
    EXPECT_FALSE(isAtOrInside("/ab", "/a"));
    EXPECT_FALSE(isAtOrInside("/", "/a"));
    EXPECT_TRUE(isAtOrInside("/anything", "/"));
}

TEST(ReviewMarksFileTest, UpsertingReplacesAndMovesToTheEnd)
{
    const ReviewMarksFile file {7, {markAt("~/a"), markAt("~/a/b"), markAt("~"), markAt("/x")}};
    const ReviewMarksFile updated = file.upserting(markAt("~/a", 999));
    // The replaced mark leaves its old place and the new one is appended, so later upserts sit
    // later in the list.
    EXPECT_EQ(pathsOf(updated), (std::vector<std::string> {"~/a/b", "~", "/x", "~/a"}));
    EXPECT_EQ(updated.marks.back().bytesAtReview, 999);
    EXPECT_EQ(updated.version, 7);
    // upserting leaves the file it is called on unchanged.
    EXPECT_EQ(pathsOf(file).size(), 4u); // the original is unchanged
}

TEST(ReviewMarksFileTest, UpsertingABatchIsUpsertingEachInTurn)
{
    const ReviewMarksFile file {7, {markAt("~/a"), markAt("~/a/b"), markAt("~"), markAt("/x")}};
    const std::vector<std::vector<ReviewMark>> batches {
        {},
        {markAt("~/new")},
        {markAt("~/a", 1), markAt("/x", 2)},
        // A path twice: the later mark, at the later place.
        {markAt("~/n", 1), markAt("~/a", 2), markAt("~/n", 3)},
        {markAt("~/a/b", 1), markAt("~/a/b", 2), markAt("~/a/b", 3)},
    };
    for (const std::vector<ReviewMark>& batch : batches) {
        ReviewMarksFile oneByOne = file;
        for (const ReviewMark& mark : batch) {
            oneByOne = oneByOne.upserting(mark);
        }
        // The batch form must equal repeated single upserts, duplicates within one batch included.
        EXPECT_EQ(file.upserting(batch), oneByOne) << batch.size() << " marks";
    }
}

TEST(ReviewMarksFileTest, RemovingTakesExactPathsOnly)
{
    const ReviewMarksFile file {1, {markAt("~/a"), markAt("~/a/b"), markAt("~/c"), markAt("~/a")}};
    // "~/a" appears twice, and removing drops every copy of that exact path but not "~/a/b" below
    // it.
    EXPECT_EQ(pathsOf(file.removing("~/a")), (std::vector<std::string> {"~/a/b", "~/c"}));
    EXPECT_EQ(pathsOf(file.removingPaths({"~/a", "~/c"})), (std::vector<std::string> {"~/a/b"}));
    // storedMark matches the stored "~" form and gives null when no mark has that path.
    EXPECT_EQ(file.storedMark("~/c")->path, "~/c");
    EXPECT_EQ(file.storedMark("~/zz"), nullptr);
}

TEST(ReviewMarksFileTest, PruningAsksOnlyAboutMarksAtOrUnderTheRoot)
{
    const ReviewMarksFile file {3, {markAt("~/p"), markAt("~/p/gone"), markAt("~/pp"), markAt("/other"), markAt("~")}};
    std::vector<std::string> asked;
    // Each stored path is expanded with the home, and the callback is asked only about those at or
    // inside the root. "~/pp" lies beside the root and "~" lies above it, so neither is asked and
    // both stay. Answering false drops "~/p/gone".
    const ReviewMarksFile pruned = file.pruning("/Users/me/p", home, [&](const std::string& path) {
        asked.push_back(path);
        return path != "/Users/me/p/gone";
    });
    EXPECT_EQ(asked, (std::vector<std::string> {"/Users/me/p", "/Users/me/p/gone"}));
    EXPECT_EQ(pathsOf(pruned), (std::vector<std::string> {"~/p", "~/pp", "/other", "~"}));
    EXPECT_EQ(pruned.version, 3);

    // A scan of "/" holds every mark.
    asked.clear();
    (void)file.pruning("/", home, [&](const std::string& path) {
        asked.push_back(path);
        return true;
    });
    EXPECT_EQ(asked.size(), file.marks.size());
}

TEST(ReviewIndexTest, LooksUpExpandedPaths)
{
    // Keys are expanded paths, so "~/Projects" is found as "/Users/me/Projects".
    const ReviewIndex index({markAt("~/Projects", 1), markAt("/Volumes/x", 2)}, home);
    EXPECT_EQ(index.mark("/Users/me/Projects")->bytesAtReview, 1);
    // mark matches exactly, while coveringMark below also accepts an ancestor.
    EXPECT_EQ(index.mark("/Users/me/Projects/a"), nullptr);
    EXPECT_EQ(index.coveringMark("/Users/me/Projects/a/b")->bytesAtReview, 1);
    EXPECT_EQ(index.coveringMark("/Users/me/ProjectsOld"), nullptr);
    EXPECT_EQ(index.coveringMark("/Volumes/x/y")->bytesAtReview, 2);
    EXPECT_FALSE(index.isEmpty());
    EXPECT_TRUE(ReviewIndex({}, home).isEmpty());
    EXPECT_EQ(ReviewIndex().coveringMark("/"), nullptr);
}

TEST(ReviewIndexTest, LaterMarkForTheSamePathWins)
{
    // Both entries expand to the same key, and the one given later replaces the earlier.
    const ReviewIndex index({markAt("~/a", 1), markAt("/Users/me/a", 2)}, home);
    EXPECT_EQ(index.mark("/Users/me/a")->bytesAtReview, 2);
}

TEST(ReviewMarkTest, SizeChangeNeedsMoreThanTheFloorOrATenth)
{
    constexpr std::int64_t mib = 1024 * 1024;
    struct Case {
        std::int64_t reviewed;
        std::int64_t current;
        bool changed;
    };
    for (const Case& c : {
             // A change counts only when it exceeds the larger of 10 MiB (10485760 bytes) and a
             // tenth of the reviewed size. For 50 MiB the floor governs, so ±10 MiB is unchanged.
             // For 1 GiB the tenth, 107374182, governs. The extreme pairs would overflow a plain
             // subtraction yet must still report a change.
             Case {50 * mib, 60 * mib, false},
             Case {50 * mib, 60 * mib + 1, true},
             Case {50 * mib, 40 * mib, false},
             Case {50 * mib, 40 * mib - 1, true},
             Case {0, 10485760, false},
             Case {0, 10485761, true},
             Case {1024 * mib, 1024 * mib + 107374182, false}, // a tenth of 1 GiB, cut toward zero
             Case {1024 * mib, 1024 * mib + 107374183, true},
             Case {1024 * mib, 1024 * mib - 107374183, true},
             Case {INT64_MAX, INT64_MIN, true},
             Case {INT64_MIN, INT64_MAX, true},
         }) {
        EXPECT_EQ(ReviewMark::sizeChangedSignificantly(markAt("~/x", c.reviewed), c.current), c.changed)
            << c.reviewed << " -> " << c.current;
    }
}

TEST(ReviewMarkTest, EqualityAndHashCoverEveryField)
{
    const ReviewMark base {"~/a", 1, 2, 3, std::nullopt};
    std::vector<ReviewMark> variants(5, base);
    variants[0].path = "~/b";
    variants[1].reviewedAt = 9;
    variants[2].bytesAtReview = 9;
    variants[3].newestMtimeAtReview = 9;
    // An empty note is present, so it must differ from the absent note in base.
    variants[4].note = "";
    // ReviewMark needs a std::hash for this set to compile, and no variant may be found in it.
    std::unordered_set<ReviewMark> set {base};
    for (const ReviewMark& variant : variants) {
        EXPECT_NE(variant, base);
        EXPECT_FALSE(set.contains(variant));
    }
    EXPECT_TRUE(set.contains(ReviewMark(base)));
}

} // namespace
} // namespace bytemere
