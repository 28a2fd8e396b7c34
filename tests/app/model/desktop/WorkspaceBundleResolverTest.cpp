/*
 * Tests WorkspaceBundleResolver, which maps an application id to a BundleResolution: installed
 * (name, location, version, whether it comes from a store), notInstalled or unknown. It searches
 * the application folders in order for "<id>.desktop" and takes the version from AppStream
 * metainfo. Locations::forDataFolders builds the folder lists from a home data folder and a
 * colon-separated list of data folders. resolve keeps its answers, absences included, while lookUp
 * reads the disk again. The fixture lays out a user folder, a system folder and a Flatpak
 * installation inside one temporary folder.
 */
#include "app/model/desktop/DesktopEntry.h"
#include "app/model/desktop/WorkspaceBundleResolver.h"

#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using ApplicationFolder = WorkspaceBundleResolver::ApplicationFolder;
using Locations = WorkspaceBundleResolver::Locations;

// The smallest entry that counts as an application: group, Type=Application, Name and Exec.
std::string entry(const std::string& name)
{
    return "[Desktop Entry]\nType=Application\nName=" + name + "\nExec=true\n";
}

// AppStream metainfo with a single release, whose version the resolver reports.
std::string metainfo(const std::string& version)
{
    return "<component type=\"desktop-application\"><releases><release version=\"" + version
        + "\"/></releases></component>";
}

TEST(WorkspaceBundleResolverLocations, ListsDataFoldersThenFlatpakExportsOnce)
{
    // The relative entry is dropped and trailing slashes are trimmed. An exports folder is tagged
    // with its Flatpak installation, and the user's installation under home is added last, with
    // the exports folder already listed appearing only once. Flatpak exports get no metainfo
    // folders.
    const Locations locations = Locations::forDataFolders(
        "/home/u/.local/share/", "relative:/opt/share:/usr/share/:/var/lib/flatpak/exports/share");
    const std::vector<ApplicationFolder> expected {
        {"/home/u/.local/share/applications", std::nullopt},
        {"/opt/share/applications", std::nullopt},
        {"/usr/share/applications", std::nullopt},
        {"/var/lib/flatpak/exports/share/applications", "/var/lib/flatpak"},
        {"/home/u/.local/share/flatpak/exports/share/applications", "/home/u/.local/share/flatpak"},
    };
    EXPECT_EQ(locations.applicationFolders, expected);
    EXPECT_EQ(locations.metainfoFolders,
        (std::vector<std::string> {"/home/u/.local/share/metainfo", "/home/u/.local/share/appdata",
            "/opt/share/metainfo", "/opt/share/appdata", "/usr/share/metainfo", "/usr/share/appdata"}));

    // An empty list falls back to /usr/local/share and then /usr/share, both after the home
    // folder.
    const Locations defaults = Locations::forDataFolders("/d", "");
    ASSERT_GE(defaults.applicationFolders.size(), 3U);
    EXPECT_EQ(defaults.applicationFolders[1].path, "/usr/local/share/applications");
    EXPECT_EQ(defaults.applicationFolders[2].path, "/usr/share/applications");
}

// A user data folder, a system data folder and a Flatpak installation, all inside one temporary folder.
class WorkspaceBundleResolverTest : public ::testing::Test {
protected:
    WorkspaceBundleResolverTest()
    {
        std::filesystem::create_directories(user() + "/applications");
        std::filesystem::create_directories(system() + "/applications");
        std::filesystem::create_directories(flatpak() + "/exports/share/applications");
    }

    [[nodiscard]] std::string user() const { return folder_ / "user"; }
    [[nodiscard]] std::string system() const { return folder_ / "system"; }
    [[nodiscard]] std::string flatpak() const { return folder_ / "flatpak"; }

    [[nodiscard]] Locations locations() const
    {
        // The search order is user, system, then Flatpak exports; only the Flatpak folder carries
        // its installation root.
        return {{{user() + "/applications", std::nullopt}, {system() + "/applications", std::nullopt},
                    {flatpak() + "/exports/share/applications", flatpak()}},
            {user() + "/metainfo", system() + "/metainfo", system() + "/appdata"}};
    }

    // A Flatpak application as flatpak installs it: the exported entry is a link into the
    // application's own files.
    void installFlatpak(const std::string& id, const std::string& name, const std::string& version) const
    {
        // The layout flatpak uses: app/<id>/current/active holds both the exported entry and the
        // application's files.
        const std::string active = "flatpak/app/" + id + "/current/active";
        const std::string target = folder_.write(active + "/export/share/applications/" + id + ".desktop", entry(name));
        folder_.write(active + "/files/share/metainfo/" + id + ".metainfo.xml", metainfo(version));
        // The exported entry is only a link. Following it leads to the metainfo under files, and
        // the reported location becomes flatpak()/app/<id>.
        std::filesystem::create_symlink(target, flatpak() + "/exports/share/applications/" + id + ".desktop");
    }

    testing::TemporaryFolder folder_;
};

TEST_F(WorkspaceBundleResolverTest, FindsADesktopEntryWithItsAppStreamVersion)
{
    folder_.write("system/applications/org.example.Editor.desktop", entry("Example Editor"));
    // A ".appdata.xml" file in the appdata folder is read like metainfo and gives the version
    // "2.1".
    folder_.write("system/appdata/org.example.Editor.appdata.xml", metainfo("2.1"));
    const WorkspaceBundleResolver resolver(locations());
    EXPECT_EQ(resolver.resolve("org.example.Editor"),
        BundleResolution::installed(
            {"Example Editor", system() + "/applications/org.example.Editor.desktop", "2.1", false}));
}

TEST_F(WorkspaceBundleResolverTest, AFlatpakIsItsApplicationFolderAndComesFromAStore)
{
    installFlatpak("org.example.Paint", "Paint", "5.0.2");
    const WorkspaceBundleResolver resolver(locations());
    EXPECT_EQ(resolver.resolve("org.example.Paint"),
        BundleResolution::installed({"Paint", flatpak() + "/app/org.example.Paint", "5.0.2", true}));
}

TEST_F(WorkspaceBundleResolverTest, TheFirstSoundEntryWins)
{
    folder_.write("user/applications/org.example.A.desktop", entry("Mine"));
    folder_.write("system/applications/org.example.A.desktop", entry("System's"));
    // Broken or oversized entries further up do not hide the sound ones below them.
    folder_.write("user/applications/org.example.B.desktop", "Name=Broken\n");
    folder_.write("system/applications/org.example.B.desktop", entry("Sound"));
    folder_.write("user/applications/org.example.C.desktop",
        entry("Huge") + "#" + std::string(DesktopEntry::sizeLimit, 'x') + "\n");
    folder_.write("system/applications/org.example.C.desktop", entry("Small"));
    // Only applications count; links and folder entries are passed over.
    folder_.write("user/applications/org.example.D.desktop", "[Desktop Entry]\nType=Link\nName=Link\n");
    folder_.write("system/applications/org.example.D.desktop", entry("App"));
    const WorkspaceBundleResolver resolver(locations());
    EXPECT_EQ(resolver.resolve("org.example.A").bundle()->name, "Mine");
    EXPECT_EQ(resolver.resolve("org.example.B").bundle()->name, "Sound");
    EXPECT_EQ(resolver.resolve("org.example.C").bundle()->name, "Small");
    EXPECT_EQ(resolver.resolve("org.example.D").bundle()->name, "App");
}

TEST_F(WorkspaceBundleResolverTest, NamelessEntriesAreNamedByTheirIdAndHaveNoVersionWithoutMetadata)
{
    folder_.write("user/applications/org.example.Nameless.desktop", "[Desktop Entry]\nType=Application\n");
    // The metainfo is cut short, so no version is found; with no Name, the id serves as the name.
    folder_.write("user/metainfo/org.example.Nameless.metainfo.xml", "<component><releases>");
    const WorkspaceBundleResolver resolver(locations());
    EXPECT_EQ(resolver.resolve("org.example.Nameless"),
        BundleResolution::installed(
            {"org.example.Nameless", user() + "/applications/org.example.Nameless.desktop", std::nullopt, false}));
}

TEST_F(WorkspaceBundleResolverTest, AbsentHiddenAndUnusableIdsAreNotInstalled)
{
    // Hidden=true in the user folder also hides the sound system entry of the same id.
    folder_.write("user/applications/org.example.Gone.desktop", "[Desktop Entry]\nType=Application\nHidden=true\n");
    folder_.write("system/applications/org.example.Gone.desktop", entry("Gone"));
    folder_.write("outside.desktop", entry("Outside"));
    const WorkspaceBundleResolver resolver(locations());
    for (const char* id :
        {"org.example.Missing", "org.example.Gone", "../../outside", "../outside", "a/b", "", ".hidden"}) {
        EXPECT_EQ(resolver.resolve(id), BundleResolution::notInstalled()) << id;
    }
}

TEST_F(WorkspaceBundleResolverTest, WithoutAnyApplicationFolderTheAnswerIsUnknown)
{
    // None of the listed folders exists, so the resolver cannot tell whether the id is installed
    // and answers unknown.
    const WorkspaceBundleResolver resolver(Locations {{{folder_ / "none/applications", std::nullopt}}, {}});
    EXPECT_EQ(resolver.resolve("org.example.Editor"), BundleResolution::unknown());
}

TEST_F(WorkspaceBundleResolverTest, AnswersAreCachedAbsencesIncluded)
{
    const WorkspaceBundleResolver resolver(locations());
    EXPECT_EQ(resolver.resolve("org.example.Late"), BundleResolution::notInstalled());
    folder_.write("user/applications/org.example.Late.desktop", entry("Late"));
    // The first answer is kept, so the entry written afterwards goes unseen by resolve.
    EXPECT_EQ(resolver.resolve("org.example.Late"), BundleResolution::notInstalled());
    // lookUp reads the folders again and finds the late entry.
    EXPECT_TRUE(resolver.lookUp("org.example.Late").bundle().has_value());
}

TEST_F(WorkspaceBundleResolverTest, ManyThreadsGetOneAnswer)
{
    installFlatpak("org.example.Paint", "Paint", "1");
    const WorkspaceBundleResolver resolver(locations());
    // The expected answer comes from lookUp, so it does not touch the cache the threads fill.
    const BundleResolution expected = resolver.lookUp("org.example.Paint");
    std::vector<std::optional<BundleResolution>> answers(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        // Eight threads call resolve at once for the same id, and every answer must equal the
        // single expected one.
        threads.emplace_back([&resolver, &answers, i] { answers[i] = resolver.resolve("org.example.Paint"); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::optional<BundleResolution>& answer : answers) {
        EXPECT_EQ(answer, expected);
    }
}

} // namespace
} // namespace bytemere
