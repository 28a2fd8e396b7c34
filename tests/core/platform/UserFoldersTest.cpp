#include "core/platform/UserFolders.h"
#include "core/platform/XdgUserFolders.h"

#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sched.h>
#include <string>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bytemere {
namespace {

using ::testing::ElementsAre;

// Unsets a variable for the guard's lifetime (EnvironmentGuard sets one).
class UnsetGuard {
public:
    explicit UnsetGuard(const char* name)
        : name_(name)
    {
        if (const char* old = std::getenv(name)) {
            old_ = old;
        }
        ::unsetenv(name);
    }
    UnsetGuard(const UnsetGuard&) = delete;
    UnsetGuard& operator=(const UnsetGuard&) = delete;
    ~UnsetGuard()
    {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// HOME names the home only as an absolute path: a relative one would put it (and everything protected in
// it, and the state files) wherever the program was started.
TEST(UserFoldersTest, HomeIsAnAbsoluteHomeElseTheAccounts)
{
    const std::string account = platform::accountHomeFolder();
    ASSERT_TRUE(account.starts_with('/')) << account;
    const testing::EnvironmentGuard noData("XDG_DATA_HOME", "");
    const testing::EnvironmentGuard noConfig("XDG_CONFIG_HOME", "relative/config");
    const std::string inAccount = account == "/" ? "" : account;
    for (const char* relative : {"relative/home", "", "~"}) {
        const testing::EnvironmentGuard home("HOME", relative);
        EXPECT_EQ(platform::homeFolder(), account) << relative;
        EXPECT_EQ(platform::dataHome(), inAccount + "/.local/share") << relative;
        EXPECT_EQ(platform::configHome(), inAccount + "/.config") << relative;
    }
    {
        const UnsetGuard unset("HOME");
        EXPECT_EQ(platform::homeFolder(), account);
    }
    const testing::EnvironmentGuard home("HOME", "/home/someone/");
    EXPECT_EQ(platform::homeFolder(), "/home/someone/");
    EXPECT_EQ(platform::dataHome(), "/home/someone/.local/share");
    EXPECT_EQ(platform::configHome(), "/home/someone/.config");
}

// user-dirs.dirs is read against the home given, whatever HOME the process has.
TEST(UserFoldersTest, UserFoldersAreReadRelativeToTheHomeGiven)
{
    testing::TemporaryFolder folder;
    const testing::EnvironmentGuard processHome("HOME", "/somewhere/else");
    const std::vector<std::string> defaults {"/h/Desktop", "/h/Documents", "/h/Downloads", "/h/Music", "/h/Pictures",
        "/h/Public", "/h/Templates", "/h/Videos"};
    // Without the file every folder keeps its default name in the home.
    EXPECT_EQ(platform::xdgUserFolders("/h", folder / "missing"), defaults);
    EXPECT_EQ(platform::xdgUserFolders("/h/", folder / "missing"), defaults);

    folder.write("config/user-dirs.dirs",
        "# written by xdg-user-dirs-update\n"
        "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
        "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
        "XDG_DOWNLOAD_DIR=\"/data/Downloads/\"\n" // absolute, outside the home
        "XDG_MUSIC_DIR=\"$HOME/\"\n" // the home itself: disabled
        "XDG_PICTURES_DIR=\"Bilder\"\n" // relative: not a place
        "XDG_PUBLICSHARE_DIR=\"$HOME/\\\"Quoted\\\" share\"\n"
        "XDG_TEMPLATES_DIR=\"$HOME/Old\"\n"
        "XDG_TEMPLATES_DIR=\"$HOME/Vorlagen\"\n" // the last setting wins
        "XDG_VIDEOS_DIR=$HOME/unquoted\n" // not the file's form: not a place
        "XDG_DIR=\"$HOME/nothing\"\n");
    EXPECT_THAT(platform::xdgUserFolders("/home/me", folder / "config"),
        ElementsAre("/home/me/Schreibtisch", "/home/me/Dokumente", "/data/Downloads", "/home/me/\"Quoted\" share",
            "/home/me/Vorlagen"));
    // A home of "/" gives no doubled slash.
    EXPECT_THAT(platform::xdgUserFolders("/", folder / "config"),
        ElementsAre("/Schreibtisch", "/Dokumente", "/data/Downloads", "/\"Quoted\" share", "/Vorlagen"));
}

// The user-dirs.dirs reader runs at launch, before any window: whatever lies at the path, it answers at
// once. A FIFO (no writer ever comes), a link to an endless device, a file past the size limit: each counts
// as no file, without a read that blocks or a buffer that grows. A link to a regular file, as a dotfile
// manager makes, is read.
TEST(UserFoldersTest, UserFoldersFileIsReadOnlyWhenItIsASmallRegularFile)
{
    testing::TemporaryFolder folder;
    const std::vector<std::string> defaults {"/h/Desktop", "/h/Documents", "/h/Downloads", "/h/Music", "/h/Pictures",
        "/h/Public", "/h/Templates", "/h/Videos"};
    const std::string config = folder / "config";
    const std::string file = config + "/user-dirs.dirs";
    std::filesystem::create_directories(config);
    const auto peakKiB = [] {
        rusage usage {};
        ::getrusage(RUSAGE_SELF, &usage);
        return usage.ru_maxrss;
    };
    const long before = peakKiB();
    for (const char* kind : {"fifo", "/dev/zero", "/dev/urandom", "too large"}) {
        SCOPED_TRACE(kind);
        std::filesystem::remove(file);
        if (std::string(kind) == "fifo") {
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        } else if (std::string(kind) == "too large") {
            folder.write("config/user-dirs.dirs",
                "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n" + std::string(platform::userDirsSizeLimit, '#'));
        } else {
            std::filesystem::create_symlink(kind, file);
        }
        EXPECT_EQ(platform::xdgUserFolders("/h", config), defaults);
    }
    // Well under what reading any of them would take: /dev/zero read as one line grew past a gigabyte.
    EXPECT_LT(peakKiB() - before, 16 * 1024);

    std::filesystem::remove(file);
    folder.write("dotfiles/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    std::filesystem::create_symlink(folder / "dotfiles/user-dirs.dirs", file);
    EXPECT_THAT(platform::xdgUserFolders("/h", config),
        ElementsAre("/h/Desktop", "/h/Dokumente", "/h/Downloads", "/h/Music", "/h/Pictures", "/h/Public",
            "/h/Templates", "/h/Videos"));
}

// In a chroot or a container without /proc, user-dirs.dirs is read all the same, so ~/Dokumente stays
// protected, and whatever else lies at the path still counts as no file at once. The child hides /proc
// under an empty file system in a private mount namespace of its own.
TEST(UserFoldersTest, UserFoldersFileIsReadWithoutProc)
{
    testing::TemporaryFolder folder;
    const std::string config = folder / "config";
    const std::string file = config + "/user-dirs.dirs";
    std::filesystem::create_directories(config);
    const std::string text = "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    const std::string dotfile = folder.write("dotfiles/user-dirs.dirs", text);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("none", "/proc", "tmpfs", 0, "size=64k") != 0) {
            ::_exit(20);
        }
        if (std::filesystem::exists("/proc/self")) {
            ::_exit(21);
        }
        const auto readsDocuments = [&] {
            const std::vector<std::string> folders = platform::xdgUserFolders("/h", config);
            return std::ranges::find(folders, "/h/Dokumente") != folders.end();
        };
        folder.write("config/user-dirs.dirs", text);
        if (!readsDocuments()) {
            ::_exit(11);
        }
        std::filesystem::remove(file);
        std::filesystem::create_symlink(dotfile, file);
        if (!readsDocuments()) {
            ::_exit(12);
        }
        // A FIFO, and a link to a device (one of /dev/zero's own, made here so that no other process opens
        // it), are never opened: each is watched, and an open or a read of it would be heard.
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        const std::string devices = folder / "devices";
        const std::string zero = devices + "/zero";
        std::filesystem::create_directories(devices);
        if (watch < 0 || ::mount("none", devices.c_str(), "tmpfs", 0, "size=64k") != 0
            || ::mknod(zero.c_str(), S_IFCHR | 0666, ::makedev(1, 5)) != 0) {
            ::_exit(22);
        }
        const auto opened = [&](const std::string& path, const std::function<bool()>& look) {
            const int watched = ::inotify_add_watch(watch, path.c_str(), IN_OPEN | IN_ACCESS);
            const bool found = look();
            // The watch's own end (IN_IGNORED) is heard as well; only an open or a read counts.
            alignas(inotify_event) char events[4096];
            bool heard = false;
            for (ssize_t got = 0; (got = ::read(watch, events, sizeof events)) > 0;) {
                for (ssize_t at = 0; at < got;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                    heard = heard || (event->mask & (IN_OPEN | IN_ACCESS)) != 0;
                    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                }
            }
            ::inotify_rm_watch(watch, watched);
            return watched < 0 || found || heard;
        };
        std::filesystem::remove(file);
        if (::mkfifo(file.c_str(), 0600) != 0 || opened(file, readsDocuments)) {
            ::_exit(13);
        }
        std::filesystem::remove(file);
        std::filesystem::create_symlink(zero, file);
        ::_exit(opened(zero, readsDocuments) ? 14 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 20) {
        GTEST_SKIP() << "a private mount namespace without /proc needs privileges this run does not have";
    }
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "21: /proc was still there, 11: the file was not read, 12: a link to it was "
           "not followed, 13/14: a FIFO or a device was opened, 22: no device could be made";
}

} // namespace
} // namespace bytemere
