#include "core/taxonomy/PathPattern.h"

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using PathPattern::Component;
using PathPattern::Components;

const Component wildcard = std::nullopt;

TEST(PathPatternTest, CompileSplitsAtSlashesAndDropsEmptyPieces)
{
    const Components expected {Component("Users"), wildcard, Component("Library")};
    EXPECT_EQ(PathPattern::compile("/Users/*/Library"), expected);
    EXPECT_EQ(PathPattern::compile("Users/*/Library/"), expected);
    EXPECT_EQ(PathPattern::compile("//Users//*///Library"), expected);
    EXPECT_TRUE(PathPattern::compile("").empty());
    EXPECT_TRUE(PathPattern::compile("///").empty());
}

TEST(PathPatternTest, OnlyALoneStarIsTheWildcard)
{
    const Components expected {Component("*.app"), Component("a*"), Component("**"), wildcard};
    EXPECT_EQ(PathPattern::compile("/*.app/a*/**/*"), expected);
    EXPECT_FALSE(PathPattern::matches("/x.app", PathPattern::compile("/*.app"), true));
    EXPECT_TRUE(PathPattern::matches("/*.app", PathPattern::compile("/*.app"), false));
}

TEST(PathPatternTest, MatchesTable)
{
    struct Case {
        const char* pattern;
        const char* path;
        bool exact; // deeper paths not allowed
        bool deeper; // deeper paths allowed
    };
    const Case cases[] = {
        {"/Users/*/Library", "/Users/ann/Library", true, true},
        {"/Users/*/Library", "/Users/ann/Library/Caches", false, true},
        {"/Users/*/Library", "/Users/ann/Library/Caches/x/y", false, true},
        {"/Users/*/Library", "/Users/ann", false, false}, {"/Users/*/Library", "/Users", false, false},
        {"/Users/*/Library", "/Users//Library", false, false},
        {"/Users/*/Library", "/Users/ann/Library/", false, false},
        {"/Users/*/Library", "/Users/ann/Library//x", false, true},
        {"/Users/*/Library", "Users/ann/Library", false, false},
        {"/Users/*/Library", "/Users/ann/Librar", false, false},
        {"/Users/*/Library", "/Users/ann/Library2", false, false}, {"/*", "/x", true, true},
        {"/*", "/x/y", false, true}, {"/*", "/x/y/z/w", false, true}, {"/*", "/x/", false, false},
        {"/*", "/", false, false}, {"/*", "", false, false}, {"/*", "//x", false, false},
        {"/Library", "/library", false, false}, {"", "/a", false, false}, {"", "/", false, false},
        {"/a/*/c", "/a/b/c", true, true}, {"/a/*/c", "/a/b/d", false, false}, {"/a/*/c", "/a/b/c/d", false, true},
        {"/caf\xC3\xA9", "/cafe\xCC\x81", false, false}, // byte-exact, no canonical folding
    };
    for (const Case& c : cases) {
        const Components components = PathPattern::compile(c.pattern);
        EXPECT_EQ(PathPattern::matches(c.path, components, false), c.exact) << c.pattern << " vs " << c.path;
        EXPECT_EQ(PathPattern::matches(c.path, components, true), c.deeper)
            << c.pattern << " vs " << c.path << " (deeper)";
    }
}

TEST(PathPatternTest, JoinTable)
{
    struct Case {
        const char* directory;
        const char* relative;
        const char* expected;
    };
    const Case cases[] = {
        {"/a/b", "../c", "/a/c"},
        {"/a", "../../x", "/x"},
        {"/a", "./b", "/a/b"},
        {"/a", "b/./c", "/a/b/./c"},
        {"/a/", "b", "/a//b"},
        {"/a", "x..y", "/a/x..y"},
        {"/a", "..", "/"},
        {"/", "..", "/"},
        {"/a/b", "./", "/a/b"},
        {"/a//b", "./c//d", "/a/b/c/d"},
        {"/a", "b/../../..", "/"},
        {"/a", "", "/a/"},
        {"/a", "Contents/Info.plist", "/a/Contents/Info.plist"},
        {"a/b", "../c", "/a/c"},
        {"/a/./b/..", "../c", "/c"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathPattern::join(c.directory, c.relative), c.expected) << c.directory << " + " << c.relative;
    }
}

} // namespace
} // namespace bytemere
