#include "core/decisions/StagingExport.h"
#include "core/platform/RemoveTree.h"
#include "core/platform/Trash.h"

#include "tests/support/TemporaryFolder.h"
#include "tests/support/Unprivileged.h"

#include <QLocale>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

namespace fs = std::filesystem;
using std::chrono::system_clock;

const std::string exportHome = "/home/me";

// The ways a user may run the saved script: by a shell named on the command line, or by its #! line.
struct Shell {
    std::string name;
    std::string command; // put before the script's path
};

// Whether the shell is installed: one that is not is not run.
bool hasShell(const std::string& shell)
{
    return std::system(("command -v " + shell + " >/dev/null 2>&1").c_str()) == 0;
}

// The shells that run the saved script by name, zsh among them where it is installed.
std::vector<std::string> namedShells(std::vector<std::string> shells)
{
    if (hasShell("zsh")) {
        shells.emplace_back("zsh");
    }
    return shells;
}

const std::vector<Shell> shells = [] {
    std::vector<Shell> all {
        {"sh", "sh"}, {"dash", "dash"}, {"bash", "bash"}, {"bash --posix", "bash --posix"}, {"by its #! line", ""}};
    if (hasShell("zsh")) {
        all.push_back({"zsh", "zsh"});
    }
    if (hasShell("busybox")) {
        all.push_back({"BusyBox sh", "busybox sh"});
    }
    return all;
}();

struct ScriptRun {
    int status = -1; // -1 when the shell did not exit normally
    std::string messages;
};

// Writes the script into the folder and runs it there with `shell`, its messages kept apart.
// `environment` comes before the command ("LC_ALL=C.UTF-8 ").
ScriptRun runScript(const testing::TemporaryFolder& folder, const std::string& text, const Shell& shell,
    const std::string& environment = "")
{
    const std::string script = folder.write("remove.sh", text);
    fs::permissions(script, fs::perms(0755));
    const std::string messages = folder / "messages";
    const int status = std::system(
        ("cd '" + folder.path() + "' && " + environment + shell.command + " '" + script + "' 2>'" + messages + "'")
            .c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, folder.read("messages")};
}

std::vector<std::pair<std::string, std::int64_t>> itemsAt(const std::vector<std::string>& paths)
{
    std::vector<std::pair<std::string, std::int64_t>> items;
    for (const std::string& path : paths) {
        items.emplace_back(path, 1);
    }
    return items;
}

std::string scriptFor(const std::vector<std::string>& paths)
{
    return StagingExport::shellScript(itemsAt(paths), system_clock::now(), "/nonexistent-home").text;
}

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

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
    // The script drops what a shell's start-up files defined, then names its programs by a PATH of its own,
    // before anything else runs.
    EXPECT_TRUE(script.text.starts_with(header + "# An alias or a function that a shell's start-up files made"))
        << script.text;
    EXPECT_TRUE(contains(script.text,
        "\nesac\n# The programs below are the system's own, whatever PATH the script was started with.\n"
        "PATH=/usr/bin:/bin\nexport PATH\n"))
        << script.text;
    EXPECT_TRUE(script.text.ends_with("\n}\n" + items)) << script.text;
    EXPECT_TRUE(script.refused.empty());
    const std::string empty = StagingExport::shellScript({}, at(1714555800), exportHome).text;
    EXPECT_EQ(empty + items, script.text);
}

TEST(StagingExportTest, LeavesOutPathsItWouldNotRemove)
{
    const RemovalScript script
        = StagingExport::shellScript({{"/home/me/ok", 1}, {"/home/me/../../etc", 1}, {"relative", 1}, {"/home/me", 1},
                                         {"/usr", 1}, {"/home/me/Bilder", 1}, {"/home/me/a/", 1}, {"/data", 1}},
            at(0), exportHome, ProtectedFolders {{}, {"/home/me/Bilder", "/data/Musik"}, {}});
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
            "/home/me/../../etc", "relative", "/home/me", "/usr", "/home/me/Bilder", "/home/me/a/", "/data"}));
    EXPECT_EQ(script.refused[2].second,
        "\u201C~\u201D is a system or top-level folder. Bytemere won't stage it, "
        "but you can stage things inside it.");
}

// The script removes exactly the staged items, whatever bytes their names hold, whatever shell runs it.
TEST(StagingExportTest, ScriptRemovesExactlyTheStagedItemsUnderEveryShell)
{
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
    for (const Shell& shell : shells) {
        SCOPED_TRACE(shell.name);
        testing::TemporaryFolder folder;
        const std::string root = folder / "tree";
        std::vector<std::string> staged;
        std::set<std::string> kept;
        for (const std::string& name : names) {
            // Each staged item has a sibling that shares its name's start, and a folder with content.
            folder.write("tree/" + name + "/inner/file", "x");
            folder.write("tree/" + name + " kept", "keep me");
            staged.push_back(root + "/" + name);
            kept.insert(root + "/" + name + " kept");
        }
        folder.write("tree/kept file", "keep");
        kept.insert(root + "/kept file");

        const RemovalScript script
            = StagingExport::shellScript(itemsAt(staged), system_clock::now(), "/nonexistent-home");
        ASSERT_TRUE(script.refused.empty());
        const ScriptRun run = runScript(folder, script.text, shell, "LC_ALL=C.UTF-8 ");
        EXPECT_EQ(run.status, 0) << run.messages;
        EXPECT_EQ(run.messages, "");

        std::set<std::string> left;
        for (const auto& entry : fs::directory_iterator(root)) {
            left.insert(entry.path().string());
        }
        EXPECT_EQ(left, kept);
        EXPECT_FALSE(fs::exists(folder / "pwned"));
        EXPECT_FALSE(fs::exists(folder / "x"));
    }
}

// While the script runs, a swapper exchanges a folder above the staged items with a link to an outside
// folder that holds folders of the same names, over and over (bash's own pwd -P answered from the text
// of the last cd, so its check passed while the shell stood in the outside folder). Under every shell
// nothing outside changes, every staged item still there is whole and named in a message, no other
// item is, and the script answers non-zero when any is left.
TEST(StagingExportTest, ScriptNeverLeavesTheStagedSetWhileAFolderAboveIsSwappedForALink)
{
    constexpr int itemCount = 80;
    // sh, dash, bash and zsh: bash --posix and the #! line run the same cd and pwd as bash and sh.
    for (const std::string& name : namedShells({"sh", "dash", "bash"})) {
        const Shell shell {name, name};
        SCOPED_TRACE(shell.name);
        testing::TemporaryFolder folder;
        std::vector<std::string> staged;
        for (int i = 0; i < itemCount; ++i) {
            const std::string name = "in/item-" + std::to_string(i);
            folder.write("up/" + name + "/file", "staged");
            folder.write("out/" + name + "/file", "outside");
            staged.push_back(folder / ("up/" + name));
        }
        fs::create_directory_symlink(folder / "out", folder / "link");
        const std::string script = scriptFor(staged);

        const std::string up = folder / "up";
        const std::string link = folder / "link";
        std::atomic<bool> done = false;
        std::atomic<int> refusal = 0;
        std::thread swapper([&] {
            // Stops with the folder back in its place: after an even number of exchanges.
            bool swapped = false;
            while (!done || swapped) {
                if (::renameat2(AT_FDCWD, up.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) != 0) {
                    refusal = errno;
                    return;
                }
                swapped = !swapped;
            }
        });
        const ScriptRun run = runScript(folder, script, shell);
        done = true;
        swapper.join();
        if (refusal == EINVAL || refusal == ENOSYS) {
            GTEST_SKIP() << "this file system cannot exchange two names at once";
        }
        ASSERT_EQ(refusal, 0);
        ASSERT_FALSE(fs::is_symlink(up));

        int left = 0;
        for (int i = 0; i < itemCount; ++i) {
            const std::string name = "in/item-" + std::to_string(i);
            EXPECT_EQ(folder.read("out/" + name + "/file"), "outside") << name;
            if (fs::exists(folder / ("up/" + name))) {
                ++left;
                EXPECT_EQ(folder.read("up/" + name + "/file"), "staged") << name;
                EXPECT_TRUE(contains(run.messages, "Skipped " + staged[static_cast<std::size_t>(i)] + ": "))
                    << name << "\n"
                    << run.messages;
            }
        }
        std::size_t messages = 0;
        for (std::size_t at = run.messages.find("Skipped "); at != std::string::npos;
             at = run.messages.find("Skipped ", at + 1)) {
            ++messages;
        }
        EXPECT_EQ(messages, static_cast<std::size_t>(left)) << run.messages;
        EXPECT_EQ(run.status, left == 0 ? 0 : 1) << run.messages;
    }
}

// An item that fails early (rm may not remove what is inside it, or a folder above it is a link) leaves
// the script's last line to succeed, yet the script answers non-zero, and every message names its item
// by its full path, backslashes and all. With every item gone, and with none, it answers zero. Root may remove
// anything, so the script runs as an unprivileged user.
TEST(StagingExportTest, ScriptAnswersNonZeroWhenAnyItemFailedAndNamesIt)
{
    for (const Shell& shell : shells) {
        SCOPED_TRACE(shell.name);
        testing::TemporaryFolder folder;
        fs::permissions(folder.path(), fs::perms(0755));
        folder.write("open/locked/file", "x");
        folder.write("open/free", "x");
        folder.write("open/also free", "x");
        folder.write("real/linked\\c \\n", "x");
        fs::create_directory_symlink(folder / "real", folder / "link");
        fs::permissions(folder / "open", fs::perms::all);
        fs::permissions(folder / "open/locked", fs::perms(0555));
        const std::string messages = folder / "open/messages";
        const auto run = [&](const std::vector<std::string>& items) {
            const std::string script = folder.write("remove.sh", scriptFor(items));
            fs::permissions(script, fs::perms(0755));
            const int status = testing::runUnprivileged([&] {
                const int shellStatus = std::system(
                    ("cd '" + folder.path() + "' && " + shell.command + " '" + script + "' 2>'" + messages + "'")
                        .c_str());
                return WIFEXITED(shellStatus) ? WEXITSTATUS(shellStatus) : 99;
            });
            return ScriptRun {status, folder.read("open/messages")};
        };

        const std::string locked = folder / "open/locked";
        const std::string linked = folder / "link/linked\\c \\n";
        const ScriptRun failing = run({locked, linked, folder / "open/free"});
        ASSERT_NE(failing.status, 100) << "could not drop root";
        EXPECT_EQ(failing.status, 1) << failing.messages;
        EXPECT_TRUE(contains(failing.messages, "Failed " + locked + ": rm could not remove it")) << failing.messages;
        EXPECT_TRUE(contains(failing.messages, "Skipped " + linked + ": a folder above it was replaced by a link"))
            << failing.messages;
        EXPECT_EQ(folder.read("open/locked/file"), "x");
        EXPECT_EQ(folder.read("real/linked\\c \\n"), "x");
        EXPECT_FALSE(fs::exists(folder / "open/free"));

        const ScriptRun passing = run({folder / "open/also free"});
        EXPECT_EQ(passing.status, 0) << passing.messages;
        EXPECT_FALSE(fs::exists(folder / "open/also free"));
        EXPECT_EQ(run({}).status, 0);
    }
}

// A PATH that holds "." or an empty entry names the folder the shell stands in, which the script enters
// to remove each item: an awk or rm planted there, or in the folder the script is started from, would
// run instead of the system's. The script sets its own PATH, so none of them runs and every item goes,
// under every shell and for every such PATH, also when one user runs it over a folder of another's
// (the planted programs then belong to the folder's owner).
TEST(StagingExportTest, ScriptRunsNoProgramPlantedWhereAPathEntryOfTheCallerPoints)
{
    const std::vector<std::string> callerPaths {
        ".:/usr/bin:/bin", ":/usr/bin:/bin", "/usr/bin::/bin", "/nonexistent:.:/usr/local/bin:/usr/bin:/bin"};
    const std::vector<std::string> planted {"awk", "rm", "pwd", "cat"};
    for (const bool acrossUsers : {false, true}) {
        if (acrossUsers && ::geteuid() != 0) {
            GTEST_SKIP() << "not run across users: only root can run the script as another user here";
        }
        for (const Shell& shell : shells) {
            for (const std::string& callerPath : callerPaths) {
                SCOPED_TRACE(shell.name + " with PATH=" + callerPath + (acrossUsers ? ", as another user" : ""));
                testing::TemporaryFolder folder;
                fs::permissions(folder.path(), fs::perms::all);
                const std::string ran = folder / "ran";
                std::vector<std::string> staged;
                for (const std::string place : {"work", "tree", "tree/inner"}) {
                    fs::create_directories(folder / place);
                    fs::permissions(folder / place, fs::perms::all);
                    for (const std::string& program : planted) {
                        const std::string file = folder.write(place + "/" + program,
                            "#!/bin/sh\necho \"" + program + " in " + place + "\" >>'" + ran + "'\n");
                        fs::permissions(file, fs::perms(0755));
                    }
                    const std::string item = folder.write(place + "/item", "staged");
                    fs::permissions(item, fs::perms(0666));
                    staged.push_back(item);
                }
                const std::string script = folder.write("remove.sh", scriptFor(staged));
                fs::permissions(script, fs::perms(0755));
                const std::string messages = folder / "messages";
                const std::string command = "cd '" + folder.path() + "/work' && PATH='" + callerPath + "' "
                    + shell.command + " '" + script + "' 2>'" + messages + "'";
                const auto runShell = [&] {
                    const int status = std::system(command.c_str());
                    return WIFEXITED(status) ? WEXITSTATUS(status) : 99;
                };
                const int status = acrossUsers ? testing::runUnprivileged(runShell) : runShell();
                if (acrossUsers && status == 100) {
                    GTEST_SKIP() << "this test cannot drop to an unprivileged user here";
                }

                EXPECT_FALSE(fs::exists(ran)) << folder.read("ran");
                EXPECT_EQ(status, 0) << folder.read("messages");
                for (const std::string& item : staged) {
                    EXPECT_FALSE(fs::exists(item)) << item;
                }
            }
        }
    }
}

// Opens a folder whose path may pass PATH_MAX, one name at a time; -1 when it cannot.
int openFolder(const std::string& path)
{
    int fd = ::open("/", O_PATH | O_DIRECTORY);
    std::size_t at = 1;
    while (fd >= 0 && at < path.size()) {
        const std::size_t slash = std::min(path.find('/', at), path.size());
        const int next = ::openat(fd, path.substr(at, slash - at).c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW);
        ::close(fd);
        fd = next;
        at = slash + 1;
    }
    return fd;
}

// Makes the folders of a path that may pass PATH_MAX below an existing folder, one name at a time.
void makeFolders(const std::string& existing, const std::string& below)
{
    int fd = openFolder(existing);
    std::size_t at = 0;
    while (fd >= 0 && at < below.size()) {
        const std::size_t slash = std::min(below.find('/', at), below.size());
        const std::string name = below.substr(at, slash - at);
        (void)::mkdirat(fd, name.c_str(), 0755);
        const int next = ::openat(fd, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW);
        ::close(fd);
        fd = next;
        at = slash + 1;
    }
    ASSERT_GE(fd, 0) << "cannot make " << below;
    ::close(fd);
}

bool folderExists(const std::string& path)
{
    const int fd = openFolder(path);
    if (fd >= 0) {
        ::close(fd);
    }
    return fd >= 0;
}

// A shell can enter a folder and name it with getcwd only while its path fits in PATH_MAX, NUL
// included. An item below a folder of 4095 bytes goes; one below a folder of 4096 bytes is skipped, and
// the message says why (it used to blame a link). The names are of two-byte characters and the locale
// UTF-8, in which bash counts characters unless told otherwise.
TEST(StagingExportTest, ScriptSaysItSkipsItemsBelowFoldersPastPathMax)
{
    for (const Shell& shell : shells) {
        SCOPED_TRACE(shell.name);
        testing::TemporaryFolder folder;
        std::string below = "deep";
        std::string wide;
        for (int i = 0; i < 100; ++i) {
            wide += "\xC3\xA9";
        }
        while (folder.path().size() + 1 + below.size() + 1 + wide.size() < 4075) {
            below += "/" + wide;
        }
        const std::size_t near = folder.path().size() + 1 + below.size();
        const std::string fits = below + "/" + std::string(4095 - near - 1, 'f');
        const std::string tooLong = below + "/" + std::string(4096 - near - 1, 'g');
        ASSERT_EQ((folder / fits).size(), 4095u);
        ASSERT_EQ((folder / tooLong).size(), 4096u);
        makeFolders(folder.path(), fits + "/item/inner");
        makeFolders(folder.path(), tooLong + "/item/inner");

        const ScriptRun run = runScript(
            folder, scriptFor({folder / (fits + "/item"), folder / (tooLong + "/item")}), shell, "LC_ALL=C.UTF-8 ");
        EXPECT_FALSE(folderExists(folder / (fits + "/item"))) << run.messages;
        EXPECT_TRUE(folderExists(folder / (tooLong + "/item/inner")));
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(contains(run.messages,
            "Skipped " + folder / (tooLong + "/item")
                + ": the path of the folder above it is longer than a shell can check (4095 bytes); nothing was "
                  "removed."))
            << run.messages;
        EXPECT_FALSE(contains(run.messages, "replaced by a link")) << run.messages;
        // Too deep for the temporary folder's own clean-up.
        EXPECT_EQ(platform::removeTree(folder / "deep"), std::nullopt);
    }
}

// An item with a file system mounted at or inside it (a tmpfs under a name the mount table escapes, a
// bind mount of a folder of the same file system, a mount at the item itself) is skipped whole, with a
// message, under dash and bash; the others go. Mounting needs root in a private mount namespace
// (unshare -m, or -rm for a user of its own); where the system gives none the test skips.
TEST(StagingExportTest, ScriptSkipsItemsWithAFileSystemMountedInside)
{
    const std::string unshare = ::geteuid() == 0 ? "unshare -m" : "unshare -rm";
    for (const std::string& shell : namedShells({"dash", "bash"})) {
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

// With the mount table out of sight (/proc hidden under a tmpfs in a private mount namespace, or a
// mountinfo there that is empty), no item can be checked for mounts inside it: under every shell each
// item is skipped with that reason, the folder bound inside one of them keeps its files, and the script
// answers non-zero. (bash took the failed redirection of a missing table for "nothing mounted".)
TEST(StagingExportTest, ScriptSkipsEveryItemWhenTheMountTableCannotBeRead)
{
    const std::string unshare = ::geteuid() == 0 ? "unshare -m" : "unshare -rm";
    for (const std::string table : {"hidden", "empty"}) {
        for (const Shell& shell : shells) {
            SCOPED_TRACE(table + " table, " + shell.name);
            testing::TemporaryFolder folder;
            folder.write("bound-inside/own", "x");
            folder.write("plain/own", "x");
            folder.write("outside/shared", "shared");
            fs::create_directories(folder / "bound-inside/bound");
            const std::string bound = folder / "bound-inside";
            const std::string plain = folder / "plain";
            folder.write("remove.sh", scriptFor({bound, plain}));
            fs::permissions(folder / "remove.sh", fs::perms(0755));
            // Runs in the namespace: the mounts, then the script with its status kept.
            folder.write("run.sh",
                "cd \"$1\" || exit 70\n"
                "mount --bind outside bound-inside/bound 2>/dev/null || exit 77\n"
                "mount -t tmpfs none /proc 2>/dev/null || exit 77\n"
                    + std::string(table == "empty" ? "mkdir /proc/self && : > /proc/self/mountinfo || exit 71\n" : "")
                    + "$2 \"$1/remove.sh\" 2> messages\n"
                      "echo $? > status\n");
            const std::string command = unshare + " sh '" + folder.path() + "/run.sh' '" + folder.path() + "' '"
                + shell.command + "' 2>/dev/null";
            const int status = std::system(command.c_str());
            // unshare answers 1 when it may not make the namespace.
            if (!WIFEXITED(status) || WEXITSTATUS(status) == 77 || WEXITSTATUS(status) == 1) {
                GTEST_SKIP() << "mounting is not permitted here: no private mount namespace";
            }
            ASSERT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(folder.read("outside/shared"), "shared");
            EXPECT_EQ(folder.read("bound-inside/own"), "x");
            EXPECT_EQ(folder.read("plain/own"), "x");
            EXPECT_EQ(folder.read("status"), "1\n");
            const std::string messages = folder.read("messages");
            for (const std::string& item : {bound, plain}) {
                EXPECT_TRUE(contains(messages, "Skipped " + item + ": the mount table could not be read")) << messages;
            }
        }
    }
}

// A bind mount over a folder above a staged item (as a chroot session binds the home over its own copy of
// it) leaves the item's path, /bin/pwd's answer and every mount below the folder as they were: the
// identities the script recorded when it was saved, and those of the protected folders it carries, tell
// the folders apart. Under every shell an item that is now a protected folder, or another object than the
// one saved, is skipped and named, the rest goes, and the script answers non-zero.
TEST(StagingExportTest, ScriptSkipsItemsABindMountAboveThemReplaced)
{
    const std::string unshare = ::geteuid() == 0 ? "unshare -m" : "unshare -rm";
    for (const std::string& shell : namedShells({"sh", "dash", "bash"})) {
        SCOPED_TRACE(shell);
        testing::TemporaryFolder folder;
        folder.write("home/Documents/thesis", "thesis");
        folder.write("home/Pictures/photo", "photo");
        folder.write("home/notes/own", "own");
        // The chroot's copy of the home: a plain Documents and notes, no Pictures yet.
        folder.write("chroot/home/u/Documents/draft", "draft");
        folder.write("chroot/home/u/notes/copy", "copy");
        folder.write("plain/own", "x");
        const std::string home = folder / "home";
        const std::string copy = folder / "chroot/home/u";
        const platform::Trash trash(home + "/.local/share/Trash", 1000);
        const ProtectedFolders folders = ProtectedFolders::forUser(home, folder / "config", trash);
        const RemovalScript script = StagingExport::shellScript(
            itemsAt({copy + "/Documents", copy + "/Pictures", copy + "/notes", folder / "plain"}), system_clock::now(),
            home, folders);
        ASSERT_TRUE(script.refused.empty());
        struct stat above { };
        struct stat item { };
        ASSERT_EQ(::stat(copy.c_str(), &above), 0);
        ASSERT_EQ(::lstat((copy + "/Documents").c_str(), &item), 0);
        EXPECT_TRUE(contains(script.text,
            "rm -rf -- '" + copy + "/Documents' " + std::to_string(above.st_dev) + ":" + std::to_string(above.st_ino)
                + "/" + std::to_string(item.st_dev) + ":" + std::to_string(item.st_ino) + "\n"))
            << script.text;
        // Nothing was at Pictures: no identity to record.
        EXPECT_TRUE(contains(script.text, "rm -rf -- '" + copy + "/Pictures'\n"));

        folder.write("remove.sh", script.text);
        folder.write("run.sh",
            "cd \"$1\" || exit 70\n"
            "mount --bind home chroot/home/u 2>/dev/null || exit 77\n"
            "\"$2\" remove.sh 2> messages\n"
            "echo $? > status\n");
        const int status = std::system(
            (unshare + " sh '" + folder.path() + "/run.sh' '" + folder.path() + "' " + shell + " 2>/dev/null").c_str());
        // unshare answers 1 when it may not make the namespace.
        if (!WIFEXITED(status) || WEXITSTATUS(status) == 77 || WEXITSTATUS(status) == 1) {
            GTEST_SKIP() << "mounting is not permitted here: no private mount namespace";
        }
        ASSERT_EQ(WEXITSTATUS(status), 0);
        const std::string messages = folder.read("messages");
        EXPECT_EQ(folder.read("home/Documents/thesis"), "thesis") << messages;
        EXPECT_EQ(folder.read("home/Pictures/photo"), "photo") << messages;
        EXPECT_EQ(folder.read("home/notes/own"), "own") << messages;
        EXPECT_FALSE(fs::exists(folder / "plain"));
        EXPECT_EQ(folder.read("status"), "1\n");
        for (const char* name : {"Documents", "Pictures"}) {
            EXPECT_TRUE(contains(messages,
                "Skipped " + copy + "/" + name + ": it is a folder Bytemere protects, reached by another path"))
                << messages;
        }
        EXPECT_TRUE(contains(messages, "Skipped " + copy + "/notes: it or the folder above it is not the one it was"))
            << messages;
        // The chroot's own copy lay hidden under the bind, untouched.
        EXPECT_EQ(folder.read("chroot/home/u/Documents/draft"), "draft");
    }
}

// A home with two of the user's folders and a folder of theirs kept outside it (Videos, configured in
// user-dirs.dirs), and a staged build folder: what the tests of the saved identities run on.
struct ProtectedHome {
    explicit ProtectedHome(const testing::TemporaryFolder& folder)
        : home(folder / "home")
    {
        folder.write("home/Documents/thesis", "thesis");
        folder.write("home/Music/song", "song");
        folder.write("data/videos/clip", "clip");
        folder.write("home/proj/build/out/file", "built");
        folder.write("config/user-dirs.dirs", "XDG_VIDEOS_DIR=\"" + folder / "data/videos" + "\"\n");
        folders
            = ProtectedFolders::forUser(home, folder / "config", platform::Trash(home + "/.local/share/Trash", 1000));
    }

    // The saved script for these items, each checked to get its line.
    [[nodiscard]] std::string script(const std::vector<std::string>& items) const
    {
        const RemovalScript saved = StagingExport::shellScript(itemsAt(items), system_clock::now(), home, folders);
        EXPECT_TRUE(saved.refused.empty());
        return saved.text;
    }

    std::string home;
    ProtectedFolders folders;
};

// The saved lines on a plain disk (no mount needed): the identities taken when the script was saved and
// the protected ones it carries decide, when each line runs, whether its item goes. Under sh, dash, bash
// and zsh, an item that is still the one saved goes, also when a folder in it vanishes while the script
// searches it for protected folders (a build at work); one replaced by another folder after the save, or
// below a folder that was, is skipped; so is one that is now a protected folder, or holds one (moved
// into it after the save: one in the home, and one kept outside it), each with its message, its
// content kept, and the script answers non-zero.
TEST(StagingExportTest, ScriptRemovesOnlyTheSavedItemAndNothingThatHoldsAProtectedFolder)
{
    const std::string changed = "it or the folder above it is not the one it was when this script was saved";
    const std::string isProtected = "it is a folder Bytemere protects, reached by another path";
    const std::string holdsProtected = "it holds a folder Bytemere protects";
    struct Case {
        std::string name;
        std::string after; // what a shell command does after the save, in the test's folder
        std::string reason; // why the item is skipped; empty when it goes
        std::vector<std::string> kept; // files there afterwards, as path and content
        // A folder that vanishes once the folder above it has been listed to its end, whichever program
        // lists it; empty for none.
        std::string vanishing = {};
    };
    const std::vector<Case> cases {
        {"unchanged", ":", "", {}},
        {"with a folder that vanishes during the search", "mkdir home/proj/build/out/tmp", "", {},
            "home/proj/build/out/tmp"},
        {"replaced by another folder", "mv home/proj/build home/proj/old && mkdir -p home/proj/build/new", changed,
            {"home/proj/old/out/file", "home/proj/build/new"}},
        {"below a folder that was replaced", "mv home/proj home/other && mkdir -p home/proj/build/new", changed,
            {"home/other/build/out/file", "home/proj/build/new"}},
        {"now ~/Documents", "mv home/proj/build home/proj/old && mv home/Documents home/proj/build", isProtected,
            {"home/proj/build/thesis", "home/proj/old/out/file"}},
        {"holding ~/Music", "mv home/Music home/proj/build/out/Music", holdsProtected,
            {"home/proj/build/out/Music/song", "home/proj/build/out/file"}},
        {"holding a user folder kept outside the home", "mv data/videos home/proj/build/videos", holdsProtected,
            {"home/proj/build/videos/clip", "home/proj/build/out/file"}},
    };
    for (const std::string& shell : namedShells({"sh", "dash", "bash"})) {
        if (!hasShell(shell)) {
            continue;
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(shell + ", the item " + c.name);
            testing::TemporaryFolder folder;
            const ProtectedHome fixture(folder);
            const std::string item = fixture.home + "/proj/build";
            const std::string script = fixture.script({item});
            ASSERT_EQ(std::system(("cd '" + folder.path() + "' && " + c.after).c_str()), 0);

            std::string environment;
            if (!c.vanishing.empty()) {
                ASSERT_TRUE(fs::exists(BYTEMERE_VANISH_AFTER_LISTING));
                environment = std::string("LD_PRELOAD='") + BYTEMERE_VANISH_AFTER_LISTING + "' BYTEMERE_VANISH_LISTED='"
                    + folder / fs::path(c.vanishing).parent_path().string() + "' BYTEMERE_VANISH='"
                    + folder / c.vanishing + "' ";
            }
            const ScriptRun run = runScript(folder, script, {shell, shell}, environment);
            if (c.reason.empty()) {
                EXPECT_EQ(run.status, 0) << run.messages;
                EXPECT_EQ(run.messages, "");
                EXPECT_FALSE(fs::exists(item));
                continue;
            }
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.messages, "Skipped " + item + ": " + c.reason + "; nothing was removed.\n");
            for (const std::string& kept : c.kept) {
                EXPECT_TRUE(fs::exists(folder / kept)) << kept;
            }
        }
    }
}

// A shell runs its user's start-up files before the script: zsh its .zshenv (in ZDOTDIR, else the home),
// bash the file BASH_ENV names (in POSIX mode none: ENV only when interactive), and bash takes functions
// from the environment too. Whatever they define in the place of the commands the script runs (a find that
// finds nothing, an awk that passes all, an exec that runs nothing, or the words that would drop them as
// aliases), and whatever options they set (an error ends the shell, an unset variable is one, > does not
// overwrite, expansions are split or taken as patterns, an unmatched pattern is an error), under every
// shell the staged folder that holds ~/Music is skipped, named, and keeps it, the other item goes, and the
// script answers 1, as under plain sh.
TEST(StagingExportTest, ScriptRunsItsOwnCommandsWhateverTheShellsStartUpFilesDefineOrSet)
{
    struct Case {
        std::string name;
        std::string definitions; // read by zsh and by bash at start-up, in a syntax both take
        std::string environment = {}; // before the command
        std::string zshOptions = {}; // .zshenv's first lines
        std::string bashOptions = {}; // BASH_ENV's first lines
    };
    const std::vector<Case> cases {
        {"find, a function that finds nothing", "find() { :; }\n"},
        {"awk, an alias for true", "alias awk=true\n"},
        {"stat, a function that answers other identities", "stat() { printf '1:1 1:2 '; }\n"},
        {"exec, a function that runs nothing", "exec() { :; }\n"},
        {"cd, a function that goes nowhere", "cd() { :; }\n"},
        {"rm, an alias for echo", "alias rm=echo\n"},
        {"the words that drop them, as aliases, with find a function",
            "alias unhash=: emulate=: unalias=: unset=: read=: declare=: builtin=: command=:\nfind() { :; }\n"},
        {"find, a function in the environment", "", "env 'BASH_FUNC_find%%=() { :; }' "},
        {"ERR_EXIT and set -e", "", "", "setopt ERR_EXIT\n", "set -e\n"},
        {"NO_UNSET and set -u", "", "", "setopt NO_UNSET\n", "set -u\n"},
        {"NO_CLOBBER and set -C", "", "", "setopt NO_CLOBBER\n", "set -C\n"},
        {"GLOB_SUBST and failglob", "", "", "setopt GLOB_SUBST\n", "shopt -s failglob\n"},
        {"SH_WORD_SPLIT and set -k", "", "", "setopt SH_WORD_SPLIT\n", "set -k\n"},
        {"every option at once, with a function to drop", "find() { :; }\n", "",
            "setopt ERR_EXIT NO_UNSET NO_CLOBBER GLOB_SUBST SH_WORD_SPLIT\n", "set -euCk\nshopt -s failglob\n"},
    };
    for (const Shell& shell : shells) {
        for (const Case& c : cases) {
            SCOPED_TRACE(shell.name + ", " + c.name);
            testing::TemporaryFolder folder;
            const ProtectedHome fixture(folder);
            folder.write("home/proj/cache/file", "cached");
            const std::string build = fixture.home + "/proj/build";
            const std::string script = fixture.script({build, fixture.home + "/proj/cache"});
            fs::rename(fixture.home + "/Music", build + "/out/Music");
            const std::string startUp = folder / "start-up";
            folder.write("start-up/.zshenv", c.zshOptions + c.definitions);
            folder.write("start-up/bash-env", "shopt -s expand_aliases\n" + c.bashOptions + c.definitions);
            const std::string environment = "HOME='" + startUp + "' ZDOTDIR='" + startUp + "' BASH_ENV='" + startUp
                + "/bash-env' ENV='" + startUp + "/bash-env' " + c.environment;

            const ScriptRun run = runScript(folder, script, shell, environment);
            EXPECT_EQ(run.status, 1) << run.messages;
            EXPECT_EQ(run.messages,
                "Skipped " + build + ": it holds a folder Bytemere protects; nothing was removed.\n");
            EXPECT_EQ(folder.read("home/proj/build/out/Music/song"), "song");
            EXPECT_EQ(folder.read("home/proj/build/out/file"), "built");
            EXPECT_FALSE(fs::exists(folder / "home/proj/cache"));
        }
    }
}

// Permission bits can keep part of an item from the search for protected folders: the item is skipped
// whole with that reason, not removed as far as rm gets. Root reads everything, so the script runs as an
// unprivileged user.
TEST(StagingExportTest, ScriptSkipsAnItemItCannotSearchWhole)
{
    for (const std::string& shell : namedShells({"sh", "dash", "bash"})) {
        if (!hasShell(shell)) {
            continue;
        }
        SCOPED_TRACE(shell);
        testing::TemporaryFolder folder;
        fs::permissions(folder.path(), fs::perms(0755));
        const ProtectedHome fixture(folder);
        folder.write("home/proj/build/closed/file", "x");
        fs::permissions(folder / "home/proj/build/closed", fs::perms::none);
        fs::create_directories(folder / "open");
        fs::permissions(folder / "open", fs::perms::all);
        const std::string item = fixture.home + "/proj/build";
        const std::string script = folder.write("remove.sh", fixture.script({item}));
        const std::string messages = folder / "open/messages";
        const int status = testing::runUnprivileged([&] {
            const int shellStatus = std::system((shell + " '" + script + "' 2>'" + messages + "'").c_str());
            return WIFEXITED(shellStatus) ? WEXITSTATUS(shellStatus) : 99;
        });
        ASSERT_NE(status, 100) << "could not drop root";
        EXPECT_EQ(status, 1);
        EXPECT_TRUE(contains(folder.read("open/messages"),
            "Skipped " + item
                + ": not all of it could be searched for folders Bytemere protects; nothing was removed.\n"))
            << folder.read("open/messages");
        EXPECT_EQ(folder.read("home/proj/build/out/file"), "built");
    }
}

// A process of the user's own may swap folders while a line runs. The script reads the mount table
// between its first checks and rm; here the table is held back (a FIFO in its place, in a private mount
// namespace) and, while the script waits for it, ~/Documents takes the staged folder's name and ~/Music
// moves to a staged path that was empty when the script was saved and started. Under sh, dash and bash
// the item is looked at again after the table: both are skipped, named, and keep their files.
TEST(StagingExportTest, ScriptLooksAtTheItemAfterReadingTheMountTable)
{
    const std::string unshare = ::geteuid() == 0 ? "unshare -m" : "unshare -rm";
    for (const std::string& shell : namedShells({"sh", "dash", "bash"})) {
        if (!hasShell(shell)) {
            continue;
        }
        SCOPED_TRACE(shell);
        testing::TemporaryFolder folder;
        const ProtectedHome fixture(folder);
        const std::string build = fixture.home + "/proj/build";
        const std::string vacant = fixture.home + "/proj/vacant";
        folder.write("remove.sh", fixture.script({build, vacant}));
        // Runs in the namespace: each time the script opens the table, one swap, then the table.
        folder.write("run.sh",
            "cd \"$1\" || exit 70\n"
            "mount -t tmpfs none /proc 2>/dev/null || exit 77\n"
            "mkdir /proc/self && mkfifo /proc/self/mountinfo || exit 71\n"
            "\"$2\" remove.sh 2> messages &\n"
            "for swap in 'mv home/proj/build home/proj/old && mv home/Documents home/proj/build' "
            "'mv home/Music home/proj/vacant'; do\n"
            "    exec 3> /proc/self/mountinfo || exit 72\n"
            "    eval \"$swap\" || exit 73\n"
            "    echo '1 1 0:1 / / rw - tmpfs none rw' >&3\n"
            "    exec 3>&-\n"
            // A new FIFO for the next item: the last one's awk may still hold the old one open.
            "    rm /proc/self/mountinfo && mkfifo /proc/self/mountinfo || exit 74\n"
            "done\n"
            "wait $!\n"
            "echo $? > status\n");
        // The timeout ends a script that stopped reading the table before the swaps.
        const int status = std::system(("timeout 120 " + unshare + " sh '" + folder.path() + "/run.sh' '"
            + folder.path() + "' " + shell + " 2>/dev/null")
                                           .c_str());
        // unshare answers 1 when it may not make the namespace.
        if (!WIFEXITED(status) || WEXITSTATUS(status) == 77 || WEXITSTATUS(status) == 1) {
            GTEST_SKIP() << "mounting is not permitted here: no private mount namespace";
        }
        ASSERT_EQ(WEXITSTATUS(status), 0);
        const std::string messages = folder.read("messages");
        EXPECT_EQ(folder.read("home/proj/build/thesis"), "thesis") << messages;
        EXPECT_EQ(folder.read("home/proj/vacant/song"), "song") << messages;
        EXPECT_EQ(folder.read("home/proj/old/out/file"), "built");
        EXPECT_EQ(folder.read("status"), "1\n");
        EXPECT_EQ(messages,
            "Skipped " + build
                + ": it is a folder Bytemere protects, reached by another path; nothing was removed.\n"
                  "Skipped "
                + vacant + ": it is a folder Bytemere protects, reached by another path; nothing was removed.\n");
    }
}

} // namespace
} // namespace bytemere
