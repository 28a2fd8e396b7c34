#include "app/model/session/DirNode.h"
#include "app/model/session/NodePathIndex.h"

#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

std::unique_ptr<DirNode> folder(std::uint32_t id, const std::string& path)
{
    return std::make_unique<DirNode>(DirRecord {id, 0, "", path, {}});
}

TEST(NodePathIndexTest, KeepsTheFirstNodeOfAPathAndErasesOnlyTheNodeItself)
{
    NodePathIndex index;
    EXPECT_EQ(index.find("/a"), nullptr);
    const auto first = folder(1, "/a");
    const auto twin = folder(2, "/a");
    index.insert(first.get());
    index.insert(twin.get());
    EXPECT_EQ(index.size(), 1u);
    EXPECT_EQ(index.find("/a"), first.get());
    EXPECT_FALSE(index.contains(twin.get()));
    index.erase(twin.get());
    EXPECT_EQ(index.find("/a"), first.get());
    index.erase(first.get());
    EXPECT_EQ(index.find("/a"), nullptr);
    EXPECT_EQ(index.size(), 0u);
}

// Growing and removing at random against a plain map: every probe run stays whole after the holes
// that removals leave.
TEST(NodePathIndexTest, AgreesWithAMapThroughGrowthAndRemovals)
{
    std::vector<std::unique_ptr<DirNode>> nodes;
    for (std::uint32_t id = 0; id < 5000; ++id) {
        nodes.push_back(folder(id, "/home/u/f" + std::to_string(id)));
    }
    NodePathIndex index;
    std::unordered_map<std::string, DirNode*> expected;
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        DirNode* node = nodes[random() % nodes.size()].get();
        if (random() % 3 == 0) {
            index.erase(node);
            expected.erase(node->path());
        } else {
            index.insert(node);
            expected.try_emplace(node->path(), node);
        }
    }
    ASSERT_EQ(index.size(), expected.size());
    for (const auto& node : nodes) {
        const auto found = expected.find(node->path());
        EXPECT_EQ(index.find(node->path()), found == expected.end() ? nullptr : found->second) << node->path();
        EXPECT_EQ(index.contains(node.get()), found != expected.end());
    }
    index.clear();
    EXPECT_EQ(index.find(nodes.front()->path()), nullptr);
}

} // namespace
} // namespace bytemere
