/*
 * Drives the application model through its public calls: building it from an environment map,
 * selecting and navigating over a hand-fed scan tree, staging, review marks, the user's
 * recognizers, and recommendations after a scan. Each fixture points HOME, the data folder and the
 * temporary folder into a fresh temporary home, so state files are read and written only there.
 * NavigationTest builds a small tree through feed, which turns Folder rows into one ScanDelta, and
 * StagingActionsTest adds more folders to that tree. Saves and rule rebuilds finish
 * asynchronously, so tests call waitForSaves or testing::settle before checking what reached disk
 * or the published state.
 */
#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/decisions/ReviewMarkStore.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"
#include "core/taxonomy/UserRecognizerStore.h"

#include "tests/app/model/browse/TreeTestSupport.h"
#include "tests/support/AppWork.h"
#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"

#include <QTest>

#include <filesystem>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using testing::SignalCount;

// Fixed clock that makeModel hands to the model, so a normal launch has a known time;
// demonstration launches take the fixture's reference date instead, as the first construction test
// expects.
constexpr std::int64_t now = 1'700'000'000;

// Builds an inspector target from path, name, kind and size alone; every other field keeps its
// default, so the target has no node id, rule or modification time.
InspectorTarget targetAt(
    const std::string& path, const std::string& name, bool isDirectory = false, std::int64_t bytes = 0)
{
    InspectorTarget target;
    target.path = path;
    target.name = name;
    target.isDirectory = isDirectory;
    target.bytes = bytes;
    return target;
}

// Builds a category instance for selection, staging and review calls; category and rule id keep
// their defaults, so tests that need either spell the instance out in full.
CategoryInstance instanceAt(const std::string& path, const std::string& name, std::int64_t bytes = 0,
    SafetyClass safety = SafetyClass::unknown, bool isDirectory = false)
{
    CategoryInstance instance;
    instance.path = path;
    instance.name = name;
    instance.bytes = bytes;
    instance.safety = safety;
    instance.isDirectory = isDirectory;
    return instance;
}

// A temporary home with its own data and temporary folders, handed to the model as its environment.
class AppModelTest : public ::testing::Test {
protected:
    // The Qt application must exist before any model or signal spy is made; the tmp folder is
    // created first because the environment names it as TMPDIR, where demonstration launches put
    // their state folder.
    AppModelTest()
    {
        testing::qtApplication();
        std::filesystem::create_directories(home_.folder() / "tmp");
    }

    // Every location the model reads from the environment is redirected into the temporary home,
    // XDG_DATA_DIRS included, so neither the real user's files nor system-wide data reach a test.
    [[nodiscard]] EnvironmentMap environment() const
    {
        return {{"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()}, {"TMPDIR", home_.folder() / "tmp"},
            {"XDG_DATA_DIRS", home_.folder() / "share"}};
    }

    [[nodiscard]] std::string home() const { return home_.home(); }
    // Path of a state file in the per-user data folder; tests that write through home_.folder()
    // use the matching relative path home/.local/share/..., so both name the same file.
    [[nodiscard]] std::string stateFile(const std::string& name) const
    {
        return home_.dataHome() + "/Bytemere/" + name;
    }

    // A normal launch over an in-memory disk that holds only the home folder.
    [[nodiscard]] std::unique_ptr<AppModel> makeModel() const
    {
        // The in-memory disk knows only the home folder, so scans see an empty home while state
        // files still go to the real temporary folder.
        auto fileSystem
            = std::make_shared<const InMemoryFileSystem>(VirtualFSBuilder(home(), 1).directory(home()).build());
        return std::make_unique<AppModel>(AppPaths::fromEnvironment(environment()), fileSystem, now);
    }

    testing::TemporaryHome home_;
};

// A hand-made scan: folders fed to the session as one delta.
struct Folder {
    // Node id; feed also derives the folder's newest modification time from it as 100 plus the id.
    std::uint32_t id;
    // Left empty only by the root row.
    std::optional<std::uint32_t> parentID;
    std::string path;
    std::int64_t bytes = 0;
    NodeFlags flags {};
    // Rule id carried by the folder's aggregate; a target made from the folder reports it as its
    // ruleID.
    std::optional<std::string> ruleID {};
    // Bytes per file category, indexed by rawValue of the category.
    std::array<std::int64_t, fileCategoryCount> byCategory {};
};

// Each Folder becomes a new-directory entry plus a measured aggregate, and all of them go to the
// session with the notable files in a single applyDelta, so the session sees the whole tree at
// once.
void feed(ScanSessionModel& session, const std::vector<Folder>& folders, const std::vector<FileRecord>& files = {})
{
    ScanDelta delta;
    for (const Folder& folder : folders) {
        // The name is the path's last component, for example h/a/b.app gives b.app; only the path
        // "/" keeps itself as its name.
        const std::string name = folder.path == "/" ? "/" : folder.path.substr(folder.path.rfind('/') + 1);
        delta.newDirectories.push_back({folder.id, folder.parentID, name, folder.path, folder.flags});
        DirAggregate aggregate;
        aggregate.id = folder.id;
        aggregate.totalBytes = folder.bytes;
        // Gives a known newest time per folder: node 1 gets 101 and node 4 gets 104, the values
        // later tests expect in marks and targets.
        aggregate.newestMtimeSec = 100 + folder.id;
        aggregate.bytesByCategory = folder.byCategory;
        aggregate.ruleID = folder.ruleID;
        // The measured flag is always added, so every fed folder counts as measured, which the
        // reveal test checks through isMeasured.
        aggregate.flags = folder.flags | NodeFlags::measured;
        delta.updatedAggregates.push_back(aggregate);
    }
    delta.notableFiles = files;
    session.applyDelta(delta);
}

// --- Construction

TEST_F(AppModelTest, ADemonstrationLaunchHoldsTheDemonstrationAndItsOptions)
{
    EnvironmentMap env = environment();
    env["BYTEMERE_FIXTURE"] = "busy-developer";
    env["BYTEMERE_VIEW"] = "recommendations";
    env["BYTEMERE_SCOPE"] = "/Users/dev/Projects";
    // The staging option is expected back as the raw string, the empty entry between the two
    // commas included.
    env["BYTEMERE_STAGE"] = "/Users/dev/a,,/Users/dev/b";
    const std::unique_ptr<AppModel> model = AppModel::makeFromEnvironment(env);
    ASSERT_TRUE(model->launchFixture().has_value());
    EXPECT_EQ(model->launchFixture()->name, "busy-developer");
    EXPECT_EQ(model->launchView(), "recommendations");
    EXPECT_EQ(model->launchScope(), "/Users/dev/Projects");
    EXPECT_EQ(model->launchStage(), "/Users/dev/a,,/Users/dev/b");
    // In a demonstration both clocks read the fixture's reference date, and the home used for
    // rules is the fixture's home path, not HOME.
    EXPECT_EQ(model->referenceNowSec(), model->launchFixture()->referenceDateSec);
    EXPECT_EQ(model->nowSec(), model->launchFixture()->referenceDateSec);
    EXPECT_EQ(model->ruleHomePath(), model->launchFixture()->homePath);
    EXPECT_TRUE(model->fileSystem()->exists(model->launchFixture()->rootPath));
    // The state folder lies under TMPDIR with a per-launch name prefix, away from the real data
    // folder.
    EXPECT_TRUE(model->stateFolder().starts_with(home_.folder() / "tmp/Bytemere-fixture-")) << model->stateFolder();
    EXPECT_TRUE(model->userRecognizers().rules.empty());
    EXPECT_FALSE(model->builtInRules().empty());
    EXPECT_EQ(model->sidebarSelection(), SidebarItem::places());
    EXPECT_EQ(model->mainMode(), MainMode::tree);
}

TEST_F(AppModelTest, AnUnknownDemonstrationIsANormalLaunchThatIgnoresTheOptions)
{
    EnvironmentMap env = environment();
    // Fixture names are matched exactly: a differently capitalised name is unknown, and then view
    // and scope options are dropped as well.
    env["BYTEMERE_FIXTURE"] = "Busy-Developer";
    env["BYTEMERE_VIEW"] = "map";
    env["BYTEMERE_SCOPE"] = "/";
    const std::unique_ptr<AppModel> model = AppModel::makeFromEnvironment(env);
    EXPECT_FALSE(model->launchFixture().has_value());
    EXPECT_FALSE(model->launchView().has_value());
    EXPECT_FALSE(model->launchScope().has_value());
    // A normal launch keeps its state in the folder under XDG_DATA_HOME and uses the real home for
    // rules.
    EXPECT_EQ(model->stateFolder(), home_.dataHome() + "/Bytemere");
    EXPECT_EQ(model->ruleHomePath(), home());
    EXPECT_TRUE(model->fileSystem()->exists(home()));
    // Without the desktop's icon loading the store finds nothing and starts nothing.
    EXPECT_FALSE(model->icons().icon(home(), true).isValid());
}

TEST_F(AppModelTest, EachDemonstrationLaunchStartsWithFreshStateFiles)
{
    EnvironmentMap env = environment();
    env["BYTEMERE_FIXTURE"] = "busy-developer";
    std::string firstFolder;
    {
        const std::unique_ptr<AppModel> first = AppModel::makeFromEnvironment(env);
        firstFolder = first->stateFolder();
        const std::string root = first->launchFixture()->rootPath;
        // One mark made through the first model; the second launch must not see it.
        first->markTargetReviewed(targetAt(root + "/Projects", "Projects", true, 10));
        EXPECT_EQ(first->reviewMarks().marks.size(), 1U);
        // waitForSaves ensures reviewed.json is on disk before the block ends and the first model
        // is destroyed.
        first->waitForSaves();
        EXPECT_TRUE(std::filesystem::exists(firstFolder + "/reviewed.json"));
    }
    const std::unique_ptr<AppModel> second = AppModel::makeFromEnvironment(env);
    // A new launch gets a new folder, so it starts with no marks and no staged items.
    EXPECT_NE(second->stateFolder(), firstFolder);
    EXPECT_TRUE(second->reviewMarks().marks.empty());
    EXPECT_TRUE(second->staging().file().items.empty());
}

TEST_F(AppModelTest, LoadsTheUsersFilesAndMergesTheirRulesFirst)
{
    // The rule's prefix is written with ~, which the model is expected to resolve against the home
    // folder.
    home_.folder().write("home/.local/share/Bytemere/recognizers.json",
        R"({"version": 1, "disabled": [], "rules": [{"id": "user.mine", "title": "Mine",
                             "explanation": "x", "category": "logs", "safety": "disposable",
                             "match": {"pathPrefixes": ["~/mine"]}}]})");
    home_.folder().write("home/.local/share/Bytemere/reviewed.json",
        R"({"version": 1, "marks": [{"path": "~/old", "reviewedAt": 1, "bytesAtReview": 2,
                             "newestMtimeAtReview": 3}]})");
    const std::unique_ptr<AppModel> model = makeModel();
    ASSERT_EQ(model->userRecognizers().rules.size(), 1U);
    ASSERT_FALSE(model->heuristics().rules().empty());
    // User rules come before the built-in ones in the merged rule list.
    EXPECT_EQ(model->heuristics().rules().front().id, "user.mine");
    EXPECT_EQ(model->heuristics().rule("user.mine")->match.pathPrefixes->front(), home() + "/mine");
    ASSERT_EQ(model->reviewMarks().marks.size(), 1U);
    // The mark stored as ~/old is found under its expanded home path.
    EXPECT_NE(model->reviewIndex().mark(home() + "/old"), nullptr);
    EXPECT_FALSE(model->storeNotice().has_value());
}

TEST_F(AppModelTest, UnreadableStateFilesAreReportedOnceAndSetAsideByTheFirstSave)
{
    // A version newer than the model reads and a file that is not JSON both count as unreadable,
    // leaving the matching state empty.
    home_.folder().write("home/.local/share/Bytemere/reviewed.json", R"({"version": 99, "marks": "newer"})");
    home_.folder().write("home/.local/share/Bytemere/staged.json", "{broken");
    const std::unique_ptr<AppModel> model = makeModel();
    EXPECT_TRUE(model->reviewMarks().marks.empty());
    EXPECT_TRUE(model->staging().file().items.empty());
    ASSERT_TRUE(model->storeNotice().has_value());
    // Both files are listed in this order, and the title carries their count, 2.
    EXPECT_EQ(
        model->storeNotice()->files, (std::vector<std::string> {stateFile("reviewed.json"), stateFile("staged.json")}));
    EXPECT_TRUE(model->storeNotice()->title.contains(QStringLiteral("2")));
    EXPECT_TRUE(model->storeNotice()->message.contains(QStringLiteral("\u201Creviewed.json\u201D")));

    const SignalCount noticeSpy(model.get(), &AppModel::storeNoticeChanged);
    // The second dismissal finds no notice left, so only one change is signalled.
    model->dismissStoreNotice();
    model->dismissStoreNotice();
    EXPECT_FALSE(model->storeNotice().has_value());
    EXPECT_EQ(noticeSpy.count(), 1);

    // The first save of reviewed.json moves the unreadable file aside under the .unreadable
    // suffix, bytes unchanged, and then writes the new mark.
    model->markTargetReviewed(targetAt(home() + "/x", "x", true, 1));
    EXPECT_EQ(model->reviewMarks().marks.size(), 1U);
    model->waitForSaves();
    EXPECT_EQ(home_.folder().read("home/.local/share/Bytemere/reviewed.json.unreadable"),
        R"({"version": 99, "marks": "newer"})");
}

TEST_F(AppModelTest, AFileWhereTheStateFolderShouldBeIsSaidInPlainWords)
{
    // A plain file takes the place of the state folder, so nothing can be loaded from or saved to
    // it.
    home_.folder().write("home/.local/share/Bytemere", "a file, not a folder");
    const std::unique_ptr<AppModel> model = makeModel();
    ASSERT_TRUE(model->storeNotice().has_value());
    EXPECT_EQ(model->storeNotice()->title, QStringLiteral("Bytemere can\u2019t keep its files"));
    EXPECT_EQ(model->storeNotice()->message,
        QStringLiteral("\u201C~/.local/share/Bytemere\u201D is a file, not a folder. Move or rename that file so "
                       "Bytemere can make its folder there. Until then Bytemere starts without your recognizers, "
                       "review marks and staged items, and can\u2019t save them."));

    // A save says the same, not the system's "Not a directory".
    model->markTargetReviewed(targetAt(home() + "/x", "x", true, 1));
    model->waitForSaves();
    // The save failure is reported through the staging model's notice; the test polls for it for
    // up to ten seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->staging().notice().has_value(); }, 10000));
    const QString reason = model->staging().notice()->message;
    EXPECT_TRUE(reason.contains(QStringLiteral("Couldn\u2019t save reviewed.json: \u201C"))) << reason.toStdString();
    EXPECT_TRUE(reason.contains(QStringLiteral("is a file, not a folder"))) << reason.toStdString();
    EXPECT_FALSE(reason.contains(QStringLiteral("Not a directory")));
}

// --- Selection and navigation

class NavigationTest : public AppModelTest {
protected:
    NavigationTest()
        : model_(makeModel())
    {
        // Sizes add up along the tree: a (600) holds b.app (400) and d (100), and the root (1000)
        // holds a and e (400). Only d carries a rule. The file records put f.bin in node 3 and
        // g.bin in node 5, with modification times 50 and 60.
        const std::string h = home();
        // h, h/a, h/a/b (package), h/a/b/c, h/a/d, h/e; files h/a/b/c/f.bin and h/e/g.bin
        feed(model_->session(),
            {{0, std::nullopt, h, 1000}, {1, 0, h + "/a", 600}, {2, 1, h + "/a/b.app", 400, NodeFlags::package},
                {3, 2, h + "/a/b.app/c", 300}, {4, 1, h + "/a/d", 100, {}, "rule.d"}, {5, 0, h + "/e", 400}},
            {FileRecord {1, 3, "f.bin", h + "/a/b.app/c/f.bin", 2'000'000, 2'000'000, 50},
                FileRecord {2, 5, "g.bin", h + "/e/g.bin", 2'000'000, 2'000'000, 60}});
    }

    // Dereferences the session's lookup unchecked, so it only suits ids fed by the constructor or
    // feedMore.
    [[nodiscard]] DirNode& node(std::uint32_t id) const { return *model_->session().nodeForID(id); }

    std::unique_ptr<AppModel> model_;
};

TEST_F(NavigationTest, RevealingSomethingUnscannedChangesNothing)
{
    // Neither path is in the scan, one outside the scanned root and one under it but never fed, so
    // no reveal request is made and the sidebar keeps the staged list.
    const SignalCount revealSpy(model_.get(), &AppModel::treeRevealChanged);
    model_->setSidebarSelection(SidebarItem::staged());
    model_->revealInTree("/elsewhere/x");
    model_->revealInTree(home() + "/nowhere/x");
    EXPECT_EQ(revealSpy.count(), 0);
    EXPECT_EQ(model_->sidebarSelection(), SidebarItem::staged());
}

TEST_F(NavigationTest, RevealingKeepsAHoldingScopeOrZoomsToThePackageOrTheRoot)
{
    // Scope, map mode, sidebar item and multiple selection are all set, so the reveal can be seen
    // to reset everything except a scope that holds the path.
    model_->setScopeNodeID(1);
    model_->setMainMode(MainMode::blocks);
    model_->setSidebarSelection(SidebarItem::recommendations());
    model_->setMultiSelection({instanceAt(home() + "/e/g.bin", "g.bin", 1)});

    // Scope 1 is h/a, which holds h/a/d, so the scope stays.
    model_->revealInTree(home() + "/a/d");
    EXPECT_EQ(model_->scopeNodeID(), 1U);
    EXPECT_EQ(model_->sidebarSelection(), SidebarItem::places());
    EXPECT_EQ(model_->mainMode(), MainMode::tree);
    EXPECT_TRUE(model_->multiSelection().empty());
    ASSERT_TRUE(model_->target().has_value());
    // Node id, rule, size and measured flag all come from node 4 as fed.
    EXPECT_EQ(model_->target()->nodeID, 4U);
    EXPECT_EQ(model_->target()->ruleID, "rule.d");
    EXPECT_EQ(model_->target()->bytes, 100);
    EXPECT_TRUE(model_->target()->isMeasured);
    ASSERT_TRUE(model_->treeReveal().has_value());
    EXPECT_EQ(model_->treeReveal()->path, home() + "/a/d");

    // Inside a package: the innermost package becomes the scope, whatever the scope was.
    model_->revealInTree(home() + "/a/b.app/c/f.bin");
    // f.bin lies in b.app (node 2), so the scope moves from 1 to 2 though 1 held it too; a file
    // target has no node id.
    EXPECT_EQ(model_->scopeNodeID(), 2U);
    EXPECT_EQ(model_->target()->path, home() + "/a/b.app/c/f.bin");
    EXPECT_FALSE(model_->target()->isDirectory);
    EXPECT_EQ(model_->target()->nodeID, std::nullopt);

    // Outside the scope and every package: back to the root.
    model_->revealInTree(home() + "/e/g.bin");
    // g.bin lies under h/e, outside scope 2 and outside every package.
    EXPECT_EQ(model_->scopeNodeID(), std::nullopt);

    // The scope folder itself does not lie inside the scope.
    model_->setScopeNodeID(5);
    model_->revealInTree(home() + "/e");
    EXPECT_EQ(model_->scopeNodeID(), std::nullopt);
}

TEST_F(NavigationTest, RevealingTwiceIsTwoRequestsAndAnUnknownFileKeepsTheTarget)
{
    model_->revealInTree(home() + "/e");
    const TreeReveal first = *model_->treeReveal();
    const SignalCount revealSpy(model_.get(), &AppModel::treeRevealChanged);
    // The same path revealed again still signals and gets a new request id, so the view can act on
    // it a second time.
    model_->revealInTree(home() + "/e");
    EXPECT_EQ(revealSpy.count(), 1);
    EXPECT_NE(model_->treeReveal()->id, first.id);

    const std::optional<InspectorTarget> before = model_->target();
    // A path under a scanned folder but not among its notable files still makes a reveal request,
    // while the inspector keeps its previous target.
    model_->revealInTree(home() + "/e/unlisted.txt");
    EXPECT_EQ(model_->target(), before);
    EXPECT_EQ(model_->treeReveal()->path, home() + "/e/unlisted.txt");
}

TEST_F(NavigationTest, SelectingAnInstanceTakesTheFolderFacts)
{
    model_->selectInstance(
        CategoryInstance {home() + "/a/d", "d", 77, FileCategory::logs, SafetyClass::disposable, "rule.x", true});
    // The instance's size 77 and rule rule.x are kept; node id 4 and modification time 104 (100
    // plus the id, from feed) come from the scanned folder.
    const InspectorTarget expected {
        home() + "/a/d", "d", true, 77, std::nullopt, 104, "rule.x", 4U, true, false, false};
    EXPECT_EQ(model_->target(), expected);
    model_->selectInstance(instanceAt("/other/file", "file", 5));
    // A path outside the scan gets no node id and a modification time of 0.
    EXPECT_EQ(model_->target(),
        (InspectorTarget {
            "/other/file", "file", false, 5, std::nullopt, 0, std::nullopt, std::nullopt, true, false, false}));
}

TEST_F(NavigationTest, AFileTargetCarriesTheModificationTimeTheScanRead)
{
    // Both revealing and selecting read the file's modification time from the scan's notable
    // files: 60 for g.bin, 50 for f.bin.
    model_->revealInTree(home() + "/e/g.bin");
    ASSERT_TRUE(model_->target().has_value());
    EXPECT_EQ(model_->target()->modifiedSec, 60);
    model_->selectInstance(instanceAt(home() + "/a/b.app/c/f.bin", "f.bin", 2'000'000));
    EXPECT_EQ(model_->target()->modifiedSec, 50);
}

TEST_F(NavigationTest, AFolderTargetFollowsItsNodeWhileTheNodeKeepsItsPath)
{
    // The rule id is overwritten after taking node 1's facts, so the refresh can be seen to touch
    // only what follows the tree.
    model_->setTarget(model_->targetForNode(node(1)));
    model_->updateTarget([](InspectorTarget& target) { target.ruleID = "kept"; });
    const SignalCount targetSpy(model_.get(), &AppModel::targetChanged);
    model_->navigation().refreshTargetFromTree();
    EXPECT_EQ(targetSpy.count(), 0); // nothing changed

    // Removing d (100 bytes) from a (600) leaves 500, which the target picks up with one signal.
    ASSERT_EQ(model_->session().removePaths({home() + "/a/d"}), 1U);
    ASSERT_TRUE(model_->target().has_value());
    EXPECT_EQ(model_->target()->bytes, 500);
    EXPECT_EQ(model_->target()->ruleID, "kept"); // only sizes, date and flags follow the tree
    EXPECT_EQ(targetSpy.count(), 1);

    // A target whose id now names another folder is left alone.
    InspectorTarget stale = model_->targetForNode(node(5));
    stale.path = home() + "/gone";
    model_->setTarget(stale);
    model_->navigation().refreshTargetFromTree();
    EXPECT_EQ(model_->target(), stale);
}

TEST_F(NavigationTest, ScopingIntoAndUp)
{
    // Three scopeInto calls are refused: a package, a file-less leaf in a map mode, and a leaf
    // holding only a file in a map mode; the tree mode then accepts node 5.
    model_->scopeInto(node(2)); // a package
    EXPECT_EQ(model_->scopeNodeID(), std::nullopt);
    model_->setMainMode(MainMode::blocks);
    model_->scopeInto(node(4)); // a leaf without files, in a map
    EXPECT_EQ(model_->scopeNodeID(), std::nullopt);
    model_->scopeInto(node(5)); // a leaf with a large file, only in the tree
    EXPECT_EQ(model_->scopeNodeID(), std::nullopt);
    model_->setMainMode(MainMode::tree);
    model_->scopeInto(node(5));
    EXPECT_EQ(model_->scopeNodeID(), 5U);
    model_->scopeInto(node(1));
    EXPECT_EQ(model_->scopeNodeID(), 1U);

    model_->setTarget(model_->targetForNode(node(5)));
    // Going up from scope 1 (h/a) lands on its parent, the root node 0, and selects h/a itself
    // instead of the node 5 target.
    model_->scopeUp();
    EXPECT_EQ(model_->scopeNodeID(), 0U);
    // Selected: the folder left, whatever was selected inside it.
    EXPECT_EQ(model_->target(), model_->targetForNode(node(1)));
    // Up from the root node clears the scope, and so does going up from an id with no node.
    model_->scopeUp();
    EXPECT_EQ(model_->scopeNodeID(), std::nullopt);
    model_->setScopeNodeID(99);
    model_->scopeUp();
    EXPECT_EQ(model_->scopeNodeID(), std::nullopt);
}

// A folder deleted before the scan read it leaves the tree mid-scan: the view zoomed into it shows the
// root again, and a scope elsewhere stays.
TEST_F(NavigationTest, AScopeWhoseFolderLeavesTheTreeMidScanGoesBackToTheRoot)
{
    model_->scopeInto(node(5));
    ASSERT_EQ(model_->scopeNodeID(), 5U);
    ScanDelta gone;
    // Node 4 is h/a/d, elsewhere in the tree, so scope 5 is kept.
    gone.removedDirectories = {4};
    model_->session().applyDelta(gone);
    EXPECT_EQ(model_->scopeNodeID(), 5U);

    gone.removedDirectories = {5};
    model_->session().applyDelta(gone);
    // With the scope cleared, the scope node is the session's root.
    EXPECT_EQ(model_->scopeNodeID(), std::nullopt);
    EXPECT_EQ(model_->navigation().scopeNode(), model_->session().root());
}

// As a removed item does, a folder found gone mid-scan leaves the inspector and the multiple selection,
// and so does everything in it; what lies elsewhere stays.
TEST_F(NavigationTest, AFolderThatLeavesTheTreeMidScanLeavesTheSelectionAndTheInspector)
{
    const std::string h = home();
    model_->setMultiSelection(
        {instanceAt(h + "/a/d", "d", 100, SafetyClass::unknown, true), instanceAt(h + "/e/g.bin", "g.bin", 2'000'000)});
    model_->setTarget(model_->targetForNode(node(4)));
    ScanDelta gone;
    gone.removedDirectories = {4};
    model_->session().applyDelta(gone);
    // The target on node 4 and the selected d both go; g.bin under h/e stays.
    EXPECT_FALSE(model_->target());
    ASSERT_EQ(model_->multiSelection().size(), 1U);
    EXPECT_EQ(model_->multiSelection().front().path, h + "/e/g.bin");

    // A file target has no node id, so it can only be matched to the leaving folder by its path.
    model_->setTarget(targetAt(h + "/e/g.bin", "g.bin"));
    gone.removedDirectories = {5};
    model_->session().applyDelta(gone);
    EXPECT_FALSE(model_->target()) << "a file inside the folder goes with it";
    EXPECT_TRUE(model_->multiSelection().empty());
}

TEST_F(NavigationTest, SettersNotifyOnlyOnChange)
{
    const SignalCount sidebar(model_.get(), &AppModel::sidebarSelectionChanged);
    const SignalCount target(model_.get(), &AppModel::targetChanged);
    const SignalCount group(model_.get(), &AppModel::selectedRecommendationGroupChanged);
    // The selection already starts as places, so this call does not count; the two changes counted
    // are to a recommendation and to none.
    model_->setSidebarSelection(SidebarItem::places());
    model_->setSidebarSelection(SidebarItem::forRecommendation("a"));
    model_->setSidebarSelection(SidebarItem::forRecommendation("a"));
    model_->setSidebarSelection(std::nullopt);
    EXPECT_EQ(sidebar.count(), 2);
    const InspectorTarget item = targetAt("/x", "x");
    model_->setTarget(item);
    model_->setTarget(item);
    // updateTarget changes a field, so it is the second change counted.
    model_->updateTarget([](InspectorTarget& t) { t.ruleID = "r"; });
    EXPECT_EQ(target.count(), 2);
    EXPECT_EQ(model_->target()->ruleID, "r");
    model_->setSelectedRecommendationGroup("r");
    model_->setSelectedRecommendationGroup("r");
    EXPECT_EQ(group.count(), 1);
}

TEST_F(NavigationTest, ClosingTheScanResetsTheNavigationAndTheScanSelection)
{
    model_->setScopeNodeID(1);
    model_->setMainMode(MainMode::icicle);
    model_->setTarget(targetAt(home() + "/e", "e"));
    model_->setSidebarSelection(SidebarItem::staged());
    model_->setMultiSelection({instanceAt(home() + "/e/g.bin", "g.bin", 1)});
    model_->setSelectedRecommendationGroup("rule.d");
    model_->closeScan();
    EXPECT_EQ(model_->session().root(), nullptr);
    EXPECT_EQ(model_->scopeNodeID(), std::nullopt);
    EXPECT_EQ(model_->target(), std::nullopt);
    EXPECT_EQ(model_->sidebarSelection(), SidebarItem::places());
    // The main mode survives closing, unlike the scope and the selections.
    EXPECT_EQ(model_->mainMode(), MainMode::icicle);
    // So that the Delete key can never stage an item of the closed scan.
    EXPECT_TRUE(model_->multiSelection().empty());
    EXPECT_EQ(model_->selectedRecommendationGroup(), std::nullopt);
    // With no scan open, rescan is expected to start nothing.
    model_->rescan();
    EXPECT_FALSE(model_->session().isScanning());
}

TEST_F(NavigationTest, RescanningStartsOverWithoutTheOldSelection)
{
    model_->setScopeNodeID(1);
    model_->setMainMode(MainMode::blocks);
    model_->setTarget(targetAt(home() + "/e", "e"));
    model_->setSidebarSelection(SidebarItem::staged());
    model_->setMultiSelection({instanceAt(home() + "/e/g.bin", "g.bin", 1)});
    model_->setSelectedRecommendationGroup("rule.d");
    // Rescan resets the same state as closing but starts a new scan at once; the main mode again
    // survives.
    model_->rescan();
    EXPECT_TRUE(model_->session().isScanning());
    EXPECT_EQ(model_->scopeNodeID(), std::nullopt);
    EXPECT_EQ(model_->target(), std::nullopt);
    EXPECT_EQ(model_->sidebarSelection(), SidebarItem::places());
    EXPECT_EQ(model_->mainMode(), MainMode::blocks);
    EXPECT_TRUE(model_->multiSelection().empty());
    EXPECT_EQ(model_->selectedRecommendationGroup(), std::nullopt);
    ASSERT_TRUE(testing::waitForSignal(&model_->session(), &ScanSessionModel::scanFinished));
    ASSERT_NE(model_->session().root(), nullptr);
    // The new scan's root is the home folder, the only folder on the in-memory disk.
    EXPECT_EQ(model_->session().root()->path(), home());
}

TEST_F(NavigationTest, RemovedPathsLeaveTheSelectionAndTheReviewMarks)
{
    const std::string h = home();
    // Marks are saved in the home-relative ~ form; ~/a/dx shares a string prefix with ~/a/d but
    // does not lie inside it.
    model_->saveReviewMarks(ReviewMarksFile {1,
        {{"~/a/d", 1, 1, 1, std::nullopt}, {"~/a/dx", 1, 1, 1, std::nullopt}, {"/elsewhere", 1, 1, 1, std::nullopt}}});
    model_->setTarget(targetAt(h + "/a/d/inner", "inner"));
    model_->setMultiSelection({instanceAt(h + "/a/d", "d"), instanceAt(h + "/a/dx", "dx"), instanceAt(h + "/e", "e")});
    model_->setScopeNodeID(5);
    const SignalCount marks(model_.get(), &AppModel::reviewMarksChanged);

    // An empty removal changes nothing and signals nothing.
    model_->handleRemovedPaths({});
    EXPECT_EQ(marks.count(), 0);

    // The target h/a/d/inner lies inside the removed folder, so it goes; dx and e stay in the
    // selection, and only the ~/a/d mark is dropped.
    model_->handleRemovedPaths({h + "/a/d"});
    EXPECT_EQ(model_->target(), std::nullopt);
    EXPECT_EQ(model_->multiSelection(),
        (std::vector<CategoryInstance> {instanceAt(h + "/a/dx", "dx"), instanceAt(h + "/e", "e")}));
    EXPECT_EQ(model_->scopeNodeID(), 5U); // still in the tree
    ASSERT_EQ(model_->reviewMarks().marks.size(), 2U);
    EXPECT_EQ(model_->reviewMarks().marks.front().path, "~/a/dx");

    // The session loses h/e before the scope on node 5 is dropped; handleRemovedPaths left the
    // scope while the node was still in the tree.
    model_->session().removePath(h + "/e/g.bin");
    model_->session().removePath(h + "/e");
    model_->handleRemovedPaths({h + "/e"});
    EXPECT_EQ(model_->scopeNodeID(), std::nullopt);
    // Removing the home folder drops every mark under ~, leaving the absolute /elsewhere.
    model_->handleRemovedPaths({h});
    EXPECT_EQ(model_->reviewMarks().marks.size(), 1U);
    EXPECT_EQ(model_->reviewMarks().marks.front().path, "/elsewhere");
}

// Observers of the multiple selection look again after every removal, also when none of its items went;
// an empty removal tells nobody.
TEST_F(NavigationTest, EveryRemovalTellsTheMultipleSelectionsObservers)
{
    const std::string h = home();
    const std::vector<CategoryInstance> selected {instanceAt(h + "/a/d", "d"), instanceAt(h + "/e", "e")};
    model_->setMultiSelection(selected);
    const SignalCount told(model_.get(), &AppModel::multiSelectionChanged);

    model_->handleRemovedPaths({});
    EXPECT_EQ(told.count(), 0);

    // h/a/dx is not selected, yet observers still hear one change.
    model_->handleRemovedPaths({h + "/a/dx"});
    EXPECT_EQ(told.count(), 1);
    EXPECT_EQ(model_->multiSelection(), selected);

    // Removing h/a takes the selected h/a/d inside it.
    model_->handleRemovedPaths({h + "/a"});
    EXPECT_EQ(told.count(), 2);
    EXPECT_EQ(model_->multiSelection(), (std::vector<CategoryInstance> {instanceAt(h + "/e", "e")}));
}

// --- Staging and review

class StagingActionsTest : public NavigationTest {
protected:
    // 10 bytes in the given category and none in any other, so that category is the folder's only
    // content.
    static std::array<std::int64_t, fileCategoryCount> mostly(FileCategory category)
    {
        std::array<std::int64_t, fileCategoryCount> bytes {};
        bytes[rawValue(category)] = 10;
        return bytes;
    }

    void feedMore()
    {
        const std::string h = home();
        // Four more folders under the root: mail carries the rule id deleted.rule, mail2 and empty
        // carry none, and mixed splits 20 bytes evenly between logs and media.
        feed(model_->session(),
            {{10, 0, h + "/mail", 10, {}, "deleted.rule", mostly(FileCategory::mailData)},
                {11, 0, h + "/mail2", 10, {}, std::nullopt, mostly(FileCategory::mailData)}, {12, 0, h + "/empty", 0},
                {13, 0, h + "/mixed", 20, {}, std::nullopt, [] {
                     std::array<std::int64_t, fileCategoryCount> bytes {};
                     bytes[rawValue(FileCategory::logs)] = 10;
                     bytes[rawValue(FileCategory::media)] = 10;
                     return bytes;
                 }()}});
    }

    // Looks an item up by full path; null when that path is not staged.
    [[nodiscard]] const StagedItem* staged(const std::string& path) const
    {
        return model_->staging().index().item(path);
    }
};

TEST_F(StagingActionsTest, FoldersTakeTheirRulesSafetyOrTheirCategorysDefault)
{
    feedMore();
    const std::string h = home();
    // Staging mail is refused: nothing appears under its path and a notice is raised instead.
    model_->stageNodes({&node(10)});
    EXPECT_EQ(staged(h + "/mail"), nullptr);
    ASSERT_TRUE(model_->staging().notice().has_value());

    model_->stageNodes({&node(11), &node(12), &node(13)});
    ASSERT_NE(staged(h + "/mail2"), nullptr);
    EXPECT_EQ(staged(h + "/mail2")->safety, SafetyClass::unknown);
    // Nothing counted in it: no category vouches for it.
    EXPECT_EQ(staged(h + "/empty")->safety, SafetyClass::unknown);
    // mixed, half logs and half media, is staged as disposable.
    EXPECT_EQ(staged(h + "/mixed")->safety, SafetyClass::disposable);
}

TEST_F(StagingActionsTest, InstancesKeepTheirOwnSafetyAndTakeTheFoldersSize)
{
    const std::string h = home();
    model_->stageInstances(
        {CategoryInstance {h + "/a/d", "d", 5, FileCategory::logs, SafetyClass::usuallySafe, std::nullopt, true}});
    ASSERT_NE(staged(h + "/a/d"), nullptr);
    // The staged size is the scanned folder's 100 bytes, not the instance's 5; the instance's
    // safety is kept and the missing rule id is taken from node 4.
    EXPECT_EQ(staged(h + "/a/d")->bytesAtStaging, 100);
    EXPECT_EQ(staged(h + "/a/d")->safety, SafetyClass::usuallySafe);
    EXPECT_EQ(staged(h + "/a/d")->ruleID, "rule.d");
}

TEST_F(StagingActionsTest, TogglingStagesTheRestOrUnstagesAll)
{
    const std::string h = home();
    const CategoryInstance d {h + "/a/d", "d", 1, FileCategory::logs, SafetyClass::disposable, std::nullopt, true};
    const CategoryInstance e {h + "/e", "e", 1, FileCategory::logs, SafetyClass::disposable, std::nullopt, true};
    const CategoryInstance g = instanceAt(h + "/e/g.bin", "g.bin", 1, SafetyClass::disposable);
    model_->stageInstances({d});
    // Only d is staged, so toggling d and e stages the rest, which is e.
    model_->toggleStaging({d, e});
    EXPECT_NE(staged(e.path), nullptr);
    model_->toggleStaging({g}); // inside a staged folder: left alone
    EXPECT_EQ(staged(g.path), nullptr);
    // Both are staged now, so the same toggle unstages both.
    model_->toggleStaging({d, e});
    EXPECT_TRUE(model_->staging().file().items.empty());
}

TEST_F(StagingActionsTest, ActionsOnAStaleTargetDoNotReachAnotherFolderWithItsId)
{
    const std::string h = home();
    // Node 4 is h/a/d in this scan; the target is an item of an earlier scan that had id 4 too.
    const InspectorTarget stale {h + "/old/thing", "thing", true, 3, std::nullopt, 9, std::nullopt, 4U, true};
    // Staging goes by the target's path and takes the target's own 3 bytes, not node 4's 100.
    model_->stageTarget(stale);
    EXPECT_EQ(staged(h + "/a/d"), nullptr);
    ASSERT_NE(staged(h + "/old/thing"), nullptr);
    EXPECT_EQ(staged(h + "/old/thing")->bytesAtStaging, 3);

    // The mark too follows the target's path, and node 4 stays unreviewed.
    model_->markTargetReviewed(stale);
    ASSERT_EQ(model_->reviewMarks().marks.size(), 1U);
    EXPECT_EQ(model_->reviewMarks().marks.front().path, "~/old/thing");
    EXPECT_EQ(model_->isTargetReviewed(stale), ReviewState::reviewed);
    EXPECT_EQ(model_->isNodeReviewed(node(4)), ReviewState::notReviewed);
}

TEST_F(StagingActionsTest, ReviewMarksCoverFoldersBelowThemAndAreReplacedNotRepeated)
{
    const std::string h = home();
    EXPECT_EQ(model_->isNodeReviewed(node(3)), ReviewState::notReviewed);
    // Marking node 1 twice replaces the first mark, leaving one: ~/a with node 1's 600 bytes and
    // newest time 101 (100 plus the id).
    model_->markNodeReviewed(node(1));
    model_->markNodeReviewed(node(1));
    ASSERT_EQ(model_->reviewMarks().marks.size(), 1U);
    EXPECT_EQ(model_->reviewMarks().marks.front(),
        (ReviewMark {"~/a", model_->reviewMarks().marks.front().reviewedAt, 600, 101, std::nullopt}));
    // Node 3 lies under h/a and is covered; node 5 (h/e) is not.
    EXPECT_EQ(model_->isNodeReviewed(node(3)), ReviewState::reviewed);
    EXPECT_EQ(model_->isNodeReviewed(node(5)), ReviewState::notReviewed);

    // A mark above the scanned root covers every folder of the scan.
    model_->saveReviewMarks(ReviewMarksFile {1, {{home_.folder().path(), 1, 1, 1, std::nullopt}}});
    EXPECT_EQ(model_->isNodeReviewed(node(5)), ReviewState::reviewed);

    const std::int64_t before = model_->nowSec();
    // A path that is no scanned folder keeps the instance's own 42 bytes and a newest time of 0.
    model_->markInstanceReviewed(instanceAt(h + "/e/g.bin", "g.bin", 42));
    const ReviewMark& mark = model_->reviewMarks().marks.back();
    EXPECT_EQ(mark, (ReviewMark {"~/e/g.bin", mark.reviewedAt, 42, 0, std::nullopt}));
    // Stamped with the clock at marking, which may have ticked over meanwhile.
    EXPECT_GE(mark.reviewedAt, before);
    EXPECT_LE(mark.reviewedAt, model_->nowSec());
}

TEST_F(StagingActionsTest, PruningDropsOnlyVanishedMarksUnderTheRoot)
{
    const std::string h = home();
    // The in-memory disk holds only the home folder; the real disk holds the temporary home.
    model_->saveReviewMarks(ReviewMarksFile {1,
        {{"~/a", 1, 1, 1, std::nullopt}, {"~/e/g.bin", 1, 1, 1, std::nullopt}, {"~/gone", 1, 1, 1, std::nullopt},
            {"~/.local", 1, 1, 1, std::nullopt}, {"/nowhere/at/all", 1, 1, 1, std::nullopt}}});
    // The test expects only ~/gone to go: ~/a and ~/e/g.bin are in the scan, ~/.local exists in
    // the temporary home on the real disk, and /nowhere/at/all lies outside the scanned root.
    model_->pruneReviewMarks();
    // settle lets the presence check finish and its result publish before the marks are read.
    testing::settle(*model_);
    std::vector<std::string> kept;
    for (const ReviewMark& mark : model_->reviewMarks().marks) {
        kept.push_back(mark.path);
    }
    EXPECT_EQ(kept, (std::vector<std::string> {"~/a", "~/e/g.bin", "~/.local", "/nowhere/at/all"}));
}

TEST_F(StagingActionsTest, AStagedItemFoundGoneLosesItsReviewMarkAndOneThatCannotBeCheckedKeepsIt)
{
    const std::string h = home();
    const std::string gone = home_.folder().write("home/gone.bin", "x");
    const std::string unmounted = h + "/volume/item"; // the folder that held it is not there either
    const auto candidate = [](const std::string& path, const QString& name) {
        return StagingModel::Candidate {path, name, 1, false, std::nullopt, SafetyClass::unknown, false};
    };
    // Both items are staged and marked reviewed, and everything settles so both are saved before
    // the file is deleted.
    model_->staging().stage(
        {candidate(gone, QStringLiteral("gone.bin")), candidate(unmounted, QStringLiteral("item"))});
    model_->markTargetReviewed(targetAt(gone, "gone.bin"));
    model_->markTargetReviewed(targetAt(unmounted, "item"));
    testing::settle(*model_);
    ASSERT_EQ(model_->staging().file().items.size(), 2U);
    ASSERT_EQ(model_->reviewMarks().marks.size(), 2U);

    std::filesystem::remove(gone);
    // After gone.bin is deleted, pruning drops its staged item and its mark; the item whose folder
    // is missing too can't be checked, so both its item and its mark stay.
    model_->staging().pruneVanished();
    testing::settle(*model_);
    ASSERT_EQ(model_->staging().file().items.size(), 1U);
    EXPECT_EQ(model_->staging().file().items.front().path, "~/volume/item");
    ASSERT_EQ(model_->reviewMarks().marks.size(), 1U);
    EXPECT_EQ(model_->reviewMarks().marks.front().path, "~/volume/item");
    // The file on disk matches the published marks, so the pruning's mark removal was saved.
    EXPECT_EQ(ReviewMarkStore(stateFile("reviewed.json")).load(), model_->reviewMarks());
}

TEST_F(StagingActionsTest, AFailedSavePutsBackWhatWasLastWrittenAndTellsTheUser)
{
    const std::string h = home();
    // A mark and a disabled rule are saved first; these are the states the failed saves fall back
    // to.
    model_->markTargetReviewed(targetAt(h + "/kept", "kept"));
    model_->setRecognizerDisabled("x", false);
    testing::settle(*model_);
    // The explain service and the rule generation are recorded to show the rollback does not
    // replace the rules in use.
    const auto service = model_->explainService();
    const std::uint64_t heuristicsBefore = model_->recognizers().generation();
    // A file where the state folder should be: every save from now on fails (also as root).
    std::filesystem::remove_all(home_.dataHome() + "/Bytemere");
    home_.folder().write("home/.local/share/Bytemere", "a file where the folder should be");

    model_->markTargetReviewed(targetAt(h + "/b", "b"));
    model_->markInstancesReviewed({instanceAt(h + "/c", "c"), instanceAt(h + "/d", "d")});
    EXPECT_EQ(model_->reviewMarks().marks.size(), 4U); // shown at once
    testing::settle(*model_);
    // Once the failed write settles, the marks are back to the single ~/kept last saved, and a
    // notice says so.
    ASSERT_EQ(model_->reviewMarks().marks.size(), 1U);
    EXPECT_EQ(model_->reviewMarks().marks.front().path, "~/kept");
    EXPECT_EQ(model_->isTargetReviewed(targetAt(h + "/b", "b")), ReviewState::notReviewed);
    EXPECT_EQ(model_->isTargetReviewed(targetAt(h + "/kept", "kept")), ReviewState::reviewed);
    ASSERT_TRUE(model_->staging().notice());
    EXPECT_EQ(model_->staging().notice()->title, QStringLiteral("Couldn\u2019t save the review marks"));
    EXPECT_TRUE(model_->staging().notice()->message.startsWith(
        QStringLiteral("The review marks are back as they were last saved. ")));
    model_->staging().clearNotice();

    // Both recognizer changes show at once, as disabled [x, y], and fall back to the saved [x]
    // when the write fails.
    model_->setRecognizerDisabled("y", false);
    model_->deleteUserRecognizer("x");
    EXPECT_EQ(model_->userRecognizers().disabled, (std::vector<std::string> {"x", "y"}));
    testing::settle(*model_);
    EXPECT_EQ(model_->userRecognizers().disabled, std::vector<std::string> {"x"});
    // The rules in use are still those of the file.
    EXPECT_EQ(model_->explainService(), service);
    EXPECT_EQ(model_->recognizers().generation(), heuristicsBefore);
    ASSERT_TRUE(model_->staging().notice());
    EXPECT_EQ(model_->staging().notice()->title, QStringLiteral("Couldn\u2019t save your recognizers"));
    EXPECT_TRUE(model_->staging().notice()->message.startsWith(
        QStringLiteral("Your recognizers are back as they were last saved. ")));

    // Once the folder can be made again, the next change is written and kept.
    std::filesystem::remove(home_.dataHome() + "/Bytemere");
    // After the folder is gone, one mark and one disabled rule are written: the marks are ~/kept
    // and ~/e/g.bin, and disabled is [x, y].
    model_->markInstanceReviewed(instanceAt(h + "/e/g.bin", "g.bin", 42));
    model_->setRecognizerDisabled("y", false);
    testing::settle(*model_);
    EXPECT_EQ(ReviewMarkStore(stateFile("reviewed.json")).load(), model_->reviewMarks());
    EXPECT_EQ(model_->reviewMarks().marks.size(), 2U);
    EXPECT_EQ(
        UserRecognizerStore(stateFile("recognizers.json")).load().disabled, (std::vector<std::string> {"x", "y"}));
    EXPECT_EQ(model_->userRecognizers().disabled, (std::vector<std::string> {"x", "y"}));
}

TEST_F(StagingActionsTest, MarkingManyInstancesIsOneChange)
{
    const std::string h = home();
    testing::settle(*model_);
    const SignalCount marks(model_.get(), &AppModel::reviewMarksChanged);
    // The marks model's generation counter shows how many published changes the batch makes.
    const std::uint64_t generation = model_->reviewMarksModel().generation();
    std::vector<CategoryInstance> instances;
    for (int i = 0; i < 500; ++i) {
        // i % 400 gives paths 0 to 399, with 0 to 99 given twice. The later copy wins at the later
        // place, so many/100 to many/399 come first (sizes 100 to 399, positions 0 to 299), then
        // many/0 to many/99 with sizes 400 to 499, then h/a: 401 marks.
        instances.push_back(instanceAt(h + "/many/" + std::to_string(i % 400), "x", i));
    }
    instances.push_back(instanceAt(h + "/a", "a")); // a scanned folder: its mark takes the folder's facts
    model_->markInstancesReviewed(instances);
    EXPECT_EQ(marks.count(), 1);
    ASSERT_EQ(model_->reviewMarks().marks.size(), 401U);
    // A path given twice keeps one mark, the later one, at the later one's place.
    EXPECT_EQ(model_->reviewMarks().marks.front().path, "~/many/100");
    EXPECT_EQ(model_->reviewMarks().marks.front().bytesAtReview, 100);
    EXPECT_EQ(model_->reviewMarks().marks[299].path, "~/many/399");
    EXPECT_EQ(model_->reviewMarks().marks[300].bytesAtReview, 400);
    // The last mark is h/a's, carrying the folder's 600 bytes, not the instance's 0.
    EXPECT_EQ(model_->reviewMarks().marks.back().bytesAtReview, 600);

    // The whole batch advances the generation by exactly one.
    EXPECT_EQ(model_->reviewMarksModel().generation(), generation + 1);
    testing::settle(*model_);
    EXPECT_EQ(ReviewMarkStore(stateFile("reviewed.json")).load(), model_->reviewMarks());
}

// A batch this large is merged and indexed off the interface thread: it shows once that answer is back,
// and the changes made meanwhile wait behind it.
std::vector<CategoryInstance> largeBatch(const std::string& home)
{
    // Paths many/0 to many/1499, each with a size equal to its index.
    std::vector<CategoryInstance> instances;
    for (int i = 0; i < 1500; ++i) {
        instances.push_back(instanceAt(home + "/many/" + std::to_string(i), "x", i));
    }
    return instances;
}

TEST_F(StagingActionsTest, ChangesMadeWhileALargeBatchIsMergedFollowItInOrder)
{
    const std::string h = home();
    // A saved mark that is removed while the batch is being merged.
    model_->markTargetReviewed(targetAt(h + "/gone", "gone"));
    testing::settle(*model_);
    const SignalCount marks(model_.get(), &AppModel::reviewMarksChanged);

    model_->markInstancesReviewed(largeBatch(h));
    // Nothing shows as reviewed before the merged list is published.
    EXPECT_EQ(marks.count(), 0);
    EXPECT_EQ(model_->reviewMarks().marks.size(), 1U);
    EXPECT_EQ(model_->isTargetReviewed(targetAt(h + "/many/7", "x")), ReviewState::notReviewed);
    // Made at once after the batch: the later mark of a path in it wins, and a removal still applies.
    model_->markInstanceReviewed(instanceAt(h + "/many/7", "x", 99999));
    model_->removeReviewMarks({"~/gone"});
    model_->markInstancesReviewed({instanceAt(h + "/one", "one", 5)});
    // Still one mark: the batch and the three later changes all wait.
    EXPECT_EQ(model_->reviewMarks().marks.size(), 1U);

    testing::settle(*model_);
    EXPECT_EQ(marks.count(), 2); // the batch, then what waited behind it as one change
    const std::vector<ReviewMark>& kept = model_->reviewMarks().marks;
    // The batch's 1500 marks plus ~/one, with ~/gone removed, make 1501; many/7, marked again
    // after the batch, moves to just before ~/one with 99999 bytes.
    ASSERT_EQ(kept.size(), 1501U);
    EXPECT_EQ(kept.front().path, "~/many/0");
    EXPECT_EQ(kept[kept.size() - 2].path, "~/many/7");
    EXPECT_EQ(kept[kept.size() - 2].bytesAtReview, 99999);
    EXPECT_EQ(kept.back().path, "~/one");
    EXPECT_EQ(model_->isTargetReviewed(targetAt(h + "/many/1499", "x")), ReviewState::reviewed);
    EXPECT_EQ(model_->isTargetReviewed(targetAt(h + "/gone", "gone")), ReviewState::notReviewed);
    EXPECT_EQ(ReviewMarkStore(stateFile("reviewed.json")).load(), model_->reviewMarks());

    // Two batches in a row, and removed items forgotten while the second is merged: its marks of them go too.
    model_->markInstancesReviewed(largeBatch(h + "/again"));
    model_->markInstancesReviewed(largeBatch(h + "/third"));
    model_->handleRemovedPaths({h + "/third/many/3", h + "/many/0"});
    testing::settle(*model_);
    // Two more batches add 3000 marks, and the removal takes third/many/3 and many/0, leaving 1501
    // plus 3000 minus 2.
    EXPECT_EQ(model_->reviewMarks().marks.size(), 1501U + 3000U - 2U);
    EXPECT_EQ(model_->isTargetReviewed(targetAt(h + "/third/many/3", "x")), ReviewState::notReviewed);
    EXPECT_EQ(model_->isTargetReviewed(targetAt(h + "/third/many/4", "x")), ReviewState::reviewed);
    EXPECT_EQ(model_->reviewMarks().marks.back().path, "~/third/many/1499");
    EXPECT_EQ(ReviewMarkStore(stateFile("reviewed.json")).load(), model_->reviewMarks());
}

TEST_F(StagingActionsTest, ALargeBatchWhoseWriteFailsPutsBackTheMarksLastSaved)
{
    const std::string h = home();
    model_->markTargetReviewed(targetAt(h + "/kept", "kept"));
    testing::settle(*model_);
    // A file where the state folder should be: every save from now on fails (also as root).
    std::filesystem::remove_all(home_.dataHome() + "/Bytemere");
    home_.folder().write("home/.local/share/Bytemere", "a file where the folder should be");

    // A batch large enough to be merged off the interface thread, whose write then fails.
    model_->markInstancesReviewed(largeBatch(h));
    testing::settle(*model_);
    // The merged batch is dropped and the single ~/kept last saved is put back.
    ASSERT_EQ(model_->reviewMarks().marks.size(), 1U);
    EXPECT_EQ(model_->reviewMarks().marks.front().path, "~/kept");
    EXPECT_EQ(model_->isTargetReviewed(targetAt(h + "/many/1", "x")), ReviewState::notReviewed);
    EXPECT_EQ(model_->isTargetReviewed(targetAt(h + "/kept", "kept")), ReviewState::reviewed);
    ASSERT_TRUE(model_->staging().notice());
    EXPECT_EQ(model_->staging().notice()->title, QStringLiteral("Couldn\u2019t save the review marks"));
}

TEST_F(AppModelTest, TheNewestStateOfEachStoreIsWrittenBeforeTheModelGoes)
{
    {
        const std::unique_ptr<AppModel> model = makeModel();
        // Three quick rounds per store; only the third of each must reach disk.
        for (int round = 1; round <= 3; ++round) {
            model->saveReviewMarks(ReviewMarksFile {1, {{"~/m" + std::to_string(round), 1, 1, 1, std::nullopt}}});
            model->saveUserRecognizers(UserRecognizersFile {1, {"r" + std::to_string(round)}, {}});
        }
        // The finished scan also starts a pruning presence check and a rule database rebuild; the
        // files read back after the block show the last state was still written.
        model->session().scanWithCompletion(home());
        ASSERT_TRUE(testing::waitForSignal(&model->session(), &ScanSessionModel::scanFinished));
        // Gone with the pruning's presence check and the database's rebuild still in flight.
    }
    const ReviewMarksFile marks = ReviewMarkStore(stateFile("reviewed.json")).load();
    ASSERT_EQ(marks.marks.size(), 1U);
    EXPECT_EQ(marks.marks.front().path, "~/m3");
    EXPECT_EQ(UserRecognizerStore(stateFile("recognizers.json")).load().disabled, std::vector<std::string> {"r3"});
}

// --- The user's recognizers

TEST_F(AppModelTest, SavingRecognizersRebuildsTheRulesForTheNextScanAndTheExplanations)
{
    const std::unique_ptr<AppModel> model = makeModel();
    const auto service = model->explainService();
    // Both are recorded to see which one the save replaces.
    const auto cache = model->explanationCache();
    const SignalCount heuristics(model.get(), &AppModel::heuristicsChanged);
    const SignalCount explain(model.get(), &AppModel::explainServiceChanged);
    UserRecognizersFile file = UserRecognizersFile::empty();
    file.rules.push_back(testing::ruleOf("user.caches", SafetyClass::regenerable, "~/caches"));
    model->saveUserRecognizers(file);
    EXPECT_EQ(model->userRecognizers().rules, file.rules);
    EXPECT_EQ(heuristics.count(), 0); // the database is rebuilt off the interface thread
    testing::settle(*model);
    EXPECT_EQ(model->heuristics().rules().front().id, "user.caches");
    EXPECT_EQ(model->heuristics().rules().front().match.pathPrefixes->front(), home() + "/caches");
    // The rebuilt rules also wait in the session for its next scan.
    ASSERT_TRUE(model->session().pendingHeuristics().has_value());
    EXPECT_EQ(model->session().pendingHeuristics()->rules().front().id, "user.caches");
    // A new explain service is published, while the explanation cache stays the same object.
    EXPECT_NE(model->explainService(), service);
    EXPECT_EQ(model->explanationCache(), cache);
    EXPECT_EQ(heuristics.count(), 1);
    EXPECT_EQ(explain.count(), 1);
    EXPECT_EQ(UserRecognizerStore(stateFile("recognizers.json")).load().rules, file.rules);
}

TEST_F(AppModelTest, SwitchingDeletingAndListingRecognizers)
{
    const std::unique_ptr<AppModel> model = makeModel();
    ASSERT_FALSE(model->builtInRules().empty());
    const std::string builtIn = model->builtInRules().front().id;
    // false disables here: two calls leave one entry in the disabled list and take the rule out of
    // the database.
    model->setRecognizerDisabled(builtIn, false);
    model->setRecognizerDisabled(builtIn, false);
    testing::settle(*model);
    EXPECT_EQ(model->userRecognizers().disabled, std::vector<std::string> {builtIn});
    EXPECT_EQ(model->heuristics().rule(builtIn), nullptr);
    // true enables it again, emptying the disabled list.
    model->setRecognizerDisabled(builtIn, true);
    testing::settle(*model);
    EXPECT_TRUE(model->userRecognizers().disabled.empty());
    EXPECT_NE(model->heuristics().rule(builtIn), nullptr);

    UserRecognizersFile file = UserRecognizersFile::empty();
    // Three user rules: two share the id user.a and one reuses a built-in id.
    file.rules = {testing::ruleOf("user.a", SafetyClass::regenerable, "/a"),
        testing::ruleOf(builtIn, SafetyClass::disposable, "/b"),
        testing::ruleOf("user.a", SafetyClass::regenerable, "/c")};
    model->saveUserRecognizers(file);
    const std::vector<std::string> ids = model->allRuleIDs();
    // allRuleIDs keeps duplicates: the built-in id appears twice, and the list holds the built-ins
    // plus 3.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), builtIn), 2);
    EXPECT_EQ(ids.size(), model->builtInRules().size() + 3);
    // Deleting user.a removes both rules with that id, leaving the one with the built-in id.
    model->deleteUserRecognizer("user.a");
    ASSERT_EQ(model->userRecognizers().rules.size(), 1U);
    EXPECT_EQ(model->userRecognizers().rules.front().id, builtIn);
}

// --- Recommendations and the end of a scan

TEST_F(AppModelTest, ADemonstrationScanGivesCachedRecommendationsAndPrunesAfterwards)
{
    EnvironmentMap env = environment();
    env["BYTEMERE_FIXTURE"] = "busy-developer";
    const std::unique_ptr<AppModel> model = AppModel::makeFromEnvironment(env);
    const std::string root = model->launchFixture()->rootPath;
    // One ~ mark naming no folder in the fixture and one absolute mark outside its root.
    model->saveReviewMarks(
        ReviewMarksFile {1, {{"~/no/such/folder", 1, 1, 1, std::nullopt}, {"/outside", 1, 1, 1, std::nullopt}}});
    model->session().scanWithCompletion(root);
    ASSERT_TRUE(testing::waitForSignal(&model->session(), &ScanSessionModel::scanFinished));
    testing::settle(*model);

    // After the scan and pruning the ~ mark that names nothing is gone, and the one outside the
    // root stays.
    ASSERT_EQ(model->reviewMarks().marks.size(), 1U);
    EXPECT_EQ(model->reviewMarks().marks.front().path, "/outside");

    const std::vector<Recommendation>& first = model->recommendations(false);
    ASSERT_FALSE(first.empty());
    // A second call returns the same vector object, so the list is cached between calls.
    EXPECT_EQ(&model->recommendations(false), &first);
    for (const Recommendation& recommendation : first) {
        EXPECT_TRUE(isRecommendable(recommendation.rule.safety)) << recommendation.id();
    }
    const std::size_t count = first.size();
    const Recommendation top = first.front();
    model->markInstanceReviewed(top.instances.front());
    // With reviewed items included, the top recommendation lists the marked path among its
    // reviewed paths; without them the list can only shrink.
    const std::vector<Recommendation>& withMark = model->recommendations(true);
    const auto found = std::find_if(
        withMark.begin(), withMark.end(), [&top](const Recommendation& r) { return r.id() == top.id(); });
    ASSERT_NE(found, withMark.end());
    EXPECT_TRUE(found->reviewedPaths.contains(top.instances.front().path));
    EXPECT_LE(model->recommendations(false).size(), count);
}

} // namespace
} // namespace bytemere
