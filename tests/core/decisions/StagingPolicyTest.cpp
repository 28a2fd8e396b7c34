#include "core/decisions/StagingPolicy.h"
#include "core/platform/Trash.h"

#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <fstream>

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
    const std::vector<std::string> userFolders {"/home/me/Bilder", "/data/Dokumente"};
    EXPECT_TRUE(StagingPolicy::isSystemOrTopLevel("/home/me/Bilder", policyHome, userFolders));
    EXPECT_TRUE(StagingPolicy::isSystemOrTopLevel("/data/Dokumente", policyHome, userFolders));
    EXPECT_FALSE(StagingPolicy::isSystemOrTopLevel("/home/me/Bilder/2019", policyHome, userFolders));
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
    testing::EnvironmentGuard config("XDG_CONFIG_HOME", user.folder() / "config");
    const platform::Trash trash(user.dataHome() + "/Trash", 1000);
    const std::vector<std::string> folders = StagingPolicy::protectedUserFolders(trash);
    for (const std::string& expected : {user.home() + "/Bilder", user.home() + "/Dokumente", user.dataHome() + "/Trash",
             user.dataHome() + "/Trash/files"}) {
        EXPECT_NE(std::ranges::find(folders, expected), folders.end()) << expected;
        EXPECT_FALSE(
            StagingPolicy::verdict(expected, user.home(), SafetyClass::disposable, false, folders).isAllowed());
    }
    EXPECT_TRUE(StagingPolicy::isInTrash(user.dataHome() + "/Trash/files/old", trash));
    EXPECT_FALSE(StagingPolicy::isInTrash(user.home() + "/.Trash/old", trash));
}

} // namespace
} // namespace bytemere
