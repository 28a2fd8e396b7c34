/*
 * Drives the launch path in which environment variables script a demonstration launch:
 * BYTEMERE_FIXTURE picks the demonstration, BYTEMERE_STAGE stages comma-separated paths,
 * BYTEMERE_VIEW picks the sidebar item and main mode, and BYTEMERE_SCOPE zooms into a folder. Each
 * test builds an AppModel from an environment pointed at a temporary home and calls
 * runLaunchFixture. It then waits for the session's scanFinished signal before reading the staging
 * list, selection, mode and scope. The last test destroys the model while its scan still runs and
 * checks that the late completion saves no staging list.
 */
#include "app/model/app/AppModel.h"
#include "app/model/app/LaunchFixture.h"
#include "app/model/app/StagingModel.h"
#include "app/model/session/ScanSessionModel.h"

#include "tests/support/AppWork.h"
#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"

#include <QEventLoop>

#include <filesystem>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Paths inside the default demonstration's scanned tree; the scope test expects the session to
// hold a node for webapp.
const std::string webapp = "/Users/dev/src/webapp";
const std::string nodeModules = webapp + "/node_modules";
const std::string swcFile = webapp + "/node_modules/next/next-swc.darwin-arm64.node";

class LaunchFixtureTest : public ::testing::Test {
protected:
    LaunchFixtureTest()
    {
        // Makes sure a Qt application exists, since the models and signal waits below run on Qt.
        testing::qtApplication();
        // TMPDIR points here and a demonstration keeps its staging list under it, so the folder is
        // made before any launch.
        std::filesystem::create_directories(home_.folder() / "tmp");
    }

    std::unique_ptr<AppModel> launch(
        const std::map<std::string, std::string>& options, const std::string& fixture = "busy-developer")
    {
        // The temporary home and chosen fixture come first and the options are copied over them,
        // so an option with one of these names replaces the default.
        EnvironmentMap environment {{"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()},
            {"TMPDIR", home_.folder() / "tmp"}, {"BYTEMERE_FIXTURE", fixture}};
        for (const auto& [name, value] : options) {
            environment[name] = value;
        }
        return AppModel::makeFromEnvironment(environment);
    }

    // Runs the launch task and waits until the demonstration scan's completion has run.
    static void runAndWait(AppModel& app)
    {
        runLaunchFixture(app);
        ASSERT_TRUE(testing::waitForSignal(&app.session(), &ScanSessionModel::scanFinished));
        // One more pass of the event loop runs work queued while the signal was delivered, before
        // the caller reads the model.
        QCoreApplication::processEvents();
    }

    static std::vector<std::string> stagedPaths(const AppModel& app)
    {
        std::vector<std::string> paths;
        // Staged items hold home-abbreviated paths, which is why the expectations read "~/…".
        for (const StagedItem& item : app.staging().file().items) {
            paths.push_back(item.path);
        }
        return paths;
    }

    testing::TemporaryHome home_;
};

// Pieces are cut only at commas and kept as written: the leading space stays in " /b", and empty
// input or commas alone give no paths.
TEST(LaunchStagePaths, SplitsAtEveryCommaAndDropsEmptyPieces)
{
    EXPECT_EQ(launchStagePaths("/a,,/b"), (std::vector<std::string> {"/a", "/b"}));
    EXPECT_EQ(launchStagePaths(",/a, /b,"), (std::vector<std::string> {"/a", " /b"}));
    EXPECT_TRUE(launchStagePaths("").empty());
    EXPECT_TRUE(launchStagePaths(",,").empty());
}

TEST_F(LaunchFixtureTest, StagesThenSelectsTheViewThenZoomsIntoTheScope)
{
    // "strata" is expected to select Places with the map mode, the same result "voronoi" gives in
    // ViewNames.
    const std::unique_ptr<AppModel> app = launch({{"BYTEMERE_VIEW", "strata"}, {"BYTEMERE_SCOPE", webapp},
        {"BYTEMERE_STAGE", nodeModules + ",," + swcFile + ", " + webapp + ",/Users/dev/nothing-here"}});
    runAndWait(*app);

    // The folder is staged; the file inside it is skipped; the blank-led and unknown pieces are ignored.
    EXPECT_EQ(stagedPaths(*app), std::vector<std::string> {"~/src/webapp/node_modules"});
    EXPECT_EQ(app->sidebarSelection(), SidebarItem::places());
    EXPECT_EQ(app->mainMode(), MainMode::map);
    // The scope is matched to the scanned tree's node for webapp and compared by node id.
    const DirNode* scope = app->session().nodeForPath(webapp);
    ASSERT_NE(scope, nullptr);
    EXPECT_EQ(app->scopeNodeID(), scope->id());
}

TEST_F(LaunchFixtureTest, ScopeOfTheRootAndRecommendationsTogether)
{
    const std::unique_ptr<AppModel> app
        = launch({{"BYTEMERE_VIEW", "recommendations"}, {"BYTEMERE_SCOPE", "/Users/dev"}});
    runAndWait(*app);
    EXPECT_EQ(app->sidebarSelection(), SidebarItem::recommendations());
    EXPECT_EQ(app->mainMode(), MainMode::tree);
    // The root is checked before it is dereferenced; scoping to the scan root itself yields the
    // root's id.
    ASSERT_NE(app->session().root(), nullptr);
    EXPECT_EQ(app->scopeNodeID(), app->session().root()->id());
}

TEST_F(LaunchFixtureTest, ViewNames)
{
    // applyLaunchView is called on its own here, without runLaunchFixture, so each case only
    // applies a view name.
    const std::unique_ptr<AppModel> app = launch({});
    struct Case {
        std::optional<std::string> view;
        std::optional<SidebarItem> selection;
        MainMode mode;
    };
    // Starting from Staged lets the first two cases show that a wrongly cased name and an absent
    // view leave selection and mode untouched.
    app->setSidebarSelection(SidebarItem::staged());
    // The cases run in order and each builds on the previous state. "staged" keeps the map mode
    // left by "voronoi" and changes only the selection. The category and recommendation views keep
    // the blocks mode left by "treemap". Category names match in any case ("Logs"), while view
    // names do not ("Tree").
    const Case cases[] = {
        {"Tree", SidebarItem::staged(), MainMode::tree}, // letter case matters: nothing changes
        {std::nullopt, SidebarItem::staged(), MainMode::tree},
        {"blocks", SidebarItem::places(), MainMode::blocks},
        {"icicle", SidebarItem::places(), MainMode::icicle},
        {"voronoi", SidebarItem::places(), MainMode::map},
        {"staged", SidebarItem::staged(), MainMode::map},
        {"treemap", SidebarItem::places(), MainMode::blocks},
        {"category:logs", SidebarItem::forCategory(FileCategory::logs), MainMode::blocks},
        {"category:Logs", SidebarItem::forCategory(FileCategory::logs), MainMode::blocks},
        {"category:buildArtifacts", SidebarItem::forCategory(FileCategory::buildArtifacts), MainMode::blocks},
        {"recommendation:", SidebarItem::forRecommendation(""), MainMode::blocks},
        {"recommendation:npm.cache", SidebarItem::forRecommendation("npm.cache"), MainMode::blocks},
        {"tree", SidebarItem::places(), MainMode::tree},
        {"whatever", SidebarItem::places(), MainMode::tree},
    };
    for (const Case& c : cases) {
        applyLaunchView(*app, c.view);
        // The view name, or "(none)", is printed on failure to tell the cases apart.
        EXPECT_EQ(app->sidebarSelection(), c.selection) << c.view.value_or("(none)");
        EXPECT_EQ(app->mainMode(), c.mode) << c.view.value_or("(none)");
    }
}

TEST_F(LaunchFixtureTest, NormalLaunchDoesNothing)
{
    // Built by hand because the unknown fixture name is the point: with it the view option is
    // ignored, no scan starts and the selection stays at Places.
    EnvironmentMap environment {{"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()},
        {"TMPDIR", home_.folder() / "tmp"}, {"BYTEMERE_FIXTURE", "no-such-demo"}, {"BYTEMERE_VIEW", "staged"}};
    const std::unique_ptr<AppModel> app = AppModel::makeFromEnvironment(environment);
    runLaunchFixture(*app);
    EXPECT_FALSE(app->session().isScanning());
    EXPECT_EQ(app->sidebarSelection(), SidebarItem::places());
}

TEST_F(LaunchFixtureTest, ModelGoneBeforeTheScanEndsAppliesNothing)
{
    // A demonstration keeps its staging list in a folder of its own under the temporary folder.
    const auto stagingFiles = [this] {
        // Counts every staged.json anywhere under TMPDIR, however deep the demonstration's own
        // folder sits.
        int count = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(home_.folder() / "tmp")) {
            count += entry.path().filename() == "staged.json" ? 1 : 0;
        }
        return count;
    };
    {
        // Run to its end, the launch stages what it is told to, and the list is saved.
        const std::unique_ptr<AppModel> app = launch({{"BYTEMERE_STAGE", nodeModules}});
        runAndWait(*app);
        // Lets pending model work finish, so the staging list is saved before the model is
        // destroyed.
        testing::settle(*app);
        ASSERT_EQ(stagedPaths(*app), std::vector<std::string> {"~/src/webapp/node_modules"});
    }
    // Exactly one list after the full run; the second launch must not add another.
    ASSERT_EQ(stagingFiles(), 1);

    // Gone before its scan's end reaches the main thread, the launch stages nothing.
    std::unique_ptr<AppModel> app = launch({{"BYTEMERE_STAGE", nodeModules}, {"BYTEMERE_VIEW", "staged"}});
    runLaunchFixture(*app);
    // The scan is still running here, so its completion has not yet reached the main thread when
    // the model is freed.
    ASSERT_TRUE(app->session().isScanning());
    app.reset(); // must neither crash nor touch the freed model
    QCoreApplication::processEvents();
    // Deferred deletions are run too, so objects released with the model are really destroyed
    // before the count.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(stagingFiles(), 1);
}

} // namespace
} // namespace bytemere
