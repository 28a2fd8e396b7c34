#include "core/decisions/StagingExport.h"

#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/wait.h>

namespace bytemere {
namespace {

using std::chrono::system_clock;

const std::string home = "/home/me";

system_clock::time_point at(std::int64_t seconds)
{
    return system_clock::time_point(std::chrono::seconds(seconds));
}

// Runs the body with the given default locale, then restores the one before.
class LocaleGuard {
public:
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    LocaleGuard(const LocaleGuard&) = delete;
    LocaleGuard& operator=(const LocaleGuard&) = delete;
    ~LocaleGuard() { QLocale::setDefault(old_); }

private:
    QLocale old_;
};

TEST(StagingExportTest, QuotesAnyTextAsOneWord)
{
    EXPECT_EQ(StagingExport::shellQuote("/tmp/it's"), "'/tmp/it'\\''s'");
    EXPECT_EQ(StagingExport::shellQuote("/a b/$HOME/\n`x`"), "'/a b/$HOME/\n`x`'");
    EXPECT_EQ(StagingExport::shellQuote(""), "''");
}

TEST(StagingExportTest, ListsPathsOnePerLine)
{
    EXPECT_EQ(StagingExport::pathList({}), "");
    EXPECT_EQ(StagingExport::pathList({"/a"}), "/a\n");
    EXPECT_EQ(StagingExport::pathList({"/a", "/b c"}), "/a\n/b c\n");
}

TEST(StagingExportTest, DatesAreIsoUtcWithWholeSeconds)
{
    EXPECT_EQ(StagingExport::isoDate(at(0)), "1970-01-01T00:00:00Z");
    EXPECT_EQ(StagingExport::isoDate(at(1714555800) + std::chrono::milliseconds(999)), "2024-05-01T09:30:00Z");
    EXPECT_EQ(StagingExport::isoDate(at(-1)), "1969-12-31T23:59:59Z");
}

TEST(StagingExportTest, WritesHeaderAndThreeLinesPerItem)
{
    const LocaleGuard english(QLocale(QLocale::English, QLocale::UnitedStates));
    const RemovalScript script = StagingExport::shellScript(
        {{"/home/me/Library/Caches/x", 1500000}, {"/tmp/it's", 0}}, at(1714555800), home);
    EXPECT_EQ(script.text, "#!/bin/sh\n"
                           "# Items staged in Bytemere, 2024-05-01T09:30:00Z.\n"
                           "# Read this through before running it: rm -rf does not use the Trash.\n"
                           "# rm stops at file systems mounted inside an item (--one-file-system), as Bytemere's own removal does.\n"
                           "rm() { command rm --one-file-system \"$@\"; }\n"
                           "\n"
                           "# 1.5 MB\n"
                           "rm -rf -- '/home/me/Library/Caches/x'\n"
                           "\n"
                           "# Zero KB\n"
                           "rm -rf -- '/tmp/it'\\''s'\n");
    EXPECT_TRUE(script.refused.empty());
    EXPECT_EQ(StagingExport::shellScript({}, at(0), home).text,
              "#!/bin/sh\n# Items staged in Bytemere, 1970-01-01T00:00:00Z.\n"
              "# Read this through before running it: rm -rf does not use the Trash.\n"
              "# rm stops at file systems mounted inside an item (--one-file-system), as Bytemere's own removal does.\n"
              "rm() { command rm --one-file-system \"$@\"; }\n");
}

TEST(StagingExportTest, LeavesOutPathsItWouldNotRemove)
{
    const RemovalScript script = StagingExport::shellScript(
        {{"/home/me/ok", 1}, {"/home/me/../../etc", 1}, {"relative", 1}, {"/home/me", 1}, {"/usr", 1},
         {"/home/me/Bilder", 1}, {"/home/me/a/", 1}},
        at(0), home, {"/home/me/Bilder"});
    EXPECT_NE(script.text.find("rm -rf -- '/home/me/ok'\n"), std::string::npos);
    EXPECT_EQ(script.text.find("rm -rf -- '/home/me'\n"), std::string::npos);
    EXPECT_EQ(script.text.find("etc"), std::string::npos);
    std::set<std::string> refused;
    for (const auto& [path, message] : script.refused) {
        refused.insert(path);
        EXPECT_FALSE(message.empty());
    }
    EXPECT_EQ(refused, (std::set<std::string> {"/home/me/../../etc", "relative", "/home/me", "/usr",
                                               "/home/me/Bilder", "/home/me/a/"}));
    EXPECT_EQ(script.refused[2].second, "\u201C~\u201D is a system or top-level folder. Bytemere won't stage it, "
                                        "but you can stage things inside it.");
}

// The script removes exactly the staged items, whatever bytes their names hold, when run by sh.
TEST(StagingExportTest, ScriptRemovesExactlyTheStagedItemsUnderSh)
{
    testing::TemporaryFolder folder;
    const std::string root = folder / "tree";
    const std::vector<std::string> names {
        "plain",     "with space",  "it's",         "double\"quote", "new\nline",  "-rf",  "--",   "$(touch pwned)",
        "`touch x`", "back\\slash", "raw\xFF\xFEname", "caf\xC3\xA9", "*",         "semi;colon", "tab\there",
    };
    std::vector<std::pair<std::string, std::int64_t>> staged;
    std::set<std::string> kept;
    for (const std::string& name : names) {
        // Each staged item has a sibling that shares its name's start, and a folder with content.
        folder.write("tree/" + name + "/inner/file", "x");
        folder.write("tree/" + name + " kept", "keep me");
        staged.emplace_back(root + "/" + name, 1);
        kept.insert(root + "/" + name + " kept");
    }
    folder.write("tree/kept file", "keep");
    kept.insert(root + "/kept file");

    const RemovalScript script = StagingExport::shellScript(staged, system_clock::now(), "/nonexistent-home");
    ASSERT_TRUE(script.refused.empty());
    const std::string scriptPath = folder.write("remove.sh", script.text);
    ASSERT_EQ(std::system(("cd '" + folder.path() + "' && sh '" + scriptPath + "' 2>&1").c_str()), 0);

    std::set<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        left.insert(entry.path().string());
    }
    EXPECT_EQ(left, kept);
    EXPECT_FALSE(std::filesystem::exists(folder / "pwned"));
    EXPECT_FALSE(std::filesystem::exists(folder / "x"));
}

// A file system mounted inside a staged folder is left alone, as the application's own removal leaves it.
// Mounting needs a private mount namespace (unshare); where the system gives none the test skips.
TEST(StagingExportTest, ScriptStopsAtAFileSystemMountedInsideAnItem)
{
    testing::TemporaryFolder folder;
    folder.write("staged/own", "x");
    std::filesystem::create_directories(folder / "staged/mounted");
    const RemovalScript script = StagingExport::shellScript({{folder / "staged", 1}}, system_clock::now(), "/nonexistent-home");
    const std::string scriptPath = folder.write("remove.sh", script.text);
    const std::string mounted = folder / "staged/mounted";
    // Exit 77: no mount namespace here. Otherwise the file on the mounted file system must outlive the script.
    const std::string command = "unshare -rm sh -c \"mount -t tmpfs none '" + mounted + "' 2>/dev/null || exit 77; "
        + "echo keep > '" + mounted + "/file' && sh '" + scriptPath + "' 2>/dev/null; "
        + "test -f '" + mounted + "/file'\" 2>/dev/null";
    const int status = std::system(command.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) == 77) {
        GTEST_SKIP() << "no private mount namespace to mount a file system in";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the script removed a file on another file system";
    EXPECT_FALSE(std::filesystem::exists(folder / "staged/own"));
}

} // namespace
} // namespace bytemere
