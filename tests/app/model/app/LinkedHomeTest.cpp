// A home folder reached through a link (HOME, and the data folder, naming the link) is the home: the scan
// of the Home Folder row names what it finds as the kernel reaches it, and "~" must mean that same path
// for the rules, the staged and reviewed items and their stored forms.
#include "app/model/app/AppAssembly.h"
#include "app/model/app/AppCommands.h"
#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"
#include "app/model/desktop/ScanFolder.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/model/staging/StagedItemsModel.h"
#include "app/model/windows/ScanTarget.h"
#include "core/decisions/ReviewMarkStore.h"
#include "core/decisions/StagingPolicy.h"
#include "core/decisions/StagingStore.h"
#include "core/platform/FileAccess.h"
#include "core/platform/UserFolders.h"

#include "tests/support/AppWork.h"
#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

namespace fs = std::filesystem;

// Builds a filled home at disk/me and a directory link home-link to it, plus a plain data folder
// and one reached through data-link, so launches can name the home and data folder either
// physically or through links.
class LinkedHomeTest : public ::testing::Test {
protected:
    LinkedHomeTest()
    {
        testing::qtApplication();
        // A small home with caches the built-in rules know by "~/…" only.
        for (const char* file : {".npm/_cacache/content-v2/sha512/aa/blob", ".cargo/registry/cache/index/crate-1.0.crate",
                 ".cargo/git/db/repo-1/pack", ".cache/thumbnails/large/t.png", ".cache/mesa_shader_cache/index",
                 ".config/SomeApp/Cache/data_1", ".local/share/SomeApp/store.db", ".rustup/toolchains/stable/lib/x.so",
                 ".wine/drive_c/setup.exe", "Documents/report.txt", "Projects/site/index.html"}) {
            // Each file holds 3 << 20 = 3,145,728 bytes of 'x'.
            user_.folder().write("disk/me/" + std::string(file), std::string(3 << 20, 'x'));
        }
        // create_directory_symlink takes the target first, so home-link names disk/me.
        fs::create_directory_symlink(physical(), link());
        // Both data folders lie inside the user folder but outside disk/me, so state is never
        // written into the scanned home.
        for (const char* name : {"tmp", "share", "config", "disk/data-plain", "disk/data-linked"}) {
            fs::create_directories(user_.folder() / name);
        }
        // State written through data-link lands in disk/data-linked, which the second test reads
        // directly.
        fs::create_directory_symlink(user_.folder() / "disk/data-linked", user_.folder() / "data-link");
    }

    [[nodiscard]] std::string physical() const { return user_.folder() / "disk/me"; }
    [[nodiscard]] std::string link() const { return user_.folder() / "home-link"; }

    // HOME and XDG_DATA_HOME as given; each launch style keeps its own state folder, outside the home.
    [[nodiscard]] EnvironmentMap environment(const std::string& home, const std::string& dataHome) const
    {
        // XDG_CONFIG_HOME is where the third test writes user-dirs.dirs.
        return {{"HOME", home}, {"XDG_DATA_HOME", dataHome}, {"XDG_CONFIG_HOME", user_.folder() / "config"},
            {"TMPDIR", user_.folder() / "tmp"}, {"XDG_DATA_DIRS", user_.folder() / "share"}};
    }
    [[nodiscard]] EnvironmentMap linkedEnvironment() const
    {
        // Both the home and the data folder are given through links.
        return environment(link(), user_.folder() / "data-link");
    }

    // A normal launch whose Home Folder row is scanned to the end, as the welcome window starts it.
    static std::unique_ptr<AppModel> launchAndScanHome(const EnvironmentMap& environment)
    {
        std::unique_ptr<AppModel> model = AppModel::makeFromEnvironment(environment);
        // The Home Folder target is resolved, so the scan root is the physical path even when HOME
        // names the link; if resolution fails, the scan is sent to a missing path and the EXPECT
        // records the failure.
        const std::optional<std::string> root = platform::resolvedFolder(ScanTargets::home(model->paths().home).path);
        EXPECT_TRUE(root.has_value());
        model->session().scanWithCompletion(root.value_or("/nonexistent"));
        // EXPECT rather than ASSERT, since googletest's ASSERT macros can only be used in
        // functions returning void.
        EXPECT_TRUE(testing::waitForSignal(&model->session(), &ScanSessionModel::scanFinished));
        // Settles before returning, so callers read a model whose post-scan work is done.
        testing::settle(*model);
        return model;
    }

    testing::TemporaryHome user_; // HOME and XDG_DATA_HOME of the process point in here too
};

// A directory target named after its last path segment, as isTargetReviewed takes it.
InspectorTarget reviewTarget(const std::string& path)
{
    InspectorTarget target;
    target.path = path;
    // With no '/', rfind gives npos, and npos + 1 wraps to 0, so the whole path becomes the name.
    target.name = path.substr(path.rfind('/') + 1);
    target.isDirectory = true;
    return target;
}

std::vector<std::string> recommendationIDs(AppModel& model)
{
    std::vector<std::string> ids;
    for (const Recommendation& recommendation : model.recommendations(false)) {
        ids.push_back(recommendation.id());
    }
    return ids;
}

// Collects the row titles of every section with that title, in order; no matching section gives an
// empty list.
std::vector<QString> titles(const std::vector<SidebarSection>& sections, const QString& section)
{
    std::vector<QString> result;
    for (const SidebarSection& found : sections) {
        if (found.title == section) {
            for (const SidebarRow& row : found.rows) {
                result.push_back(row.title);
            }
        }
    }
    return result;
}

TEST_F(LinkedHomeTest, TheHomeThroughALinkScansAsTheHomeItself)
{
    const std::unique_ptr<AppModel> plain
        = launchAndScanHome(environment(physical(), user_.folder() / "disk/data-plain"));
    const std::unique_ptr<AppModel> linked = launchAndScanHome(linkedEnvironment());
    // Rules see the resolved physical home, while givenHome keeps the link exactly as HOME named
    // it.
    EXPECT_EQ(linked->ruleHomePath(), physical());
    EXPECT_EQ(linked->paths().givenHome, link());

    const std::vector<std::string> ids = recommendationIDs(*plain);
    // Confirms the plain launch found rule-matched caches, so the equality below is not between
    // two empty lists.
    for (const char* expected : {"pkg.cargo", "cache.thumbnails"}) {
        EXPECT_NE(std::ranges::find(ids, expected), ids.end()) << expected;
    }
    // The linked launch must give the same ids in the same order.
    EXPECT_EQ(recommendationIDs(*linked), ids);
    const std::vector<SidebarSection> sections = sidebarSections(*plain);
    const std::vector<QString> categories = titles(sections, QStringLiteral("Categories"));
    for (const QString& expected : {QStringLiteral("Package Caches"), QStringLiteral("App Caches"),
             QStringLiteral("App Support"), QStringLiteral("Developer Tools")}) {
        EXPECT_NE(std::ranges::find(categories, expected), categories.end()) << expected.toStdString();
    }
    EXPECT_EQ(sidebarSections(*linked), sections);
}

TEST_F(LinkedHomeTest, StagedAndReviewedItemsAreStoredWithTildeAndComeBack)
{
    // Written before, in the "~" form: it keeps meaning the same folder.
    ReviewMarkStore(user_.folder() / "data-link/Bytemere/reviewed.json")
        .save(ReviewMarksFile {1, {{"~/Documents", 1, 1, 0, std::nullopt}}});
    const std::string cargo = physical() + "/.cargo/registry";
    {
        const std::unique_ptr<AppModel> model = launchAndScanHome(linkedEnvironment());
        // "~/Documents" is read against the resolved home, so the physical Documents path counts
        // as reviewed.
        EXPECT_EQ(model->isTargetReviewed(reviewTarget(physical() + "/Documents")),
            ReviewState::reviewed);

        const Recommendation* cargoRecommendation = nullptr;
        for (const Recommendation& recommendation : model->recommendations(false)) {
            if (recommendation.id() == "pkg.cargo") {
                cargoRecommendation = &recommendation;
            }
        }
        ASSERT_NE(cargoRecommendation, nullptr);
        const auto git = std::ranges::find(
            cargoRecommendation->instances, physical() + "/.cargo/git", &CategoryInstance::path);
        ASSERT_NE(git, cargoRecommendation->instances.end());
        model->markInstanceReviewed(*git);
        // Stages the registry folder by its physical path; the return value tells whether staging
        // accepted it.
        ASSERT_TRUE(model->staging().stage({StagingModel::Candidate {cargo, QStringLiteral("registry"), 1, true,
            std::string("pkg.cargo"), SafetyClass::regenerable, false}}));
        testing::settle(*model);

        StagedItemsModel rows(*model);
        ASSERT_EQ(rows.rows().size(), 1U);
        // The parent is shown abbreviated to "~" with a trailing slash.
        EXPECT_EQ(rows.presentation(0).parentText, QStringLiteral("~/.cargo/"));
        EXPECT_EQ(rows.presentation(0).nameText, QStringLiteral("registry"));
    }
    // After the model is gone, the stored files are read from the real folder, not through the
    // link.
    const std::string state = user_.folder() / "disk/data-linked/Bytemere";
    ASSERT_EQ(StagingStore(state + "/staged.json").load().items.size(), 1U);
    EXPECT_EQ(StagingStore(state + "/staged.json").load().items.front().path, "~/.cargo/registry");
    std::vector<std::string> marks;
    for (const ReviewMark& mark : ReviewMarkStore(state + "/reviewed.json").load().marks) {
        marks.push_back(mark.path);
    }
    // The earlier mark stays ahead of the new one, and both are stored in "~" form, not as
    // physical paths.
    EXPECT_EQ(marks, (std::vector<std::string> {"~/Documents", "~/.cargo/git"}));

    // The next launch reads both back at the scanned paths.
    const std::unique_ptr<AppModel> again = AppModel::makeFromEnvironment(linkedEnvironment());
    EXPECT_EQ(again->staging().index().state(cargo), StagedState::staged);
    EXPECT_EQ(again->isTargetReviewed(reviewTarget(physical() + "/.cargo/git")),
        ReviewState::reviewed);
}

// Under each form HOME may take, the launch protects the home actually used, in both its forms, and the
// user's folders that user-dirs.dirs names, read against that home; "~" is its resolved path.
TEST_F(LinkedHomeTest, EachFormOfHomeProtectsTheHomeActuallyUsed)
{
    // Names Documents as $HOME/Dokumente, to check that $HOME expands to the home actually in use.
    user_.folder().write("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    // The account's home, which the cases expect when HOME is relative, empty or unset.
    const std::string account = platform::withoutTrailingSlashes(platform::accountHomeFolder());
    const std::string resolvedAccount = platform::resolvedPath(account);
    struct Case {
        std::optional<std::string> home; // absent: HOME unset
        std::vector<std::string> homes; // every form protected, as given first
        std::string ruleHome;
    };
    // When the account home is itself reached through a link, both forms are expected, the given
    // one first.
    const auto accountForms = account == resolvedAccount ? std::vector<std::string> {account}
                                                         : std::vector<std::string> {account, resolvedAccount};
    // Cases: the physical path, the same with a trailing slash (stripped), and the link (both
    // forms protected, rules on the physical path). The last three are relative, empty and unset
    // HOME, each falling back to the account home.
    for (const Case& c : std::vector<Case> {
             {physical(), {physical()}, physical()},
             {physical() + "/", {physical()}, physical()},
             {link(), {link(), physical()}, physical()},
             {"relative/home", accountForms, resolvedAccount},
             {"", accountForms, resolvedAccount},
             {std::nullopt, accountForms, resolvedAccount},
         }) {
        const std::string shown = c.home.value_or("(unset)");
        EnvironmentMap environment = linkedEnvironment();
        // Erased first because emplace never overwrites an existing key; for the unset case HOME
        // then stays absent.
        environment.erase("HOME");
        if (c.home) {
            environment.emplace("HOME", *c.home);
        }
        const AppAssembly assembly = AppAssembly::fromEnvironment(environment);
        EXPECT_EQ(assembly.ruleHomePath, c.ruleHome) << shown;
        EXPECT_EQ(assembly.userFolders.homes, c.homes) << shown;
        const std::vector<std::string>& folders = assembly.userFolders.folders;
        // Dokumente must be joined to the home's first form; "/Dokumente" would mean $HOME
        // expanded to nothing.
        EXPECT_NE(std::ranges::find(folders, c.homes.front() + "/Dokumente"), folders.end()) << shown;
        EXPECT_EQ(std::ranges::find(folders, "/Dokumente"), folders.end()) << shown;
        for (const std::string& form : c.homes) {
            for (const char* inside : {"", "/Documents", "/.config"}) {
                // Each form, its Documents and its .config must be refused even for a disposable
                // item.
                EXPECT_FALSE(StagingPolicy::verdict(
                    form + inside, assembly.ruleHomePath, SafetyClass::disposable, false, assembly.userFolders)
                                 .isAllowed())
                    << shown << ": " << form + inside;
            }
        }
        // Only for an absolute HOME is the physical folder checked by device and inode, since the
        // other cases fall back to the account home.
        if (c.home && c.home->starts_with('/')) {
            struct stat status { };
            ASSERT_EQ(::stat(physical().c_str(), &status), 0);
            EXPECT_TRUE(assembly.userFolders.holdsIdentity({status.st_dev, status.st_ino})) << shown;
        }
    }
}

} // namespace
} // namespace bytemere
