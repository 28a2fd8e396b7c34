/*
 * Checks IdentitySet, a set of DirIdentity values keyed on the (dev, ino) pair: insert reports
 * whether a pair is new, contains agrees with it, and size counts distinct pairs. The second test
 * compares it with std::set over many repeatable pseudo-random inserts.
 */
#include "core/scan/IdentitySet.h"

#include <set>
#include <utility>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

TEST(IdentitySetTest, InsertAnswersWhetherTheIdentityIsNew)
{
    IdentitySet set;
    EXPECT_FALSE(set.contains({1, 2}));
    EXPECT_TRUE(set.insert({1, 2}));
    EXPECT_FALSE(set.insert({1, 2}));
    EXPECT_TRUE(set.insert({2, 1})) << "device and inode are not interchangeable";
    EXPECT_TRUE(set.insert({2, 2})) << "the same inode on another device is another file";
    EXPECT_TRUE(set.insert({0, 0})) << "the all-zero identity is a member like any other";
    EXPECT_FALSE(set.insert({0, 0}));
    EXPECT_TRUE(set.insert({0, 7}));
    EXPECT_TRUE(set.contains({0, 0}));
    EXPECT_FALSE(set.contains({7, 0}));
    // Five distinct pairs were inserted: {1,2}, {2,1}, {2,2}, {0,0} and {0,7}.
    EXPECT_EQ(set.size(), 5u);
}

// Dense inode numbers on a few devices, as a disk gives them, across many growths of the table.
TEST(IdentitySetTest, AgreesWithAnOrderedSetOverManyIdentities)
{
    IdentitySet set;
    std::set<std::pair<std::uint64_t, std::uint64_t>> reference;
    std::uint64_t state = 12345;
    for (int i = 0; i < 200000; ++i) {
        // A linear congruential step from a fixed seed, so every run draws the same sequence.
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top bits pick device 0 to 2 and the middle bits pick an inode below 150000, so
        // 200000 draws over at most 450000 pairs repeat often.
        const DirIdentity identity {(state >> 60) % 3, (state >> 20) % 150000};
        // insert must report a new pair exactly when std::set does.
        EXPECT_EQ(set.insert(identity), reference.insert({identity.dev, identity.ino}).second);
    }
    EXPECT_EQ(set.size(), reference.size());
    // Checks every seventh inode on device 1, including ones never drawn, so misses are tested as
    // well as hits.
    for (std::uint64_t ino = 0; ino < 150000; ino += 7) {
        EXPECT_EQ(set.contains({1, ino}), reference.contains({1, ino})) << ino;
    }
}

} // namespace
} // namespace bytemere
