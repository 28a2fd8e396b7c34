/*
 * Exercises UserRecognizerStore against real files in a temporary folder. Loading falls back to an
 * empty version-1 file on any unusable input. Saving writes pretty-printed JSON with sorted keys
 * and leaves no extra file beside it. It sets an unusable existing file aside under a numbered
 * name first, and it leaves the old file intact when it throws. The fixture helpers write and read
 * raw bytes so the tests see exactly what is on disk, and rule() builds one complete rule for
 * saves to round-trip.
 */
#include "core/platform/StateFile.h"
#include "core/taxonomy/UserRecognizerStore.h"

#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

namespace fs = std::filesystem;

class UserRecognizerStoreTest : public ::testing::Test {
protected:
    // Opens in binary mode and truncates, so each call replaces the whole file with exactly these
    // bytes; the temporary stream closes at the end of the statement, before the store reads.
    static void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

    // Reads the whole file byte for byte, so tests can compare the on-disk text, escapes and
    // indentation exactly.
    static std::string read(const fs::path& path)
    {
        std::ifstream stream(path, std::ios::binary);
        std::stringstream text;
        text << stream.rdbuf();
        return text.str();
    }

    // Sets every field the loader requires, so the rule survives a save and load and compares
    // equal; only the id and title vary between tests.
    static HeuristicRule rule(std::string id, std::string title)
    {
        HeuristicRule rule;
        rule.id = std::move(id);
        rule.title = std::move(title);
        rule.explanation = "Made by the user.";
        rule.category = FileCategory::appCaches;
        rule.safety = SafetyClass::usuallySafe;
        rule.match.pathPrefixes = std::vector<std::string> {"~/Library/Caches/Thing"};
        return rule;
    }

    // Declared before folder so it is constructed first; folder takes its path from it during
    // construction.
    testing::TemporaryFolder temporary;
    const fs::path folder {temporary.path()};
};

TEST_F(UserRecognizerStoreTest, MissingOrUnusableFileLoadsAsEmpty)
{
    const fs::path file = folder / "recognizers.json";
    const UserRecognizerStore store(file.string());
    const auto isEmpty = [](const UserRecognizersFile& loaded) {
        return loaded.version == 1 && loaded.disabled.empty() && loaded.rules.empty();
    };
    EXPECT_TRUE(isEmpty(store.load()));

    // Each text is unusable in a different way: empty, malformed JSON, no disabled list, a
    // disabled value that is not an array, a rule with no title, and a version too large for a
    // double. Any one of them makes the whole file load as empty, not just the bad part.
    const char* const unusable[] = {
        "",
        "{not json",
        R"({"version": 1, "rules": []})",
        R"({"version": 1, "disabled": "x", "rules": []})",
        R"({"version": 1, "disabled": [], "rules": [{"id": "user.a", "explanation": "E",
            "category": "logs", "safety": "disposable", "match": {}}]})",
        R"({"version": 1e400, "disabled": [], "rules": []})",
    };
    for (const char* text : unusable) {
        write(file, text);
        EXPECT_TRUE(isEmpty(store.load())) << text;
    }
    // A directory at the file's path cannot be read as a file and also loads as empty.
    fs::remove(file);
    fs::create_directory(file);
    EXPECT_TRUE(isEmpty(store.load()));
}

TEST_F(UserRecognizerStoreTest, SavedFileReadsBackInOrderWithSortedKeys)
{
    // Two folder levels that do not exist yet, so save must create them.
    const fs::path file = folder / "Bytemere" / "nested" / "recognizers.json";
    const UserRecognizerStore store(file.string());
    UserRecognizersFile saved;
    saved.version = 7;
    // Deliberately unsorted, so the read-back shows that lists keep their saved order while only
    // object keys are sorted.
    saved.disabled = {"z.last", "a.first"};
    saved.rules = {rule("user.b", "Bé"), rule("user.a", "A")};
    store.save(saved);

    const UserRecognizersFile loaded = store.load();
    EXPECT_EQ(loaded.version, 7);
    EXPECT_EQ(loaded.disabled, saved.disabled);
    EXPECT_EQ(loaded.rules, saved.rules);

    const std::string text = read(file);
    const auto disabled = text.find("\"disabled\"");
    const auto rules = text.find("\"rules\"");
    // Keys appear alphabetically, disabled then rules then version, not in the order the struct
    // declares them.
    const auto version = text.find("\"version\"");
    EXPECT_LT(disabled, rules);
    EXPECT_LT(rules, version);
    EXPECT_LT(text.find("\"category\""), text.find("\"explanation\""));
    // Forward slashes are written escaped as \/.
    EXPECT_NE(text.find(R"("~\/Library\/Caches\/Thing")"), std::string::npos);
    EXPECT_NE(text.find("B\xC3\xA9"), std::string::npos); // UTF-8, not \u escapes
    EXPECT_NE(text.find("\n  "), std::string::npos); // pretty-printed
    // The parent folder holds only the saved file, so nothing written on the way to it is left
    // over.
    EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator {}), 1)
        << "no temporary file is left behind";
}

TEST_F(UserRecognizerStoreTest, UnusableFileIsSetAsideBeforeASaveReplacesIt)
{
    const fs::path file = folder / "recognizers.json";
    const UserRecognizerStore store(file.string());
    // A rule with only an id is not usable, so this file counts as unreadable even though it is
    // valid JSON.
    write(file, "{\"version\": 1, \"disabled\": [], \"rules\": [{\"id\": \"broken\"}]}");
    // Saving over an unusable file first moves it to the same name with .unreadable appended, its
    // bytes unchanged.
    store.save(UserRecognizersFile::empty());
    EXPECT_EQ(read(folder / "recognizers.json.unreadable"),
        "{\"version\": 1, \"disabled\": [], \"rules\": [{\"id\": \"broken\"}]}");

    write(file, "garbage");
    UserRecognizersFile next;
    next.rules = {rule("user.x", "X")};
    store.save(next);
    // With .unreadable already taken, the next set-aside name gets -2, so an earlier copy is never
    // overwritten.
    EXPECT_EQ(read(folder / "recognizers.json.unreadable-2"), "garbage");
    EXPECT_EQ(store.load().rules, next.rules);

    // A readable file is simply replaced.
    store.save(UserRecognizersFile::empty());
    // The file holding next was usable, so it is overwritten without being set aside and no -3
    // copy appears.
    EXPECT_FALSE(fs::exists(folder / "recognizers.json.unreadable-3"));
    EXPECT_TRUE(store.load().rules.empty());
}

TEST_F(UserRecognizerStoreTest, AnOversizedFileIsNotReadAndIsSetAsideBeforeASave)
{
    const fs::path file = folder / "recognizers.json";
    const UserRecognizerStore store(file.string());
    write(file, "");
    // Sparse: nothing is written, and a reader that tried to hold it all would need gigabytes to parse it.
    fs::resize_file(file, platform::stateFileSizeLimit + 1);
    EXPECT_TRUE(store.load().rules.empty());
    store.save(UserRecognizersFile::empty());
    // The set-aside copy keeps the full oversized length, so it is moved, not rewritten.
    EXPECT_EQ(fs::file_size(folder / "recognizers.json.unreadable"), platform::stateFileSizeLimit + 1);
}

TEST_F(UserRecognizerStoreTest, FailedSaveThrowsAndLeavesTheFileAsItWas)
{
    // A regular file where the folder should be: the folder cannot be created.
    write(folder / "Bytemere", "not a folder");
    // The parent of this path is the regular file written above, so creating the folder fails.
    const UserRecognizerStore blocked((folder / "Bytemere" / "recognizers.json").string());
    EXPECT_THROW(blocked.save(UserRecognizersFile::empty()), std::system_error);
    // The failed save leaves the blocking file untouched.
    EXPECT_EQ(read(folder / "Bytemere"), "not a folder");

    // Text that is not UTF-8 cannot be encoded; the old file stays.
    const fs::path file = folder / "recognizers.json";
    const UserRecognizerStore store(file.string());
    UserRecognizersFile good;
    good.rules = {rule("user.a", "A")};
    store.save(good);
    UserRecognizersFile bad;
    bad.rules = {rule("user.b", "\xFF")};
    EXPECT_ANY_THROW(store.save(bad));
    // The failed save throws before the file is replaced, so loading still returns the earlier
    // good rules.
    EXPECT_EQ(store.load().rules, good.rules);
}

TEST_F(UserRecognizerStoreTest, DefaultLocationIsInTheApplicationSupportFolder)
{
    const testing::EnvironmentGuard dataHome("XDG_DATA_HOME", folder.string());
    const UserRecognizerStore store;
    // With XDG_DATA_HOME pointed at the temporary folder, the default path is that folder, then
    // Bytemere, then recognizers.json.
    EXPECT_EQ(store.fileURL(), (folder / "Bytemere" / "recognizers.json").string());
}

TEST(UserRecognizerStoreMakeRuleIDTest, SlugsTitles)
{
    const std::vector<std::string> none;
    // Titles are lower-cased, and each run of anything but letters, digits and combining marks
    // becomes one hyphen, with none at either end. A title with nothing left becomes user.rule.
    // Non-ASCII letters are kept and lower-cased, the emoji is dropped while ½ stays, and the
    // invalid byte acts as a separator.
    const std::pair<const char*, const char*> cases[] = {
        {"My Cache (old)!", "user.my-cache-old"},
        {"   ", "user.rule"},
        {"...", "user.rule"},
        {"", "user.rule"},
        {"Build 2", "user.build-2"},
        {"snake_case.name", "user.snake-case-name"},
        {"--A--B--", "user.a-b"},
        {"Ünïcödé Cache", "user.ünïcödé-cache"},
        {"Cafe\xCC\x81 Files", "user.cafe\xCC\x81-files"}, // a letter with a combining mark stays whole
        {"Кэш Приложения", "user.кэш-приложения"},
        {"模型 缓存", "user.模型-缓存"},
        {"½ price 🎉 deals", "user.½-price-deals"},
        {"ÉTÉ 2024", "user.été-2024"},
        {"bad\xFF"
         "byte",
            "user.bad-byte"},
    };
    for (const auto& [title, expected] : cases) {
        EXPECT_EQ(UserRecognizerStore::makeRuleID(title, none), expected) << title;
    }
}

TEST(UserRecognizerStoreMakeRuleIDTest, NumbersTakenIDs)
{
    std::vector<std::string> existing {"user.my-cache-old"};
    // A taken id gets the first free numeric suffix, starting at -2; a title whose slug is free
    // keeps it without a suffix.
    EXPECT_EQ(UserRecognizerStore::makeRuleID("My Cache (old)!", existing), "user.my-cache-old-2");
    existing.push_back("user.my-cache-old-2");
    EXPECT_EQ(UserRecognizerStore::makeRuleID("My Cache (old)!", existing), "user.my-cache-old-3");
    EXPECT_EQ(UserRecognizerStore::makeRuleID("Other", existing), "user.other");
}

} // namespace
} // namespace bytemere
