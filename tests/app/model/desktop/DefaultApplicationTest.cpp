/*
 * Tests defaultApplicationFor, which finds the application for a list of MIME types. It looks in
 * the mimeapps.list files of listFolders and in mimeinfo.cache, and resolves desktop entry ids
 * against applicationFolders. The fixture lays out config, data and system folders in a temporary
 * root and installs desktop files into them. MimeAssociationFolders::fromEnvironment is checked on
 * its own, for how it builds those two folder lists.
 */
#include "app/model/desktop/DefaultApplication.h"

#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace bytemere {
namespace {

class DefaultApplicationTest : public ::testing::Test {
protected:
    DefaultApplicationTest()
    {
        // mimeapps.list is searched with the config folder first; desktop files are looked up with
        // the user's data folder ahead of the system one.
        folders.listFolders = {config(), data() + "/applications", system() + "/applications"};
        folders.applicationFolders = {data() + "/applications", system() + "/applications"};
    }

    [[nodiscard]] std::string config() const { return root / "config"; }
    [[nodiscard]] std::string data() const { return root / "data"; }
    [[nodiscard]] std::string system() const { return root / "system"; }

    void install(const std::string& base, const std::string& id, const std::string& name, bool hidden = false) const
    {
        // TemporaryFolder::write takes a path relative to the root, so the root and its separator
        // are cut off the front of the absolute base.
        root.write(base.substr(root.path().size() + 1) + "/applications/" + id,
            "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=run %f\n" + (hidden ? "Hidden=true\n" : ""));
    }

    [[nodiscard]] std::optional<std::string> nameFor(const std::vector<std::string>& types) const
    {
        const auto application = defaultApplicationFor(types, folders);
        return application ? std::optional(application->name) : std::nullopt;
    }

    testing::TemporaryFolder root;
    MimeAssociationFolders folders;
};

TEST_F(DefaultApplicationTest, TheUsersChoiceComesFirstThenAddedAssociationsThenTheDesktopDatabase)
{
    install(system(), "editor.desktop", "Editor");
    install(system(), "viewer.desktop", "Viewer");
    install(system(), "other.desktop", "Other");
    root.write(
        "system/applications/mimeinfo.cache", "[MIME Cache]\ntext/plain=other.desktop;\nimage/png=viewer.desktop;\n");
    root.write("system/applications/mimeapps.list", "[Added Associations]\ntext/plain=viewer.desktop;\n");
    // With no user list, the system list's added association for text/plain beats the cache's
    // other.desktop; image/png, absent from the list, is answered by the cache.
    EXPECT_EQ(nameFor({"text/plain"}), "Viewer");
    EXPECT_EQ(nameFor({"image/png"}), "Viewer");

    // The user's Default Applications outrank added associations. missing.desktop is not
    // installed, so the next id, editor.desktop, is taken; spaces around '=' and ';' are
    // tolerated.
    root.write("config/mimeapps.list",
        "# the user's\n[Added Associations]\ntext/plain=other.desktop\n[Default Applications]\n"
        "text/plain = missing.desktop; editor.desktop;\n");
    EXPECT_EQ(nameFor({"text/plain"}), "Editor");
    // No list or cache names audio/ogg, so there is no application.
    EXPECT_EQ(nameFor({"audio/ogg"}), std::nullopt);
}

TEST_F(DefaultApplicationTest, InheritedTypesAnswerWhenTheTypeItselfHasNoApplication)
{
    install(system(), "editor.desktop", "Editor");
    root.write("system/applications/mimeapps.list", "[Default Applications]\ntext/plain=editor.desktop\n");
    // text/x-csrc has no entry, so the next type given, text/plain, supplies the editor.
    EXPECT_EQ(nameFor({"text/x-csrc", "text/plain"}), "Editor");
}

TEST_F(DefaultApplicationTest, AHiddenOrBrokenEntryShadowsTheSystemOneAndIsSkipped)
{
    install(system(), "editor.desktop", "Editor");
    install(system(), "viewer.desktop", "Viewer");
    // The hidden editor.desktop in the data folder shadows the visible system file of the same id,
    // so that id yields nothing.
    install(data(), "editor.desktop", "Editor", true);
    root.write("data/applications/broken.desktop", "not a desktop entry");
    root.write("config/mimeapps.list",
        "[Default Applications]\ntext/plain=editor.desktop;broken.desktop;../x.desktop;viewer.desktop\n");
    const auto application = defaultApplicationFor({"text/plain"}, folders);
    ASSERT_TRUE(application.has_value());
    EXPECT_EQ(application->name, "Viewer");
    // desktopFile is the full path of the file found in the system folder.
    EXPECT_EQ(application->desktopFile, system() + "/applications/viewer.desktop");
}

TEST(MimeAssociationFoldersTest, FollowsTheBaseDirectoryRules)
{
    const EnvironmentMap environment {
        {"HOME", "/home/u"}, {"XDG_CONFIG_DIRS", "/etc/a:relative:/etc/b/"}, {"XDG_DATA_DIRS", "/opt/share"}};
    const auto folders = MimeAssociationFolders::fromEnvironment(environment, AppPaths::fromEnvironment(environment));
    // The relative entry in XDG_CONFIG_DIRS is dropped and "/etc/b/" loses its slash. The order is
    // the config home, the config dirs, the data home's applications, then each data dir's
    // applications.
    EXPECT_EQ(folders.listFolders,
        (std::vector<std::string> {
            "/home/u/.config", "/etc/a", "/etc/b", "/home/u/.local/share/applications", "/opt/share/applications"}));
    EXPECT_EQ(folders.applicationFolders,
        (std::vector<std::string> {"/home/u/.local/share/applications", "/opt/share/applications"}));
}

} // namespace
} // namespace bytemere
