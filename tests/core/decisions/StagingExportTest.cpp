#include "core/decisions/StagingExport.h"

#include "tests/support/TemporaryFolder.h"

#include <QLocale>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using std::chrono::system_clock;

const std::string exportHome = "/home/me";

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
        {{"/home/me/Library/Caches/x", 1500000}, {"/tmp/it's", 0}}, at(1714555800), exportHome);
    const std::string header = "#!/bin/sh\n"
                               "# Items staged in Bytemere, 2024-05-01T09:30:00Z.\n"
                               "# Read this through before running it: rm -rf does not use the Trash.\n";
    const std::string items = "\n"
                              "# 1.5 MB\n"
                              "rm -rf -- '/home/me/Library/Caches/x'\n"
                              "\n"
                              "# Zero KB\n"
                              "rm -rf -- '/tmp/it'\\''s'\n";
    // Between the two: the comment and the function that checks each line's item when it runs.
    EXPECT_TRUE(script.text.starts_with(header)) << script.text;
    EXPECT_TRUE(script.text.ends_with("\n)\n" + items)) << script.text;
    EXPECT_TRUE(script.refused.empty());
    const std::string empty = StagingExport::shellScript({}, at(1714555800), exportHome).text;
    EXPECT_EQ(empty + items, script.text);
}

TEST(StagingExportTest, LeavesOutPathsItWouldNotRemove)
{
    const RemovalScript script
        = StagingExport::shellScript({{"/home/me/ok", 1}, {"/home/me/../../etc", 1}, {"relative", 1}, {"/home/me", 1},
                                         {"/usr", 1}, {"/home/me/Bilder", 1}, {"/home/me/a/", 1}},
            at(0), exportHome, {"/home/me/Bilder"});
    EXPECT_NE(script.text.find("rm -rf -- '/home/me/ok'\n"), std::string::npos);
    EXPECT_EQ(script.text.find("rm -rf -- '/home/me'\n"), std::string::npos);
    EXPECT_EQ(script.text.find("etc"), std::string::npos);
    std::set<std::string> refused;
    for (const auto& [path, message] : script.refused) {
        refused.insert(path);
        EXPECT_FALSE(message.empty());
    }
    EXPECT_EQ(refused,
        (std::set<std::string> {
            "/home/me/../../etc", "relative", "/home/me", "/usr", "/home/me/Bilder", "/home/me/a/"}));
    EXPECT_EQ(script.refused[2].second,
        "\u201C~\u201D is a system or top-level folder. Bytemere won't stage it, "
        "but you can stage things inside it.");
}

// The script removes exactly the staged items, whatever bytes their names hold, when run by sh.
TEST(StagingExportTest, ScriptRemovesExactlyTheStagedItemsUnderSh)
{
    testing::TemporaryFolder folder;
    const std::string root = folder / "tree";
    const std::vector<std::string> names {
        "plain",
        "with space",
        "it's",
        "double\"quote",
        "new\nline",
        "-rf",
        "--",
        "$(touch pwned)",
        "`touch x`",
        "back\\slash",
        "raw\xFF\xFEname",
        "caf\xC3\xA9",
        "*",
        "semi;colon",
        "tab\there",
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

// An item with a file system mounted at or inside it (a tmpfs under a name the mount table escapes, a
// bind mount of a folder of the same file system, a mount at the item itself) is skipped whole, with a
// message, under dash and bash; the others go. Mounting needs root in a private mount namespace
// (unshare -m, or -rm for a user of its own); where the system gives none the test skips.
TEST(StagingExportTest, ScriptSkipsItemsWithAFileSystemMountedInside)
{
    const std::string unshare = ::geteuid() == 0 ? "unshare -m" : "unshare -rm";
    for (const std::string shell : {"dash", "bash"}) {
        SCOPED_TRACE(shell);
        testing::TemporaryFolder folder;
        for (const std::string item : {"tmpfs inside\\", "bind-inside", "is-a-mount", "plain"}) {
            folder.write(item + "/own", "x");
        }
        std::filesystem::create_directories(folder / "tmpfs inside\\/mounted");
        std::filesystem::create_directories(folder / "bind-inside/bound");
        folder.write("outside/shared", "shared");
        std::vector<std::pair<std::string, std::int64_t>> staged;
        for (const std::string item : {"tmpfs inside\\", "bind-inside", "is-a-mount", "plain"}) {
            staged.emplace_back(folder / item, 1);
        }
        folder.write("remove.sh", StagingExport::shellScript(staged, system_clock::now(), "/nonexistent-home").text);
        // Runs in the namespace: the mounts, the script, and the checks of what lies on the mounts.
        folder.write("run.sh",
            "cd \"$1\" || exit 70\n"
            "mount -t tmpfs none 'tmpfs inside\\/mounted' 2>/dev/null || exit 77\n"
            "mount --bind outside bind-inside/bound 2>/dev/null || exit 77\n"
            "mount -t tmpfs none is-a-mount 2>/dev/null || exit 77\n"
            "echo keep > 'tmpfs inside\\/mounted/file' && echo keep > is-a-mount/file || exit 71\n"
            "\"$2\" remove.sh 2> messages\n"
            "test -f 'tmpfs inside\\/mounted/file' && test -f is-a-mount/file || exit 10\n");
        const std::string command
            = unshare + " sh '" + folder.path() + "/run.sh' '" + folder.path() + "' " + shell + " 2>/dev/null";
        const int status = std::system(command.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) == 77 || WEXITSTATUS(status) == 1) {
            GTEST_SKIP() << "mounting is not permitted here: no private mount namespace";
        }
        // unshare answers 1 when it may not make the namespace.
        EXPECT_EQ(WEXITSTATUS(status), 0) << "10: the script removed a file on a mounted file system";
        EXPECT_EQ(folder.read("outside/shared"), "shared");
        for (const std::string item : {"tmpfs inside\\", "bind-inside", "is-a-mount"}) {
            EXPECT_TRUE(std::filesystem::exists(folder / (item + "/own"))) << item;
            EXPECT_NE(
                folder.read("messages").find("Skipped " + folder / item + ": a file system is mounted at or inside it"),
                std::string::npos)
                << folder.read("messages");
        }
        EXPECT_FALSE(std::filesystem::exists(folder / "plain"));
    }
}

} // namespace
} // namespace bytemere
