#include "app/model/session/DirNode.h"

#include <gtest/gtest.h>

namespace bytemere {
namespace {

TEST(DirNodeTest, StartsFromItsRecordWithEmptyTotals)
{
    const DirNode node(DirRecord {7, 3, "cache", "/home/u/cache", NodeFlags::package});
    EXPECT_EQ(node.id(), 7u);
    EXPECT_EQ(node.parentID(), std::optional<std::uint32_t>(3));
    EXPECT_EQ(node.name(), "cache");
    EXPECT_EQ(node.path(), "/home/u/cache");
    EXPECT_EQ(node.flags(), NodeFlags::package);
    EXPECT_EQ(node.totalBytes(), 0);
    EXPECT_EQ(node.totalCount(), 0);
    EXPECT_EQ(node.bytesByCategory(), (std::array<std::int64_t, fileCategoryCount> {}));
    EXPECT_EQ(node.bytesByStratum(), (std::array<std::int64_t, stratumCount> {}));
    EXPECT_FALSE(node.ruleID());
    EXPECT_EQ(node.parent(), nullptr);
    EXPECT_TRUE(node.children().empty());

    const DirNode root(DirRecord {0, std::nullopt, "u", "/home/u", {}});
    EXPECT_FALSE(root.parentID());
}

// The name is kept as the tail of the path: it must be the record's name where the path ends with
// it, and never a piece of a longer component.
TEST(DirNodeTest, NameIsTheTailOfThePath)
{
    struct Case {
        const char* name;
        const char* path;
        const char* expected;
    };
    for (const Case& c : {
             Case {"cache", "/home/u/cache", "cache"},
             Case {"/", "/", "/"},
             Case {"data", "/data", "data"},
             Case {"ta", "/home/u/data", "data"}, // a suffix of the component, not the component
             Case {"other", "/home/u/cache", "cache"},
             Case {"caf\xC3\xA9", "/home/caf\xC3\xA9", "caf\xC3\xA9"},
         }) {
        const DirNode node(DirRecord {1, 0, c.name, c.path, {}});
        EXPECT_EQ(node.name(), c.expected) << c.path;
        EXPECT_EQ(node.path(), c.path);
    }
}

TEST(DirNodeTest, RemoveChildOfAnUnlinkedNodeChangesNothing)
{
    DirNode parent(DirRecord {0, std::nullopt, "u", "/home/u", {}});
    DirNode stranger(DirRecord {1, 0, "x", "/home/u/x", {}});
    parent.removeChild(&stranger);
    EXPECT_TRUE(parent.children().empty());
}

// The per-category totals are the bulk of a node; the rest stays small.
TEST(DirNodeTest, StaysCompact)
{
    EXPECT_LE(sizeof(DirNode), 184u) << sizeof(DirNode);
}

} // namespace
} // namespace bytemere
