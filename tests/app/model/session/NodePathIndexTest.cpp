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

// Growing moves the pairs into the larger table a few at a time: every node is found at each step,
// whether it is still in the old table or moved already.
TEST(NodePathIndexTest, FindsEveryNodeAtEachStepOfGrowing)
{
    std::vector<std::unique_ptr<DirNode>> nodes;
    for (std::uint32_t id = 0; id < 1200; ++id) {
        nodes.push_back(folder(id, "/data/d" + std::to_string(id)));
    }
    NodePathIndex index;
    for (std::size_t count = 0; count < nodes.size(); ++count) {
        index.insert(nodes[count].get());
        ASSERT_EQ(index.size(), count + 1);
        for (std::size_t i = 0; i <= count; ++i) {
            ASSERT_EQ(index.find(nodes[i]->path()), nodes[i].get()) << "after " << count + 1 << " inserts";
        }
    }
}

// Sizes around each step of growing (the larger table started, cleared, in the middle of the move,
// moved): twins are refused wherever the first node sits, and erasing (every third node, then the
// rest) keeps the others.
TEST(NodePathIndexTest, KeepsTwinsOutAndErasesAtEverySize)
{
    for (const std::size_t size :
        {1, 40, 41, 42, 44, 45, 47, 48, 49, 60, 80, 81, 97, 98, 150, 321, 385, 1281, 1537, 1600, 3073, 3500}) {
        SCOPED_TRACE(size);
        std::vector<std::unique_ptr<DirNode>> nodes;
        std::vector<std::unique_ptr<DirNode>> twins;
        for (std::uint32_t id = 0; id < size; ++id) {
            nodes.push_back(folder(id, "/v/" + std::to_string(id) + "/x"));
            twins.push_back(folder(id + 10000, "/v/" + std::to_string(id) + "/x"));
        }
        NodePathIndex index;
        for (const auto& node : nodes) {
            index.insert(node.get());
        }
        for (const auto& twin : twins) {
            index.insert(twin.get());
        }
        ASSERT_EQ(index.size(), size);
        for (std::size_t i = 0; i < size; ++i) {
            ASSERT_EQ(index.find(nodes[i]->path()), nodes[i].get());
            ASSERT_FALSE(index.contains(twins[i].get()));
        }
        std::size_t left = size;
        for (std::size_t i = 0; i < size; i += 3) {
            index.erase(nodes[i].get());
            --left;
        }
        ASSERT_EQ(index.size(), left);
        for (std::size_t i = 0; i < size; ++i) {
            ASSERT_EQ(index.contains(nodes[i].get()), i % 3 != 0);
            ASSERT_EQ(index.find(nodes[i]->path()), i % 3 != 0 ? nodes[i].get() : nullptr);
        }
        // A path erased can be indexed again, by its twin.
        index.insert(twins[0].get());
        EXPECT_EQ(index.find(nodes[0]->path()), twins[0].get());
        index.erase(twins[0].get());
        for (std::size_t i = 0; i < size; ++i) {
            index.erase(nodes[i].get());
        }
        EXPECT_EQ(index.size(), 0u);
        EXPECT_EQ(index.find(nodes.back()->path()), nullptr);
    }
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
        // Checked as it goes too: the erases fall in the middle of moves into a larger table.
        ASSERT_EQ(index.size(), expected.size()) << "round " << round;
        const DirNode* other = nodes[random() % nodes.size()].get();
        const auto found = expected.find(other->path());
        ASSERT_EQ(index.find(other->path()), found == expected.end() ? nullptr : found->second) << "round " << round;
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
