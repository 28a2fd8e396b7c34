#include "core/decisions/StagingPolicy.h"
#include "core/decisions/RealFileRemover.h"
#include "core/decisions/RemovalError.h"
#include "core/platform/Trash.h"

#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bytemere {
namespace {

const std::string policyHome = "/home/me";
const std::string topLevelTail
    = " is a system or top-level folder. Bytemere won't stage it, but you can stage things inside it.";
const std::string cloudMessage
    = "This is stored only in cloud storage, so removing it frees no space on this computer, "
      "and deleting it would delete it from cloud storage too.";
const std::string requiredMessage = "Linux or an app needs this to work.";

TEST(StagingPolicyTest, ProtectsExactlyTheTopLevelFolders)
{
    for (const char* path :
        {"/", "/home/me", "/usr", "/Applications", "/Volumes", "/etc", "/boot", "/home", "/lib", "/lib64", "/libx32",
            "/proc", "/root", "/run", "/srv", "/sys", "/var", "/media", "/mnt", "/home/me/Documents",
            "/home/me/Downloads", "/home/me/Library", "/home/me/.Trash", "/home/me/Videos", "/home/me/Templates",
            "/home/me/.config", "/home/me/.local", "/home/me/.local/share", "/home/me/.local/share/Trash"}) {
        EXPECT_TRUE(StagingPolicy::isSystemOrTopLevel(path, policyHome)) << path;
    }
    for (const char* path : {"/Applications/Some.app", "/home/me/Documents/old", "/Library/", "/library", "/usr/",
             "/usr/lib", "/lib/x", "/home/me/.cache", "/home/me/.local/share/Trash/files/x", "/home/meg",
             "/home/me/Documents2", "/Users/me/Documents", "/opt/thing", ""}) {
        EXPECT_FALSE(StagingPolicy::isSystemOrTopLevel(path, policyHome)) << path;
    }
    const ProtectedFolders userFolders {{}, {"/home/me/Bilder", "/data/Dokumente"}, {}};
    EXPECT_TRUE(StagingPolicy::isSystemOrTopLevel("/home/me/Bilder", policyHome, userFolders));
    EXPECT_TRUE(StagingPolicy::isSystemOrTopLevel("/data/Dokumente", policyHome, userFolders));
    EXPECT_FALSE(StagingPolicy::isSystemOrTopLevel("/home/me/Bilder/2019", policyHome, userFolders));
    // A folder above the home or one of the user's folders would take it along when it goes.
    EXPECT_TRUE(StagingPolicy::isSystemOrTopLevel("/data", policyHome, userFolders));
    EXPECT_TRUE(StagingPolicy::isSystemOrTopLevel("/srv/users", "/srv/users/alice"));
    for (const char* path : {"/dat", "/data/Dokumente2", "/data/other", "/srv/users/bob", "/srv/usersalice"}) {
        EXPECT_FALSE(StagingPolicy::isSystemOrTopLevel(path, "/srv/users/alice", userFolders)) << path;
    }
}

// A refusal says why the folder is protected: what it is, what of the user's it holds, or that it is a
// protected folder under another path.
TEST(StagingPolicyTest, ARefusalSaysWhyTheFolderIsProtected)
{
    const std::string inside = " Bytemere won't stage it, but you can stage things inside it.";
    const ProtectedFolders userFolders {{"/home/me", "/disk/me"},
        {"/home/me/stuff/Downloads", "/data/Dokumente", "/data/xdg/Trash/files", "/data/xdg/Trash",
            "/data/xdg/Trash/info"},
        {}};
    struct Case {
        std::string home;
        std::string path;
        std::optional<std::string> refusal; // none: allowed
    };
    const std::vector<Case> cases {
        {"/home/me", "/", "The startup disk" + topLevelTail},
        {"/home/me", "/home", "\u201C/home\u201D" + topLevelTail}, // a system folder, though it holds the home
        {"/home/me", "/home/me", "\u201C~\u201D" + topLevelTail},
        {"/home/me", "/home/me/Documents", "\u201C~/Documents\u201D" + topLevelTail},
        {"/home/me", "/home/me/stuff/Downloads", "\u201C~/stuff/Downloads\u201D" + topLevelTail},
        {"/home/me", "/home/me/stuff", "\u201C~/stuff\u201D holds your Downloads folder." + inside},
        {"/home/me", "/home/me/stuff/Downloads/old", std::nullopt},
        {"/home/me", "/data", "\u201C/data\u201D holds your Dokumente folder." + inside},
        {"/home/me", "/data/xdg", "\u201C/data/xdg\u201D holds your Trash folder." + inside},
        {"/home/me", "/data/xdg/Trash/files", "\u201C/data/xdg/Trash/files\u201D" + topLevelTail},
        {"/home/me", "/disk", "\u201C/disk\u201D holds your home folder." + inside}, // the home's other form
        {"/srv/users/alice", "/srv/users", "\u201C/srv/users\u201D holds your home folder." + inside},
        {"/srv/users/alice", "/srv", "\u201C/srv\u201D" + topLevelTail},
        {"/srv/users/alice", "/srv/users/bob", std::nullopt},
    };
    for (const Case& c : cases) {
        const StagingVerdict verdict
            = StagingPolicy::verdict(c.path, c.home, SafetyClass::disposable, false, userFolders);
        EXPECT_EQ(verdict.refusal, c.refusal) << c.path;
        if (c.refusal) {
            // The remover words its refusal the same way.
            EXPECT_EQ(StagingPolicy::protectedRefusal(c.path, c.home, userFolders), *c.refusal) << c.path;
        }
    }
}

TEST(StagingPolicyTest, AnswersInOrderWithTheUsersWords)
{
    struct Case {
        std::string path;
        SafetyClass safety;
        bool dataless;
        StagingVerdict expected;
    };
    const std::vector<Case> cases {
        {"/", SafetyClass::disposable, false, StagingVerdict::refused("The startup disk" + topLevelTail)},
        {"/home/me", SafetyClass::userData, false, StagingVerdict::refused("\u201C~\u201D" + topLevelTail)},
        {"/home/me/Documents", SafetyClass::required, true,
            StagingVerdict::refused("\u201C~/Documents\u201D" + topLevelTail)},
        {"/Applications", SafetyClass::regenerable, false,
            StagingVerdict::refused("\u201C/Applications\u201D" + topLevelTail)},
        {"/home/me/x", SafetyClass::required, true, StagingVerdict::refused(cloudMessage)},
        {"/home/me/x", SafetyClass::required, false, StagingVerdict::refused(requiredMessage)},
        {"/home/me/x", SafetyClass::regenerable, false, StagingVerdict::allowed()},
        {"/home/me/x", SafetyClass::disposable, false, StagingVerdict::allowed()},
        {"/home/me/x", SafetyClass::usuallySafe, false, StagingVerdict::allowed()},
        {"/home/me/x", SafetyClass::userData, false, StagingVerdict::allowed()},
        {"/home/me/x", SafetyClass::unknown, false, StagingVerdict::allowed()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StagingPolicy::verdict(c.path, policyHome, c.safety, c.dataless), c.expected) << c.path;
    }
}

TEST(StagingPolicyTest, NamesPathsOutsideHomeUnchanged)
{
    EXPECT_EQ(StagingPolicy::displayName("/srv/data", policyHome), "\u201C/srv/data\u201D");
    EXPECT_EQ(StagingPolicy::displayName("/home/me/a b", policyHome), "\u201C~/a b\u201D");
    EXPECT_EQ(StagingPolicy::displayName("/", policyHome), "The startup disk");
}

TEST(StagingPolicyTest, ProtectsTheUsersConfiguredFoldersAndTrash)
{
    testing::TemporaryHome user;
    // Translated folder names, as a German desktop sets them up.
    std::filesystem::create_directories(user.folder() / "config");
    std::ofstream(user.folder() / "config/user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                                                              "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n";
    const platform::Trash trash(user.dataHome() + "/Trash", 1000);
    const ProtectedFolders folders = ProtectedFolders::forUser(user.home(), user.folder() / "config", trash);
    EXPECT_THAT(folders.homes, ::testing::ElementsAre(user.home()));
    for (const std::string& expected : {user.home() + "/Bilder", user.home() + "/Dokumente", user.dataHome() + "/Trash",
             user.dataHome() + "/Trash/files"}) {
        EXPECT_NE(std::ranges::find(folders.folders, expected), folders.folders.end()) << expected;
        EXPECT_FALSE(
            StagingPolicy::verdict(expected, user.home(), SafetyClass::disposable, false, folders).isAllowed());
    }
    EXPECT_TRUE(StagingPolicy::isInTrash(user.dataHome() + "/Trash/files/old", trash));
    EXPECT_FALSE(StagingPolicy::isInTrash(user.home() + "/.Trash/old", trash));
}

// The home folder behind a link: $HOME and the XDG folders name it through the link, while a scan, which
// starts at the resolved path of the folder picked, names it as the kernel reaches it. Every rule holds in
// both forms, and "~" stands for either.
TEST(StagingPolicyTest, AHomeBehindALinkIsProtectedInBothForms)
{
    testing::TemporaryFolder folder;
    const std::string physical = folder / "disk/me", link = folder / "home-link";
    std::filesystem::create_directories(physical + "/.local/share/Trash/files");
    std::filesystem::create_directories(physical + "/Bilder");
    std::filesystem::create_directories(physical + "/Documents/old");
    std::filesystem::create_directory_symlink(physical, link);
    folder.write("config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
    const platform::Trash trash = platform::Trash::resolving(link + "/.local/share/Trash", 1000);
    const ProtectedFolders folders = ProtectedFolders::forUser(link, folder / "config", trash);
    EXPECT_THAT(folders.homes, ::testing::ElementsAre(link, physical));

    struct Case {
        std::string relative; // below the home folder, "" for the home folder itself
        std::string shown; // the name the refusal gives it
    };
    const std::vector<Case> protectedCases {
        {"", "\u201C~\u201D"},
        {"/Documents", "\u201C~/Documents\u201D"},
        {"/Library", "\u201C~/Library\u201D"},
        {"/Downloads", "\u201C~/Downloads\u201D"},
        {"/.config", "\u201C~/.config\u201D"},
        {"/.local/share", "\u201C~/.local/share\u201D"},
        {"/Bilder", "\u201C~/Bilder\u201D"}, // an XDG folder under its configured name
        {"/.local/share/Trash", "\u201C~/.local/share/Trash\u201D"}, // the Trash's own folders
        {"/.local/share/Trash/files", "\u201C~/.local/share/Trash/files\u201D"},
        {"/.local/share/Trash/info", "\u201C~/.local/share/Trash/info\u201D"},
    };
    for (const std::string& home : {link, physical}) {
        for (const Case& c : protectedCases) {
            const std::string path = home + c.relative;
            EXPECT_EQ(StagingPolicy::verdict(path, link, SafetyClass::unknown, false, folders),
                StagingVerdict::refused(c.shown + topLevelTail))
                << path;
        }
        for (const char* inside : {"/Documents/old", "/Bilder/2019", "/.local/share/Trash/files/x", "/x"}) {
            EXPECT_TRUE(StagingPolicy::verdict(home + inside, link, SafetyClass::unknown, false, folders).isAllowed())
                << home + inside;
        }
        EXPECT_EQ(StagingPolicy::displayName(home + "/a b", link, folders), "\u201C~/a b\u201D");
        EXPECT_TRUE(trash.holds(home + "/.local/share/Trash/files/x")) << home;
    }
    EXPECT_EQ(StagingPolicy::displayName(physical + "2/x", link, folders), "\u201C" + physical + "2/x\u201D");

    // The remover of this user refuses them too, and leaves them in place.
    testing::EnvironmentGuard homeGuard("HOME", link);
    testing::EnvironmentGuard dataGuard("XDG_DATA_HOME", link + "/.local/share");
    testing::EnvironmentGuard configGuard("XDG_CONFIG_HOME", folder / "config");
    RealFileRemover remover = RealFileRemover::forCurrentUser();
    for (const std::string& path : {physical, physical + "/Documents", physical + "/Bilder"}) {
        EXPECT_THROW(remover.remove(path, RemovalMethod::deletePermanently), RemovalFailure) << path;
        EXPECT_TRUE(std::filesystem::is_directory(path)) << path;
    }
}

// Each protected folder is known by its device and inode as well, so a path the policy has never seen (a
// bind mount of the home, or a link made after launch) that reaches one is refused; a folder that was not
// there when the identities were taken has none.
TEST(StagingPolicyTest, AProtectedFolderIsKnownByIdentityWhateverPathReachesIt)
{
    testing::TemporaryFolder folder;
    const std::string home = folder / "home";
    for (const char* made : {"Documents/thesis", "Dokumente", ".config", ".local/share/Trash/files", "Projects"}) {
        std::filesystem::create_directories(home + "/" + made);
    }
    folder.write("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    const platform::Trash trash = platform::Trash::resolving(home + "/.local/share/Trash", 1000);
    const ProtectedFolders folders = ProtectedFolders::forUser(home, folder / "config", trash);
    const auto identity = [](const std::string& path) {
        struct stat status { };
        EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
        return ProtectedFolders::Identity {status.st_dev, status.st_ino};
    };
    std::vector<ProtectedFolders::Identity> expected;
    for (const char* relative : {"", "/Documents", "/.config", "/.local", "/.local/share", "/.local/share/Trash",
             "/Dokumente", "/.local/share/Trash/files"}) {
        expected.push_back(identity(home + relative));
    }
    // Every folder above the home, "/" among them, and the system folders this system has.
    for (std::string above = folder.path(); above != "/"; above = std::filesystem::path(above).parent_path()) {
        expected.push_back(identity(above));
    }
    expected.push_back(identity("/"));
    for (const std::string_view system : ProtectedFolders::systemFolders) {
        const std::string path(system);
        struct stat status { };
        if (::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            expected.push_back(identity(path));
        }
        if (::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
            expected.push_back({status.st_dev, status.st_ino});
        }
    }
    std::ranges::sort(expected, {}, [](const ProtectedFolders::Identity& i) { return std::pair(i.device, i.inode); });
    expected.erase(std::ranges::unique(expected).begin(), expected.end());
    // Music, Desktop and the Trash's "info" were not there: they are skipped, not guessed.
    EXPECT_THAT(folders.identities, ::testing::UnorderedElementsAreArray(expected));

    // Reached through a link made after the identities were taken.
    std::filesystem::create_directory_symlink(home, folder / "later");
    for (const char* relative : {"", "/Documents", "/Dokumente", "/.local/share/Trash"}) {
        const std::string path = folder / "later" + relative;
        EXPECT_TRUE(StagingPolicy::verdict(path, home, SafetyClass::disposable, false, folders).isAllowed()) << path;
        EXPECT_EQ(StagingPolicy::verdict(path, home, SafetyClass::disposable, false, folders, identity(path)),
            StagingVerdict::refused("\u201C" + path
                + "\u201D is one of your protected folders, reached here by another path. Bytemere won't stage it, "
                  "but you can stage things inside it."));
    }
    for (const char* relative : {"/Documents/thesis", "/Projects", "/.local/share/Trash/files/x"}) {
        std::filesystem::create_directories(home + relative);
        const std::string path = folder / "later" + relative;
        EXPECT_TRUE(StagingPolicy::verdict(path, home, SafetyClass::disposable, false, folders, identity(path))
                        .isAllowed())
            << path;
    }
    // A folder made after launch where a protected one was missing is not one of them.
    std::filesystem::create_directories(home + "/Music");
    EXPECT_FALSE(folders.holdsIdentity(identity(home + "/Music")));
}

// A user folder or the Trash kept outside the home (XDG_MUSIC_DIR=/data/music, XDG_DATA_HOME=/data/xdgdata,
// here below a folder of the test's own): every folder above it is known by identity too, as the folders
// above the home are, so a path the policy has never seen that reaches one is refused.
TEST(StagingPolicyTest, AFolderAboveAUserFolderOrTheTrashIsKnownByIdentity)
{
    testing::TemporaryFolder folder;
    const std::string disk = folder / "disk";
    for (const char* made : {"home", "disk/data/music", "disk/data/other", "disk/xdgdata/Trash/files", "disk/spare"}) {
        std::filesystem::create_directories(folder / made);
    }
    folder.write("config/user-dirs.dirs", "XDG_MUSIC_DIR=\"" + disk + "/data/music\"\n");
    const platform::Trash trash(disk + "/xdgdata/Trash", 1000);
    const ProtectedFolders folders = ProtectedFolders::forUser(folder / "home", folder / "config", trash);
    std::filesystem::create_directory_symlink(disk, folder / "later");
    const std::string later = folder / "later";
    for (const char* relative : {"/data", "/xdgdata", "/data/music", "/xdgdata/Trash"}) {
        const std::string path = later + relative;
        EXPECT_FALSE(StagingPolicy::verdict(
            path, folder / "home", SafetyClass::disposable, false, folders, ProtectedFolders::folderIdentityAt(path))
                         .isAllowed())
            << path;
    }
    for (const char* relative : {"/data/other", "/spare", "/xdgdata/Trash/files/x"}) {
        std::filesystem::create_directories(later + relative);
        const std::string path = later + relative;
        EXPECT_TRUE(StagingPolicy::verdict(
            path, folder / "home", SafetyClass::disposable, false, folders, ProtectedFolders::folderIdentityAt(path))
                        .isAllowed())
            << path;
    }
}

// HOME may be written with "//" or "/./", or reach the home through ".." after a link; a scan names the
// home as the kernel reaches it. A user folder that is itself a link (so its resolved form is elsewhere) is
// protected under every form of the home: as given, with the slashes and dots made plain, and resolved,
// where ".." is what the kernel makes of it, never the text cut.
TEST(StagingPolicyTest, UserFoldersAreProtectedUnderEveryFormOfTheHome)
{
    testing::TemporaryFolder folder;
    const std::string home = folder / "deep/home";
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(folder / "elsewhere/docs");
    std::filesystem::create_directory_symlink(folder / "elsewhere/docs", home + "/Dokumente");
    std::filesystem::create_directories(folder / "deep/a");
    std::filesystem::create_directory_symlink(folder / "deep/a", folder / "link");
    folder.write("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    const platform::Trash trash(home + "/.local/share/Trash", 1000);

    const std::string top = folder.path();
    const std::string inTop = top.substr(top.find('/', 1)); // the folder's path after its first name
    const std::string first = top.substr(0, top.find('/', 1));
    for (const std::string& given : {first + "/" + inTop + "/deep//home", first + "/." + inTop + "/./deep/home/",
             top + "/link/../home", top + "/deep/a/.././home"}) {
        SCOPED_TRACE(given);
        const ProtectedFolders folders = ProtectedFolders::forUser(given, folder / "config", trash);
        EXPECT_NE(std::ranges::find(folders.homes, home), folders.homes.end());
        for (const std::string& path : {home + "/Dokumente", folder / "elsewhere/docs", home}) {
            EXPECT_TRUE(StagingPolicy::isSystemOrTopLevel(path, given, folders)) << path;
        }
        // The text cut at "..": a folder the home is not in.
        EXPECT_FALSE(StagingPolicy::isSystemOrTopLevel(top + "/home/Dokumente", given, folders));
        EXPECT_FALSE(StagingPolicy::isSystemOrTopLevel(top + "/home", given, folders));
    }
}

} // namespace
} // namespace bytemere
