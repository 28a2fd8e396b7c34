#include "core/decisions/PathCoverIndex.h"

#include "tests/core/decisions/AllocationCounter.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using Index = PathCoverIndex<std::string>;

// Each stored path holds itself as its value, so an answer names the path that gave it. Fillers bring
// the index to `size` paths without covering any path the tests ask about.
Index indexOf(const std::vector<std::string>& paths, std::size_t size = 0)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& path : paths) {
        entries.emplace_back(path, path);
    }
    for (std::size_t i = 0; entries.size() < size; ++i) {
        const std::string filler = "/filler/" + std::to_string(i);
        entries.emplace_back(filler, filler);
    }
    return Index(std::move(entries));
}

std::optional<std::string> answer(const std::string* value)
{
    return value == nullptr ? std::nullopt : std::optional<std::string>(*value);
}

const std::vector<std::string> storedPaths {
    "/",
    "/a",
    "/a/b",
    "/Users/me/Library/Caches",
    "/x/it's here",
    "/caf\xC3\xA9",
    "/raw\xFF",
    "/t/",
};

struct Lookup {
    std::string path;
    std::optional<std::string> expected;
};

const std::vector<Lookup> lookups {
    {"/", "/"},
    {"/a", "/a"},
    {"/a/b", "/a/b"}, // stored exactly wins over the covering /a
    {"/a/c", "/a"},
    {"/a/b/c", "/a"}, // the outermost of several covering paths
    {"/a/", "/a"},
    {"/ab", std::nullopt}, // a longer sibling name is not inside /a
    {"/b", std::nullopt}, // "/" covers nothing that starts with a single "/"
    {"//x", "/"},
    {"/Users/me/Library/Caches/x/y", "/Users/me/Library/Caches"},
    {"/Users/me/Library/CachesOld", std::nullopt},
    {"/Users/me/Library", std::nullopt},
    {"/x/it's here/1", "/x/it's here"},
    {"/caf\xC3\xA9/menu", "/caf\xC3\xA9"},
    {"/cafe\xCC\x81/menu", std::nullopt}, // the same name with a combining accent is other bytes
    {"/raw\xFF/z", "/raw\xFF"},
    {"/raw\xFE/z", std::nullopt},
    {"/t/x", std::nullopt}, // a key with a trailing "/" covers only paths with "//" after it
    {"/t//x", "/t/"},
    {"", std::nullopt},
    {"relative/a/b", std::nullopt},
};

TEST(PathCoverIndexTest, PrefixScanAndByteWalkGiveTheSameAnswers)
{
    const Index scanned = indexOf(storedPaths, Index::prefixScanLimit);
    const Index walked = indexOf(storedPaths, Index::prefixScanLimit + 1);
    ASSERT_EQ(scanned.count(), 16u);
    ASSERT_EQ(walked.count(), 17u);
    for (const Lookup& lookup : lookups) {
        SCOPED_TRACE(lookup.path);
        EXPECT_EQ(answer(scanned.value(lookup.path)), lookup.expected);
        EXPECT_EQ(answer(walked.value(lookup.path)), lookup.expected);
        // The two strategies themselves, on each index, for paths that are not stored exactly.
        for (const Index* index : {&scanned, &walked}) {
            if (index->exactValue(lookup.path) == nullptr) {
                EXPECT_EQ(answer(index->prefixScanValue(lookup.path)), lookup.expected);
                EXPECT_EQ(answer(index->ancestorValue(lookup.path)), lookup.expected);
            }
        }
    }
}

TEST(PathCoverIndexTest, EmptyIndexAnswersNothing)
{
    const Index index;
    EXPECT_TRUE(index.isEmpty());
    EXPECT_EQ(index.count(), 0u);
    for (const char* path : {"/", "", "/a", "/a/b"}) {
        EXPECT_EQ(index.value(path), nullptr);
        EXPECT_EQ(index.exactValue(path), nullptr);
        EXPECT_EQ(index.ancestorValue(path), nullptr);
    }
}

TEST(PathCoverIndexTest, ExactValueIgnoresCoveringFolders)
{
    const Index index = indexOf({"/a"});
    EXPECT_EQ(answer(index.exactValue("/a")), "/a");
    EXPECT_EQ(index.exactValue("/a/b"), nullptr);
    EXPECT_EQ(answer(index.value("/a/b")), "/a");
}

TEST(PathCoverIndexTest, LaterDuplicateWins)
{
    for (std::size_t size : {std::size_t {0}, Index::prefixScanLimit + 5}) {
        std::vector<std::pair<std::string, std::string>> entries {{"/a", "first"}, {"/b", "b"}, {"/a", "second"}};
        for (std::size_t i = 0; entries.size() < size; ++i) {
            entries.emplace_back("/filler/" + std::to_string(i), "filler");
        }
        const Index index(std::move(entries));
        EXPECT_EQ(index.count(), std::max<std::size_t>(size, 3) - 1);
        EXPECT_EQ(answer(index.exactValue("/a")), "second");
        EXPECT_EQ(answer(index.value("/a/x")), "second");
    }
}

TEST(PathCoverIndexTest, EmptyKeyCoversNothingOnEitherSide)
{
    for (std::size_t size : {std::size_t {0}, Index::prefixScanLimit + 1}) {
        const Index index = indexOf({""}, size);
        EXPECT_EQ(answer(index.exactValue("")), "");
        EXPECT_EQ(index.value("/a"), nullptr);
        EXPECT_EQ(index.value("/"), nullptr);
    }
}

TEST(PathCoverIndexTest, CopiesAndMovesKeepAnswering)
{
    for (std::size_t size : {std::size_t {0}, Index::prefixScanLimit + 1}) {
        std::optional<Index> original = indexOf(storedPaths, size);
        const Index copy = *original;
        const Index moved = std::move(*original);
        original.reset();
        for (const Index* index : {&copy, &moved}) {
            EXPECT_EQ(answer(index->value("/a/b/c")), "/a");
            EXPECT_EQ(answer(index->exactValue("/a/b")), "/a/b");
        }
    }
}

TEST(PathCoverIndexTest, LookupsAllocateNothing)
{
    // Long stored paths, so no text would fit in a small-string buffer if one were built.
    std::vector<std::string> paths;
    for (int i = 0; i < 40; ++i) {
        paths.push_back("/Users/someone/Projects/project-number-" + std::to_string(i) + "/node_modules");
    }
    const std::vector<std::string> queries {
        paths[3],
        paths[3] + "/left-pad/index.js",
        "/Users/someone/Projects/project-number-3/src/main.cpp",
        "/elsewhere/entirely",
    };
    for (std::size_t count : {std::size_t {8}, std::size_t {40}}) {
        const Index index = indexOf(std::vector<std::string>(paths.begin(), paths.begin() + count));
        std::size_t hits = 0;
        const std::size_t before = testing::allocationCount();
        for (const std::string& query : queries) {
            hits += index.value(query) != nullptr;
            hits += index.exactValue(query) != nullptr;
            hits += index.ancestorValue(query) != nullptr;
            hits += index.prefixScanValue(query) != nullptr;
        }
        EXPECT_EQ(testing::allocationCount(), before) << count << " stored paths";
        EXPECT_EQ(hits, 5u);
    }
}

} // namespace
} // namespace bytemere
