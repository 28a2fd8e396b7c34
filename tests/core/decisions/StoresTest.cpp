#include "core/decisions/ReviewMarkStore.h"
#include "core/decisions/StagingFileSize.h"
#include "core/decisions/StagingStore.h"
#include "core/explain/ExplanationCache.h"
#include "core/platform/JsonReading.h"
#include "core/platform/StateFile.h"
#include "core/taxonomy/HeuristicsFile.h"
#include "core/taxonomy/RuleDecodingError.h"
#include "core/taxonomy/UserRecognizerStore.h"

#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using testing::TemporaryFolder;

// Marks chosen to stress encoding: a missing and a present note, a negative time, quotes and an
// apostrophe in a path, and a path with bytes that are not valid UTF-8.
ReviewMarksFile sampleMarks()
{
    return ReviewMarksFile {3,
        {ReviewMark {"~/Projects", 1700000000, 123456789, 1690000000, std::nullopt},
            ReviewMark {"/Volumes/Disk/it's \"quoted\"", -5, 0, 0, std::string("a note")},
            ReviewMark {"~/caf\xC3\xA9/raw\xFF\xFE name", 1, 2, 3, std::nullopt}}};
}

// Items covering a rule id and none, both directory flags, a line break and a non-UTF-8 byte in a
// path, and the largest int64 size.
StagingFile sampleItems()
{
    return StagingFile {1,
        {StagedItem {"~/Library/Caches", 1700000000, 4096, true, std::string("caches"), SafetyClass::regenerable},
            StagedItem {"/tmp/line\nbreak\x80", 1, INT64_MAX, false, std::nullopt, SafetyClass::usuallySafe}}};
}

TEST(ReviewMarkStoreTest, SavesAndLoadsTheSameMarks)
{
    TemporaryFolder folder;
    ReviewMarkStore store(folder / "Bytemere/reviewed.json");
    store.save(sampleMarks()); // creates the missing folder
    // A second store on the same file shows the data comes from disk, not from the first store's
    // memory.
    EXPECT_EQ(ReviewMarkStore(store.fileURL()).load(), sampleMarks());

    const auto json = nlohmann::json::parse(folder.read("Bytemere/reviewed.json"));
    EXPECT_EQ(json["version"], 3);
    // A missing note is left out of the object rather than written as null.
    EXPECT_FALSE(json["marks"][0].contains("note"));
    EXPECT_EQ(json["marks"][1]["note"], "a note");
    // Valid paths are stored as they are; only the one with stray bytes gets its exact form beside it.
    EXPECT_FALSE(json["marks"][0].contains("pathBytes"));
    // The exact bytes are kept percent-encoded in "pathBytes", with invalid bytes and the space
    // escaped, while "path" holds a valid UTF-8 form in which each invalid byte is substituted.
    EXPECT_EQ(json["marks"][2]["pathBytes"], "~/caf%C3%A9/raw%FF%FE%20name");
    EXPECT_EQ(json["marks"][2]["path"], "~/caf\xC3\xA9/raw\xEF\xBF\xBD\xEF\xBF\xBD name");
}

TEST(ReviewMarkStoreTest, WritesPrettyPrintedSortedKeys)
{
    TemporaryFolder folder;
    ReviewMarkStore store(folder / "reviewed.json");
    store.save(ReviewMarksFile {1, {ReviewMark {"~/a", 5, 6, 7, std::nullopt}}});
    // The exact text pins the format: keys sorted alphabetically, two-space indent, no "note" key
    // when there is none, and a trailing newline.
    EXPECT_EQ(folder.read("reviewed.json"), R"({
  "marks": [
    {
      "bytesAtReview": 6,
      "newestMtimeAtReview": 7,
      "path": "~/a",
      "reviewedAt": 5
    }
  ],
  "version": 1
}
)");
}

TEST(ReviewMarkStoreTest, ReadsWhatOtherWritersProduce)
{
    TemporaryFolder folder;
    // Escaped slashes, unknown keys at both levels and a null note are all accepted; the version
    // is taken as written.
    folder.write("reviewed.json", R"({"version": 2, "extra": true, "marks": [
        {"path": "~\/Library\/Caches", "reviewedAt": 1, "bytesAtReview": 2, "newestMtimeAtReview": 3,
         "note": null, "unknown": [1, 2]}]})");
    const ReviewMarksFile file = ReviewMarkStore(folder / "reviewed.json").load();
    EXPECT_EQ(file, (ReviewMarksFile {2, {ReviewMark {"~/Library/Caches", 1, 2, 3, std::nullopt}}}));
}

TEST(ReviewMarkStoreTest, AnythingWrongLoadsAsEmpty)
{
    // A complete valid mark, so the cases that include it show that one bad mark spoils the whole
    // file rather than being skipped.
    const std::string good = R"({"path": "~/a", "reviewedAt": 1, "bytesAtReview": 2, "newestMtimeAtReview": 3})";
    for (const std::string& text :
        {
            // Each text breaks one rule: not JSON, not an object, no version, a number beyond the
            // double range anywhere, no marks, a mark missing fields, a wrong field type, a
            // fractional time or one past int64, a non-string note, a malformed pathBytes escape,
            // and a raw byte that is not UTF-8.
            std::string("not json"),
            std::string("[]"),
            std::string(R"({"marks": []})"),
            std::string(R"({"version": 1, "marks": [], "note": 1e400})"),
            std::string(R"({"version": 1})"),
            R"({"version": 1, "marks": [)" + good + R"(, {"path": "~/b"}]})",
            R"({"version": 1, "marks": [)" + good
                + R"(, {"path": 5, "reviewedAt": 1, "bytesAtReview": 2, "newestMtimeAtReview": 3}]})",
            std::string(
                R"({"version": 1, "marks": [{"path": "~/a", "reviewedAt": 1.5, "bytesAtReview": 2, "newestMtimeAtReview": 3}]})"),
            std::string(
                R"({"version": 1, "marks": [{"path": "~/a", "reviewedAt": 9223372036854775808, "bytesAtReview": 2, "newestMtimeAtReview": 3}]})"),
            std::string(
                R"({"version": 1, "marks": [{"path": "~/a", "reviewedAt": 1, "bytesAtReview": 2, "newestMtimeAtReview": 3, "note": 4}]})"),
            std::string(
                R"({"version": 1, "marks": [{"path": "~/a", "pathBytes": "%G1", "reviewedAt": 1, "bytesAtReview": 2, "newestMtimeAtReview": 3}]})"),
            std::string("{\"version\": 1, \"marks\": [{\"path\": \"\xFF\"}]}"),
        }) {
        TemporaryFolder folder;
        folder.write("reviewed.json", text);
        EXPECT_EQ(ReviewMarkStore(folder / "reviewed.json").load(), ReviewMarksFile::empty()) << text;
    }
    TemporaryFolder folder;
    EXPECT_EQ(ReviewMarkStore(folder / "missing.json").load(), ReviewMarksFile::empty());
    // A folder where the file should be also loads as empty instead of throwing.
    std::filesystem::create_directory(folder / "folder.json");
    EXPECT_EQ(ReviewMarkStore(folder / "folder.json").load(), ReviewMarksFile::empty());
}

TEST(ReviewMarkStoreTest, SetsAsideAnUnreadableFileBeforeSaving)
{
    TemporaryFolder folder;
    // A file from a newer version that this reader cannot parse loads as empty, but saving must
    // not destroy it, so it is moved aside first.
    const std::string newer = R"({"version": 9, "marks": [{"path": "~/a", "fromTheFuture": {}}]})";
    folder.write("reviewed.json", newer);
    ReviewMarkStore store(folder / "reviewed.json");
    EXPECT_EQ(store.load(), ReviewMarksFile::empty());
    store.save(sampleMarks());
    EXPECT_EQ(folder.read("reviewed.json.unreadable"), newer);
    EXPECT_EQ(store.load(), sampleMarks());
    // The set-aside happens once: after a good save the file loads fine, so the next save has
    // nothing to move and no "-2" copy appears.
    store.save(ReviewMarksFile::empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "reviewed.json.unreadable-2"));
}

TEST(ReviewMarkStoreTest, FailedSaveThrowsAndKeepsTheOldFile)
{
    TemporaryFolder folder;
    // A plain file where the parent folder must be makes creating that folder fail, and the save
    // throws std::system_error instead of returning quietly.
    folder.write("blocker", "a file where a folder should be");
    ReviewMarkStore blocked(folder / "blocker/reviewed.json");
    EXPECT_THROW(blocked.save(sampleMarks()), std::system_error);

    ReviewMarkStore store(folder / "reviewed.json");
    store.save(sampleMarks());
    std::filesystem::create_directory(folder / "reviewed.json.unused");
    // A folder in the file's place cannot be replaced by a file.
    ReviewMarkStore onFolder(folder / "reviewed.json.unused");
    EXPECT_THROW(onFolder.save(sampleMarks()), std::system_error);
    // Neither failure touched the other file: it still loads as saved.
    EXPECT_EQ(store.load(), sampleMarks());
}

TEST(ReviewMarkStoreTest, DefaultLocationIsUnderTheDataFolder)
{
    TemporaryFolder folder;
    testing::EnvironmentGuard data("XDG_DATA_HOME", folder / "data");
    // Both stores default to the same app folder under XDG_DATA_HOME, each with its own file name.
    EXPECT_EQ(ReviewMarkStore().fileURL(), folder / "data/Bytemere/reviewed.json");
    EXPECT_EQ(StagingStore().fileURL(), folder / "data/Bytemere/staged.json");
}

TEST(StagingStoreTest, SavesAndLoadsTheSameItems)
{
    TemporaryFolder folder;
    StagingStore store(folder / "Bytemere/staged.json");
    store.save(sampleItems());
    EXPECT_EQ(StagingStore(store.fileURL()).load(), sampleItems());

    const auto json = nlohmann::json::parse(folder.read("Bytemere/staged.json"));
    // Safety is stored by its lowercase name, a missing rule id is left out, and the directory
    // flag is a JSON boolean.
    EXPECT_EQ(json["items"][0]["safety"], "regenerable");
    EXPECT_EQ(json["items"][0]["ruleID"], "caches");
    EXPECT_FALSE(json["items"][1].contains("ruleID"));
    EXPECT_EQ(json["items"][1]["isDirectory"], false);
}

TEST(StagingStoreTest, AnythingWrongLoadsAsEmpty)
{
    const std::string prefix = R"({"version": 1, "items": [{"path": "~/a", "stagedAt": 1, "bytesAtStaging": 2, )";
    // Every item field is required and strictly typed, and a version given as a string is refused
    // too.
    for (const std::string& text : {
             prefix + R"("isDirectory": true}]})", // no safety
             prefix + R"("isDirectory": true, "safety": "Required"}]})", // unknown safety name
             prefix + R"("isDirectory": 1, "safety": "required"}]})", // not a boolean
             prefix + R"("isDirectory": true, "safety": "required", "ruleID": 3}]})",
             std::string(R"({"version": "1", "items": []})"),
         }) {
        TemporaryFolder folder;
        folder.write("staged.json", text);
        EXPECT_EQ(StagingStore(folder / "staged.json").load(), StagingFile::empty()) << text;
    }
    TemporaryFolder folder;
    // A null rule id is accepted and reads as no rule id; safety names match case-sensitively, as
    // the refused "Required" shows.
    folder.write("staged.json", prefix + R"("isDirectory": true, "safety": "required", "ruleID": null}]})");
    const StagingFile file = StagingStore(folder / "staged.json").load();
    ASSERT_EQ(file.items.size(), 1u);
    EXPECT_EQ(file.items[0].ruleID, std::nullopt);
    EXPECT_EQ(file.items[0].safety, SafetyClass::required);
}

TEST(StagingStoreTest, SetsAsideAnUnreadableFileBeforeSaving)
{
    TemporaryFolder folder;
    // A truncated file is set aside the same way as in the review-mark store.
    folder.write("staged.json", "{ truncated");
    StagingStore store(folder / "staged.json");
    EXPECT_EQ(store.load(), StagingFile::empty());
    store.save(sampleItems());
    EXPECT_EQ(folder.read("staged.json.unreadable"), "{ truncated");
    EXPECT_EQ(store.load(), sampleItems());
}

// Files anyone could have written cost every JSON loader little: each is refused before its values are
// built, so it loads as empty, and the stores set it aside at their next save.
// What a store's error says: the system_error's text.
std::string saveError(const std::function<void()>& save)
{
    // Returns the message of the expected file_too_large error, or records a failure and returns
    // empty when the save succeeds, so callers can search the text either way.
    try {
        save();
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::file_too_large);
        return error.what();
    }
    ADD_FAILURE() << "the save went through";
    return {};
}

// Paths differ only by a numeric suffix, so the file grows predictably with the count and the
// prefix length.
StagingFile manyItems(std::size_t count, const std::string& pathPrefix)
{
    StagingFile file;
    file.items.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        file.items.push_back(
            StagedItem {pathPrefix + std::to_string(i), 1700000000, 4096, false, std::nullopt, SafetyClass::unknown});
    }
    return file;
}

// No store writes what it would refuse to read at the next start; the file it had stays.
TEST(StoreLimitsTest, NothingIsWrittenThatWouldNotBeReadBack)
{
    TemporaryFolder folder;
    StagingStore staging(folder / "staged.json");
    staging.save(sampleItems());
    // Long paths: past the size limit.
    const StagingFile large = manyItems(18'000, "~/" + std::string(1'000, 'p') + "/");
    const std::string tooLarge = saveError([&] { staging.save(large); });
    EXPECT_NE(tooLarge.find("Couldn\u2019t save staged.json, which would take"), std::string::npos) << tooLarge;
    EXPECT_NE(tooLarge.find("Bytemere reads back at most 16 MiB"), std::string::npos) << tooLarge;
    // Short paths: under the size limit (the message says so), but more values than the reader takes in.
    const StagingFile crowded = manyItems(100'000, "/");
    const std::string tooMany = saveError([&] { staging.save(crowded); });
    EXPECT_NE(tooMany.find("Couldn\u2019t save staged.json, which Bytemere would not read back"), std::string::npos)
        << tooMany;
    // After both refused saves, the file still holds the items saved first.
    EXPECT_EQ(StagingStore(staging.fileURL()).load(), sampleItems());

    ReviewMarkStore marks(folder / "reviewed.json");
    marks.save(sampleMarks());
    ReviewMarksFile manyMarks;
    // Same scale as the staging case: more than 16 MiB of mark paths.
    for (int i = 0; i < 18'000; ++i) {
        manyMarks.marks.push_back({"~/" + std::string(1'000, 'm') + std::to_string(i), 1, 2, 3, std::nullopt});
    }
    EXPECT_NE(saveError([&] { marks.save(manyMarks); }).find("reviewed.json"), std::string::npos);
    EXPECT_EQ(ReviewMarkStore(marks.fileURL()).load(), sampleMarks());

    UserRecognizerStore recognizers(folder / "recognizers.json");
    recognizers.save(UserRecognizersFile {1, {"kept"}, {}});
    UserRecognizersFile manyDisabled {1, {}, {}};
    // 18,000 disabled names of 1,000 bytes each push the recognizer file past the size limit as
    // well.
    manyDisabled.disabled.assign(18'000, std::string(1'000, 'd'));
    EXPECT_NE(saveError([&] { recognizers.save(manyDisabled); }).find("recognizers.json"), std::string::npos);
    EXPECT_EQ(UserRecognizerStore(recognizers.fileURL()).load().disabled, std::vector<std::string> {"kept"});
}

// The size worked out from the items is that of the file the store writes, whatever the items hold.
TEST(StagingFileSizeTest, IsTheSizeOfTheFileTheStoreWrites)
{
    // Cases cover every escape the writer emits: quotes, backslash, tab, control bytes, invalid
    // UTF-8 in both a path and a rule id, the smallest int64, negative values, a negative version,
    // and an empty path and rule id.
    const std::vector<StagingFile> files {
        StagingFile::empty(),
        sampleItems(), // a rule id and none, a line break and a byte that is not UTF-8 in a path
        StagingFile {-12,
            {StagedItem {"~/caf\xC3\xA9 \"quoted\" back\\slash\ttab\x01\x7F", std::numeric_limits<std::int64_t>::min(),
                 -1, true, std::string("rule\xFF\"id\xE2\x80"), SafetyClass::required},
                StagedItem {"", 0, 0, false, std::string(), SafetyClass::unknown}}},
        manyItems(12, "/" + std::string(40, 'x') + "/"),
    };
    TemporaryFolder folder;
    StagingStore store(folder / "staged.json");
    for (const StagingFile& file : files) {
        store.save(file);
        // Matching the real file size for each case is what lets the store refuse a save ahead of
        // time without writing anything.
        EXPECT_EQ(StagingFileSize::of(file).textBytes, std::filesystem::file_size(store.fileURL()))
            << folder.read("staged.json");
    }
}

// At each of the store's limits, the file size and what reading it back takes: a list that just fits is
// written, one byte more is refused, and the store tells so beforehand in the words its save fails with.
TEST(StagingFileSizeTest, TheStoreTellsBeforehandWhatItWouldRefuse)
{
    struct Case {
        const char* name;
        std::size_t pathLength; // 16 or more: each byte more adds one to both measures
        // Member of StagingFileSize that this limit applies to, so one loop checks both measures
        // against their own platform limits.
        std::size_t StagingFileSize::*measure;
        std::size_t limit;
    };
    const std::vector<Case> cases {
        {"file size", 400, &StagingFileSize::textBytes, platform::stateFileSizeLimit},
        {"memory read back", 20, &StagingFileSize::readMemory, platform::jsonMemoryLimit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto items = [&](std::size_t count) {
            StagingFile file;
            for (std::size_t i = 0; i < count; ++i) {
                // Numbers from 1,000,000 all have seven digits, so each path is exactly pathLength
                // bytes: for 400, "/" plus 392 'p' plus the seven digits.
                const std::string number = std::to_string(1'000'000 + i);
                file.items.push_back(StagedItem {"/" + std::string(c.pathLength - 1 - number.size(), 'p') + number,
                    1700000000, 4096, false, std::nullopt, SafetyClass::unknown});
            }
            return file;
        };
        // The measure of an empty list and the cost of one item give the count of whole items that
        // fit: (limit - empty) / perItem.
        const std::size_t empty = StagingFileSize::of(items(0)).*c.measure;
        const std::size_t perItem = StagingFileSize::of(items(1)).*c.measure - empty;
        StagingFile file = items((c.limit - empty) / perItem);
        // The remainder is added to the last path; since each byte adds one to the measure, the
        // list lands exactly on the limit.
        file.items.back().path += std::string(c.limit - StagingFileSize::of(file).*c.measure, 'q');
        ASSERT_EQ(StagingFileSize::of(file).*c.measure, c.limit);

        TemporaryFolder folder;
        StagingStore store(folder / "staged.json");
        // At the limit the store neither refuses beforehand nor fails the save, and the file loads
        // back equal.
        EXPECT_EQ(store.refusal(file), std::nullopt);
        store.save(file);
        EXPECT_EQ(store.load(), file);

        // One byte more crosses the limit: refusal is now set, and the save's error message begins
        // with the refusal's text.
        file.items.back().path += "q";
        const std::optional<std::string> refusal = store.refusal(file);
        ASSERT_TRUE(refusal);
        const std::string error = saveError([&] { store.save(file); });
        EXPECT_TRUE(error.starts_with(*refusal)) << error << "\n" << *refusal;
    }
}

// A save stopped mid-write leaves "<file>.tmp-XXXXXX"; the store's next load or save clears it away,
// and only its own.
TEST(StoreLimitsTest, LoadingOrSavingClearsAwayTheStoresStaleTemporaryFiles)
{
    TemporaryFolder folder;
    const std::vector<std::pair<std::string, std::function<void(const std::string&)>>> stores {
        {"reviewed.json", [](const std::string& path) { (void)ReviewMarkStore(path).load(); }},
        {"reviewed.json", [](const std::string& path) { ReviewMarkStore(path).save(sampleMarks()); }},
        {"staged.json", [](const std::string& path) { (void)StagingStore(path).load(); }},
        {"staged.json", [](const std::string& path) { StagingStore(path).save(sampleItems()); }},
        {"recognizers.json", [](const std::string& path) { (void)UserRecognizerStore(path).load(); }},
        {"recognizers.json",
            [](const std::string& path) { UserRecognizerStore(path).save(UserRecognizersFile::empty()); }},
    };
    for (const auto& [name, use] : stores) {
        // One leftover temporary of this store and one of another file; using the store must
        // remove only the first, matched by its own file name.
        folder.write(name + ".tmp-a1B2c3", "half written");
        folder.write("explanations.json.tmp-a1B2c3", "another file's");
        use(folder / name);
        EXPECT_FALSE(std::filesystem::exists(folder / (name + ".tmp-a1B2c3"))) << name;
        EXPECT_EQ(folder.read("explanations.json.tmp-a1B2c3"), "another file's") << name;
    }
}

// Two running copies of the program share one staged.json: each clears away stale temporary files as
// it loads and saves, and must never take the other's file in the middle of its write, which would fail
// that save. Every save of both goes through, and the file holds one of them whole.
TEST(StoreLimitsTest, TwoRunningCopiesSavingAtOnceNeverFailEachOther)
{
    TemporaryFolder folder;
    // Two distinct lists, so the final file can be checked to be one save whole rather than a mix.
    const StagingFile first = manyItems(200, "~/first/");
    const StagingFile second = manyItems(200, "~/second/");
    constexpr int saves = 60;
    const auto run = [&](const StagingFile& file, std::vector<std::string>& failures) {
        StagingStore store(folder / "staged.json");
        // Each round saves and then loads, so each copy's clearing of stale files runs while the
        // other may be mid-write.
        for (int i = 0; i < saves; ++i) {
            try {
                store.save(file);
            } catch (const std::system_error& error) {
                failures.emplace_back(error.what());
            }
            (void)store.load();
        }
    };
    std::vector<std::string> firstFailures;
    std::vector<std::string> secondFailures;
    {
        std::jthread one([&] { run(first, firstFailures); });
        std::jthread two([&] { run(second, secondFailures); });
    }
    EXPECT_EQ(firstFailures, std::vector<std::string> {});
    EXPECT_EQ(secondFailures, std::vector<std::string> {});
    const StagingFile saved = StagingStore(folder / "staged.json").load();
    EXPECT_TRUE(saved == first || saved == second);
    std::size_t files = 0;
    // Only staged.json may remain: no temporary file from either copy is left behind.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        ++files;
    }
    EXPECT_EQ(files, 1U);
}

TEST(JsonLoadersTest, HostileFilesAreRefusedByEveryLoader)
{
    const auto repeated = [](std::string_view piece, std::size_t count) {
        std::string text;
        text.reserve(piece.size() * count);
        for (std::size_t i = 0; i < count; ++i) {
            text += piece;
        }
        return text;
    };
    // One past the allowed depth, the shallowest nesting that must be refused.
    const std::size_t tooDeep = platform::jsonDepthLimit + 1;
    // Each input breaks one limit: an unclosed run of brackets or an unclosed string of a
    // mebibyte, nesting one past the depth limit in arrays or in objects under a valid prefix, a
    // flat array with more empty objects than the memory limit allows, and a number out of the
    // double range.
    const std::vector<std::pair<std::string, std::string>> hostile {
        {"an unclosed run of [", std::string(1 << 20, '[')},
        {"arrays nested one level too deep", std::string(tooDeep, '[') + std::string(tooDeep, ']')},
        {"objects nested one level too deep",
            "{\"version\": 1, \"items\": " + repeated("{\"a\": ", tooDeep - 1) + "1" + std::string(tooDeep, '}')},
        {"a flat array of empty objects", "[" + repeated("{},", (platform::jsonMemoryLimit / 96) + 1) + "{}]"},
        {"a number beyond the double range", "{\"version\": 1e400}"},
        {"an unclosed string", "\"" + std::string(1 << 20, 'a')},
    };
    // Each loader given the file at `path`: whether it came back empty and, where it says, found the
    // file unusable.
    const std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> loaders {
        {"staged.json",
            [](const std::string& path) {
                // Empty alone is not enough: the store must also report the file as unusable, so
                // that it is set aside at the next save.
                StagingStore store(path);
                return store.load() == StagingFile::empty() && store.foundUnusableFile();
            }},
        {"reviewed.json",
            [](const std::string& path) {
                ReviewMarkStore store(path);
                return store.load() == ReviewMarksFile::empty() && store.foundUnusableFile();
            }},
        {"recognizers.json",
            [](const std::string& path) {
                // This store reports an unusable file through an out parameter instead of a query
                // method.
                bool unusable = false;
                const UserRecognizersFile file = UserRecognizerStore(path).load(unusable);
                return file.rules.empty() && file.disabled.empty() && unusable;
            }},
        {"explanations.json", [](const std::string& path) { return ExplanationCache(path).count() == 0; }},
        {"the built-in rules",
            [](const std::string& path) {
                // The built-in rules decoder takes the raw bytes and must reject them by throwing
                // RuleDecodingError; decoding without an error fails the check.
                std::ifstream in(path, std::ios::binary);
                const std::string bytes {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
                try {
                    (void)HeuristicsFile::decode(bytes);
                    return false;
                } catch (const RuleDecodingError&) {
                    return true;
                }
            }},
    };
    for (const auto& [what, text] : hostile) {
        std::string error;
        // The shared parser must return no value and fill in an error before each loader is tried
        // on the same file.
        EXPECT_EQ(platform::parseJson(text, error), std::nullopt) << what;
        EXPECT_FALSE(error.empty()) << what;
        TemporaryFolder folder;
        const std::string path = folder.write("state.json", text);
        for (const auto& [loader, load] : loaders) {
            EXPECT_TRUE(load(path)) << loader << " given " << what;
        }
    }

    // The deepest nesting allowed, and a file as deep as those the program writes, still load.
    const std::size_t deepest = platform::jsonDepthLimit;
    // Nesting exactly at the depth limit still parses, so the limit is inclusive.
    EXPECT_NE(platform::parseJson(std::string(deepest, '[') + std::string(deepest, ']')), std::nullopt);
    TemporaryFolder folder;
    StagingStore store(folder / "staged.json");
    store.save(sampleItems());
    EXPECT_EQ(store.load(), sampleItems());
    // A file the store writes itself loads cleanly and is not flagged as unusable.
    EXPECT_FALSE(store.foundUnusableFile());
}

} // namespace
} // namespace bytemere
