/*
 * Checks ExplanationCache, which keys answers on a path plus the whole second of its modification
 * time and evicts the least recently used entry through an injected clock. With a file path, each
 * store writes compact version-2 JSON that a later cache can reload with the same use order. A
 * file that cannot be used is dropped as a whole and set aside on the next save. ManualClock keeps
 * its time in a shared double, so the clock handed to the cache sees every advance the test makes.
 * storedEntry writes raw entries so tests can build files directly.
 */
#include "core/explain/ExplanationCache.h"

#include "tests/support/TemporaryFolder.h"

#include <atomic>
#include <filesystem>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <thread>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using testing::TemporaryFolder;

// Each answer carries the given text in whatItIs, so a lookup shows which store it came from, and
// equal inputs give equal explanations for the equality checks.
Explanation modelAnswer(std::string what, double confidence = 0.6)
{
    return Explanation {std::move(what), "Because.", std::nullopt, SafetyClass::unknown, confidence,
        ExplanationSource::onDeviceModel, {Evidence {"model", EvidenceKind::identity, "Model's basis", "name", {}}}};
}

// A clock the test moves by hand.
struct ManualClock {
    // The start has a fraction of .25 so the file tests can see that lastUsed keeps sub-second
    // precision.
    std::shared_ptr<double> now = std::make_shared<double>(1'700'000'000.25);
    ExplanationCache::Clock clock() const
    {
        // The closure holds its own copy of the shared pointer, so it keeps the time alive and
        // follows advance() even after the ManualClock is gone.
        return [now = now] { return *now; };
    }
    void advance(double seconds = 1) const { *now += seconds; }
};

// Builds one entry in the stored layout: a key of path and modifiedSec, the explanation as value,
// and lastUsed only when given, so tests can also write entries that have no use time.
nlohmann::json storedEntry(const std::string& path, std::int64_t sec, std::optional<double> lastUsed)
{
    auto entry = nlohmann::json {{"key", {{"path", path}, {"modifiedSec", sec}}}, {"value", modelAnswer(path)}};
    if (lastUsed) {
        entry["lastUsed"] = *lastUsed;
    }
    return entry;
}

class ExplanationCacheFile : public ::testing::Test {
protected:
    TemporaryFolder folder;
    std::string file = folder / "Bytemere/explanations.json";
    ManualClock time;

    // Each call builds a new cache over the same file and clock, so a second open acts as a
    // restart.
    std::unique_ptr<ExplanationCache> open(std::int64_t capacity = 1000) const
    {
        return std::make_unique<ExplanationCache>(file, capacity, time.clock());
    }

    nlohmann::json fileJson() const { return nlohmann::json::parse(folder.read("Bytemere/explanations.json")); }
};

TEST(ExplanationCache, CapacityBelowOneKeepsOneAnswer)
{
    // A capacity of 0 or -3 behaves like 1: the second store evicts the first answer.
    for (const std::int64_t capacity : {0, -3, 1}) {
        ExplanationCache cache(std::nullopt, capacity);
        cache.store(modelAnswer("a"), "/a", 10);
        cache.store(modelAnswer("b"), "/b", 10);
        EXPECT_EQ(cache.count(), 1) << capacity;
        EXPECT_FALSE(cache.lookup("/a", 10)) << capacity;
        EXPECT_TRUE(cache.lookup("/b", 10)) << capacity;
    }
}

TEST(ExplanationCache, KeysOnThePathAndTheWholeSecond)
{
    ExplanationCache cache(std::nullopt, 10);
    // 100.2 and 100.9 both cut to second 100, so the second store replaces the first under the
    // same key.
    cache.store(modelAnswer("first"), "~/x", 100.2);
    cache.store(modelAnswer("second"), "~/x", 100.9);
    EXPECT_EQ(cache.count(), 1);
    EXPECT_EQ(cache.lookup("~/x", 100.5)->whatItIs, "second");

    // Another second misses but keeps the old answer until the path is stored again.
    EXPECT_FALSE(cache.lookup("~/x", 101));
    EXPECT_EQ(cache.count(), 1);
    EXPECT_FALSE(cache.lookup("/home/u/x", 100)); // paths are compared as given

    // A store under a new second drops every other second of that path, newer ones included.
    cache.store(modelAnswer("newer"), "~/x", 300);
    cache.store(modelAnswer("other path"), "~/y", 50);
    cache.store(modelAnswer("older"), "~/x", 200);
    // Storing at 200 removed both the 100 and 300 entries for ~/x, leaving ~/x at 200 and ~/y at
    // 50.
    EXPECT_EQ(cache.count(), 2);
    EXPECT_FALSE(cache.lookup("~/x", 300));
    EXPECT_EQ(cache.lookup("~/x", 200)->whatItIs, "older");
    EXPECT_TRUE(cache.lookup("~/y", 50));

    // Fractions are cut toward zero, also before 1970.
    cache.store(modelAnswer("early"), "~/z", -1.5);
    // -1.5 and -1.2 both cut toward zero to -1 and hit the same key; -2 is a different second and
    // misses.
    EXPECT_TRUE(cache.lookup("~/z", -1.2));
    EXPECT_FALSE(cache.lookup("~/z", -2));
}

TEST(ExplanationCache, WholeSecondsStayInRangeForAnyDate)
{
    // Cutting toward zero gives -1 rather than -2; NaN maps to 0, and values beyond the int64
    // range saturate at its limits.
    EXPECT_EQ(ExplanationCache::wholeSeconds(-1.9), -1);
    EXPECT_EQ(ExplanationCache::wholeSeconds(std::numeric_limits<double>::quiet_NaN()), 0);
    EXPECT_EQ(ExplanationCache::wholeSeconds(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(ExplanationCache::wholeSeconds(-std::numeric_limits<double>::infinity()),
        std::numeric_limits<std::int64_t>::min());
}

TEST(ExplanationCache, EvictsTheLeastRecentlyUsed)
{
    ManualClock time;
    ExplanationCache cache(std::nullopt, 3, time.clock());
    for (const char* path : {"/a", "/b", "/c"}) {
        cache.store(modelAnswer(path), path, 1);
        time.advance();
    }
    ASSERT_TRUE(cache.lookup("/a", 1)); // /b is now the oldest use
    time.advance();
    // Uses run /a at T, /b at T+1, /c at T+2, then /a again at T+3; the store at T+4 exceeds
    // capacity 3 and evicts /b, the oldest use.
    cache.store(modelAnswer("d"), "/d", 1);
    EXPECT_FALSE(cache.lookup("/b", 1));
    EXPECT_TRUE(cache.lookup("/a", 1));
    EXPECT_TRUE(cache.lookup("/c", 1));
    EXPECT_TRUE(cache.lookup("/d", 1));
}

TEST(ExplanationCache, ACoarseOrBackwardClockStillOrdersUses)
{
    ManualClock time;
    ExplanationCache cache(std::nullopt, 2, time.clock());
    cache.store(modelAnswer("a"), "/a", 1);
    cache.store(modelAnswer("b"), "/b", 1);
    // /a and /b are stored at the same clock value, and the lookup then happens 100 seconds
    // earlier, yet it still counts as the newest use; call order decides, so /b is evicted.
    time.advance(-100);
    ASSERT_TRUE(cache.lookup("/a", 1));
    cache.store(modelAnswer("c"), "/c", 1);
    EXPECT_FALSE(cache.lookup("/b", 1));
    EXPECT_TRUE(cache.lookup("/a", 1));
    EXPECT_TRUE(cache.lookup("/c", 1));
}

TEST(ExplanationCache, ClampsConfidencesThatAreNotFinite)
{
    ExplanationCache cache(std::nullopt, 10);
    // NaN and negative infinity become 0 and positive infinity becomes 1.
    cache.store(modelAnswer("nan", std::numeric_limits<double>::quiet_NaN()), "/nan", 1);
    cache.store(modelAnswer("up", std::numeric_limits<double>::infinity()), "/up", 1);
    cache.store(modelAnswer("down", -std::numeric_limits<double>::infinity()), "/down", 1);
    cache.store(modelAnswer("kept", 1.5), "/kept", 1);
    EXPECT_EQ(cache.lookup("/nan", 1)->confidence, 0.0);
    EXPECT_EQ(cache.lookup("/up", 1)->confidence, 1.0);
    EXPECT_EQ(cache.lookup("/down", 1)->confidence, 0.0);
    EXPECT_EQ(cache.lookup("/kept", 1)->confidence, 1.5); // finite answers are stored as given
}

TEST(ExplanationCache, WithoutAFileEverythingStaysInMemory)
{
    TemporaryFolder folder;
    ExplanationCache cache(std::nullopt, 10);
    cache.store(modelAnswer("a"), "/a", 1);
    // With no file path, save writes nothing, and the temporary folder stays empty.
    cache.save();
    EXPECT_EQ(cache.lookup("/a", 1), modelAnswer("a"));
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(ExplanationCacheFile, WritesCompactVersionTwoJsonWithFractionalUseTimes)
{
    auto cache = open();
    // The store writes the file itself; no save() call is needed before reading it back.
    cache->store(modelAnswer("a"), "~/a", 1234.75);
    const std::string text = folder.read("Bytemere/explanations.json");
    // No newline and no ": " anywhere means the JSON is dumped without indentation or spaces.
    EXPECT_EQ(text.find('\n'), std::string::npos);
    EXPECT_EQ(text.find(": "), std::string::npos);
    const auto json = nlohmann::json::parse(text);
    EXPECT_EQ(json["version"], 2);
    ASSERT_EQ(json["entries"].size(), 1U);
    const auto& entry = json["entries"][0];
    EXPECT_EQ(entry["key"]["path"], "~/a");
    // 1234.75 is stored as the integer 1234, not as a floating-point number.
    EXPECT_EQ(entry["key"]["modifiedSec"], 1234);
    EXPECT_TRUE(entry["key"]["modifiedSec"].is_number_integer());
    // lastUsed holds the clock value with its .25 fraction.
    EXPECT_EQ(entry["lastUsed"].get<double>(), *time.now);
    EXPECT_EQ(explanationFromJson(entry["value"]), modelAnswer("a"));
}

TEST_F(ExplanationCacheFile, SurvivesARestartWithTheSameRecencyOrder)
{
    {
        // With capacity 4, uses run /a at T, /b at T+1, /c at T+2, /d at T+3, the /a lookup at T+4
        // and the /d store at T+5.
        auto cache = open(4);
        for (const char* path : {"/a", "/b", "/c", "/d"}) {
            cache->store(modelAnswer(path), path, 7);
            time.advance();
        }
        ASSERT_TRUE(cache->lookup("/a", 7));
        time.advance();
        cache->store(modelAnswer("d again"), "/d", 7); // saves the refreshed use of /a too
    }
    // The reload takes use times from lastUsed, so /b (T+1) and /c (T+2) stay the oldest even
    // after the restart.
    auto reopened = open(4);
    EXPECT_EQ(reopened->count(), 4);
    EXPECT_EQ(reopened->lookup("/d", 7)->whatItIs, "d again");
    time.advance();
    // Oldest uses after the restart: /b, then /c.
    reopened->store(modelAnswer("e"), "/e", 7);
    EXPECT_FALSE(reopened->lookup("/b", 7));
    time.advance();
    reopened->store(modelAnswer("f"), "/f", 7);
    EXPECT_FALSE(reopened->lookup("/c", 7));
    EXPECT_TRUE(reopened->lookup("/a", 7));
    EXPECT_TRUE(reopened->lookup("/e", 7));
    EXPECT_TRUE(reopened->lookup("/f", 7));
}

TEST_F(ExplanationCacheFile, ALookupRefreshesTheFileOnlyWithTheNextStore)
{
    {
        auto cache = open();
        cache->store(modelAnswer("a"), "/a", 1);
        time.advance(50);
        ASSERT_TRUE(cache->lookup("/a", 1));
    }
    // The lookup at T+50 changed the use time only in memory; no store followed it, so the file
    // still holds T.
    EXPECT_EQ(fileJson()["entries"][0]["lastUsed"].get<double>(), *time.now - 50);
}

TEST_F(ExplanationCacheFile, LoadsOversizedFilesWholeAndEvictsOnTheNextStore)
{
    auto entries = nlohmann::json::array();
    for (int index = 0; index < 1500; ++index) {
        // Every third entry has no use time and counts as never used.
        auto entry = storedEntry("/p" + std::to_string(index), index, 1000.0 + index);
        if (index % 3 == 0) {
            entry.erase("lastUsed");
        }
        entries.push_back(std::move(entry));
    }
    folder.write("Bytemere/explanations.json", nlohmann::json {{"version", 2}, {"entries", entries}}.dump());

    auto cache = open(1000);
    // Loading keeps all 1500 entries; it does not trim to capacity.
    EXPECT_EQ(cache->count(), 1500);
    // After this store there are 1501 entries, so 501 must go to reach 1000: the 500 untimed ones
    // (every index divisible by 3 up to 1497), then index 1.
    cache->store(modelAnswer("new"), "/new", 1);
    EXPECT_EQ(cache->count(), 1000);
    // 500 entries without a use time go first, then the one used at 1001 (index 1).
    EXPECT_FALSE(cache->lookup("/p0", 0));
    EXPECT_FALSE(cache->lookup("/p1", 1));
    EXPECT_TRUE(cache->lookup("/p2", 2));
    EXPECT_TRUE(cache->lookup("/p1499", 1499));
    EXPECT_TRUE(cache->lookup("/new", 1));
}

TEST_F(ExplanationCacheFile, ALaterDuplicateKeyWins)
{
    const auto first = storedEntry("/a", 1, 5.0);
    auto second = storedEntry("/a", 1, 6.0);
    second["value"]["whatItIs"] = "later";
    folder.write("Bytemere/explanations.json", nlohmann::json {{"version", 2}, {"entries", {first, second}}}.dump());
    auto cache = open();
    // Both entries share the key (/a, 1), so only one remains, and it holds the later entry's
    // value.
    EXPECT_EQ(cache->count(), 1);
    EXPECT_EQ(cache->lookup("/a", 1)->whatItIs, "later");
}

TEST_F(ExplanationCacheFile, DropsAnUnusableFileWholeAndSetsItAsideBeforeSaving)
{
    const auto good = storedEntry("/good", 1, 5.0);
    auto badSource = storedEntry("/bad", 1, 5.0);
    badSource["value"]["source"] = "cloud";
    auto badKey = storedEntry("/bad", 1, 5.0);
    badKey["key"].erase("modifiedSec");
    auto badUse = storedEntry("/bad", 1, 5.0);
    badUse["lastUsed"] = "yesterday";

    // Each file is unusable as a whole: a wrong, textual or missing version, one bad entry among
    // good ones, entries that are not an array, truncated JSON, a number too large for a double,
    // empty input, or bytes that are not UTF-8.
    const std::vector<std::string> unusable {
        nlohmann::json {{"version", 1}, {"entries", {good}}}.dump(),
        nlohmann::json {{"version", 3}, {"entries", {good}}}.dump(),
        nlohmann::json {{"version", "2"}, {"entries", {good}}}.dump(),
        nlohmann::json {{"entries", {good}}}.dump(),
        nlohmann::json {{"version", 2}, {"entries", {good, badSource}}}.dump(),
        nlohmann::json {{"version", 2}, {"entries", {good, badKey}}}.dump(),
        nlohmann::json {{"version", 2}, {"entries", {good, badUse}}}.dump(),
        nlohmann::json {{"version", 2}, {"entries", good}}.dump(),
        "{\"version\":2,\"entries\":[",
        "{\"version\":2,\"entries\":[],\"note\":1e400}",
        "",
        "\xff\xfe",
    };
    for (const auto& content : unusable) {
        // The folder is removed each round so no earlier .unreadable file is present, which would
        // push the set-aside name to a numbered suffix.
        std::filesystem::remove_all(folder / "Bytemere");
        folder.write("Bytemere/explanations.json", content);

        auto cache = open();
        EXPECT_EQ(cache->count(), 0) << content;
        EXPECT_FALSE(cache->lookup("/good", 1)) << content;
        cache->store(modelAnswer("new"), "/new", 1);

        // The store first moved the original bytes aside unchanged, then wrote a fresh file
        // holding only the new entry.
        EXPECT_EQ(folder.read("Bytemere/explanations.json.unreadable"), content);
        const auto json = fileJson();
        EXPECT_EQ(json["version"], 2);
        ASSERT_EQ(json["entries"].size(), 1U) << content;
        EXPECT_EQ(json["entries"][0]["key"]["path"], "/new");
    }
}

TEST_F(ExplanationCacheFile, SettingAsideNeverOverwritesAnEarlierSetAsideFile)
{
    folder.write("Bytemere/explanations.json.unreadable", "first");
    folder.write("Bytemere/explanations.json", "second");
    open()->store(modelAnswer("new"), "/new", 1);
    EXPECT_EQ(folder.read("Bytemere/explanations.json.unreadable"), "first");
    // The first free name is taken: .unreadable already exists, so the new file gets the -2
    // suffix.
    EXPECT_EQ(folder.read("Bytemere/explanations.json.unreadable-2"), "second");
}

TEST_F(ExplanationCacheFile, AnswersThatCannotBeWrittenStayInMemoryOnly)
{
    auto cache = open();
    const std::string notUtf8 = "/data/\xff\xfe-name";
    // The path is not valid UTF-8, so it cannot become a JSON string; the answer is served from
    // memory but left out of the file.
    cache->store(modelAnswer("binary name"), notUtf8, 1);
    cache->store(modelAnswer("plain"), "/plain", 1);
    EXPECT_TRUE(cache->lookup(notUtf8, 1));

    const auto json = fileJson();
    ASSERT_EQ(json["entries"].size(), 1U);
    EXPECT_EQ(json["entries"][0]["key"]["path"], "/plain");
}

TEST_F(ExplanationCacheFile, AFailedWriteKeepsTheAnswerInMemory)
{
    // A plain file named Bytemere blocks the folder the cache writes into, so the write fails.
    folder.write("Bytemere", "a file where the folder should be");
    auto cache = open();
    cache->store(modelAnswer("a"), "/a", 1);
    EXPECT_TRUE(cache->lookup("/a", 1));
    // The failed write leaves the blocking file untouched, and no exception reaches the caller.
    EXPECT_EQ(folder.read("Bytemere"), "a file where the folder should be");
}

TEST_F(ExplanationCacheFile, StaysConsistentUnderConcurrentCalls)
{
    // Capacity 16 against 24 distinct paths forces evictions while threads are still storing and
    // looking up.
    auto cache = std::make_shared<ExplanationCache>(file, 16);
    std::atomic<int> hits = 0;
    std::vector<std::thread> threads;
    for (int worker = 0; worker < 6; ++worker) {
        threads.emplace_back([&, worker] {
            for (int round = 0; round < 60; ++round) {
                // The offset worker * 7 makes the workers walk the 24 paths from different
                // starting points, so they overlap on the same keys.
                const std::string path = "/p" + std::to_string((worker * 7 + round) % 24);
                if (round % 3 == 0) {
                    // The second alternates between 0 and 1 on the store rounds, so one path keeps
                    // replacing its other-second entry.
                    cache->store(modelAnswer(path), path, round % 2);
                } else if (cache->lookup(path, round % 2)) {
                    ++hits;
                }
                if (round % 20 == 0) {
                    cache->evictIfNeeded();
                    (void)cache->count();
                }
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_LE(cache->count(), 16);
    cache->save();
    auto reopened = ExplanationCache(file, 16);
    // The saved file must reload to exactly the in-memory count, so concurrent writes left no torn
    // or partial state.
    EXPECT_EQ(reopened.count(), cache->count());
}

TEST(ExplanationCacheDefaults, LivesInTheApplicationSupportFolder)
{
    // The variable is saved and restored so the override stays inside this test.
    const char* saved = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("XDG_DATA_HOME", "/tmp/bytemere-test-data", 1);
    // The default file is $XDG_DATA_HOME/Bytemere/explanations.json.
    EXPECT_EQ(ExplanationCache::defaultFilePath(), "/tmp/bytemere-test-data/Bytemere/explanations.json");
    if (previous) {
        ::setenv("XDG_DATA_HOME", previous->c_str(), 1);
    } else {
        ::unsetenv("XDG_DATA_HOME");
    }
    EXPECT_EQ(ExplanationCache::defaultCapacity, 1000);
}

} // namespace
} // namespace bytemere
