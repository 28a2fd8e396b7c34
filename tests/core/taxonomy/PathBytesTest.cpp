#include "core/taxonomy/PathBytes.h"

#include <set>
#include <string>
#include <unordered_set>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

static_assert(PathBytes::hash("") == 0xcbf29ce484222325ULL);

TEST(PathBytesTest, HashesMatchKnownValues)
{
    EXPECT_EQ(PathBytes::hash(""), 0xcbf29ce484222325ULL);
    EXPECT_EQ(PathBytes::hash("/"), 0xb04a984c860189feULL);
    EXPECT_EQ(PathBytes::hash("abc"), 0x39544b190541574bULL);
}

TEST(PathBytesTest, HashesBytesNotCharacters)
{
    // "é" precomposed and as "e" + combining acute accent.
    EXPECT_NE(PathBytes::hash("/Users/caf\xC3\xA9"), PathBytes::hash("/Users/cafe\xCC\x81"));
    // Bytes that are not UTF-8 hash as they are.
    EXPECT_NE(PathBytes::hash("/a/\xFF"), PathBytes::hash("/a/\xFE"));
}

struct Lists {
    std::unordered_set<std::uint64_t> hashes;
    std::unordered_set<std::string> paths;

    explicit Lists(std::initializer_list<const char*> members)
    {
        for (const char* member : members) {
            paths.insert(member);
            hashes.insert(PathBytes::hash(member));
        }
    }
};

TEST(PathBytesTest, FindsProperAncestorsOnly)
{
    const Lists lists {"/a", "/a/b"};
    struct Case {
        const char* path;
        bool expected;
    };
    for (const Case& c : {
             Case {"/a/b/c", true},
             Case {"/a/x", true},
             Case {"/a", false}, // a path is not its own ancestor
             Case {"/ab/c", false}, // a prefix that does not end before "/" is not an ancestor
             Case {"/a/b/", true},
             Case {"/b/a/b", false},
             Case {"", false},
         }) {
        EXPECT_EQ(PathBytes::hasAncestor(c.path, lists.hashes, lists.paths), c.expected) << c.path;
    }
}

TEST(PathBytesTest, RootIsNeverAnAncestor)
{
    const Lists lists {"/"};
    EXPECT_FALSE(PathBytes::hasAncestor("/a/b", lists.hashes, lists.paths));
}

TEST(PathBytesTest, EmptySetsAnswerFalse)
{
    const Lists none {};
    EXPECT_FALSE(PathBytes::hasAncestor("/a/b", none.hashes, none.paths));
    const std::unordered_set<std::string> paths {"/a"};
    EXPECT_FALSE(PathBytes::hasAncestor("/a/b", none.hashes, paths));
}

TEST(PathBytesTest, HashCollisionWithoutPathIsPassedOver)
{
    // Pretend "/x" collides with a stored hash while only "/x/y" is a stored path.
    std::unordered_set<std::uint64_t> hashes {PathBytes::hash("/x"), PathBytes::hash("/x/y")};
    const std::unordered_set<std::string> paths {"/x/y"};
    EXPECT_TRUE(PathBytes::hasAncestor("/x/y/z", hashes, paths));
    EXPECT_FALSE(PathBytes::hasAncestor("/x/z", hashes, paths));
}

TEST(PathBytesTest, AcceptsTransparentSets)
{
    const std::set<std::string, std::less<>> paths {"/a"};
    const std::set<std::uint64_t> hashes {PathBytes::hash("/a")};
    EXPECT_TRUE(PathBytes::hasAncestor("/a/b", hashes, paths));
    EXPECT_FALSE(PathBytes::hasAncestor("/ab", hashes, paths));
}

} // namespace
} // namespace bytemere
