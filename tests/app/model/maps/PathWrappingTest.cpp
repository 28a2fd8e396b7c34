/*
 * Tests `wrapPath`, which breaks a path into display lines after its slashes. Each case gives a
 * path, a maximum line length, a maximum line count and the home folder /Users/me, and expects a
 * list of lines. A second test checks that lengths count user-perceived characters rather than
 * bytes.
 */
#include "app/model/maps/PathWrapping.h"

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using Lines = std::vector<std::string>;

struct WrapCase {
    const char* name;
    std::string path;
    int maxLength;
    int maxLines;
    Lines expected;
};

class WrapPathTest : public ::testing::TestWithParam<WrapCase> { };

TEST_P(WrapPathTest, Wraps)
{
    const WrapCase& c = GetParam();
    EXPECT_EQ(wrapPath(c.path, c.maxLength, c.maxLines, "/Users/me"), c.expected);
}

// The home folder becomes "~" only up to a component boundary, so /Users/meow stays as it is. A
// 16-character piece over the limit of 10 keeps 5 characters, an ellipsis, 3 characters and its
// slash. With too many lines, the first line, an ellipsis and the last lines remain, and a limit
// below two counts as two.
INSTANTIATE_TEST_SUITE_P(Cases, WrapPathTest,
    ::testing::Values(WrapCase {"homeInside", "/Users/me/Documents", 52, 6, {"~/Documents"}},
        WrapCase {"homeItself", "/Users/me", 52, 6, {"~"}},
        WrapCase {"homeSibling", "/Users/meow/x", 52, 6, {"/Users/meow/x"}},
        WrapCase {"shortenedPiece", "/a/bb/ccccccccccccccc/d", 10, 6, {"/a/bb/", "ccccc…ccc/", "d"}},
        WrapCase {"twoLinesKeepFirstAndEllipsis", "/a/bb/ccccccccccccccc/d", 10, 2, {"/a/bb/", "…"}},
        WrapCase {"belowTwoLinesClamped", "/a/bb/ccccccccccccccc/d", 10, 0, {"/a/bb/", "…"}},
        WrapCase {"fits", "/a/b/c", 52, 6, {"/a/b/c"}}, WrapCase {"trailingSlashKept", "/a/b/", 52, 6, {"/a/b/"}},
        WrapCase {"empty", "", 52, 6, {}},
        WrapCase {"exactPieceStandsAlone", "/abcdefghi/x", 10, 6, {"/", "abcdefghi/", "x"}},
        WrapCase {"smallMaxLengthNeverShortens", "/abcdef/g", 3, 6, {"/", "abcdef/", "g"}},
        WrapCase {"manyLinesKeepLast", "/aaaa/bbbb/cccc/dddd/eeee", 5, 4, {"/", "…", "dddd/", "eeee"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WrapPath, CountsUserPerceivedCharacters)
{
    // "é" written with a combining accent is one character, so the piece fits exactly.
    const std::string accented = "e\xCC\x81";
    std::string piece;
    for (int i = 0; i < 9; ++i) {
        piece += accented;
    }
    EXPECT_EQ(wrapPath("/" + piece + "/x", 10, 6, "/home/me"), (Lines {"/", piece + "/", "x"}));

    // Shortening never cuts a character in two.
    std::string longPiece;
    for (int i = 0; i < 20; ++i) {
        longPiece += accented;
    }
    // Twenty accented characters exceed 10, so the piece keeps 5, an ellipsis and 4, making 10
    // characters. This last piece has no slash.
    const Lines lines = wrapPath("/" + longPiece, 10, 6, "/home/me");
    ASSERT_EQ(lines.size(), 2U);
    std::string expected;
    for (int i = 0; i < 5; ++i) {
        expected += accented;
    }
    expected += "…";
    for (int i = 0; i < 4; ++i) {
        expected += accented;
    }
    EXPECT_EQ(lines[1], expected);
}

} // namespace
} // namespace bytemere
