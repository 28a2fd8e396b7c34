/*
 * Tests the free functions that commands, menus and the sidebar run over an `AppModel`: scope
 * crumbs and navigation, sidebar sections, preview items, staging subject, title and toggle, and
 * recommendation rows. `AppCommandsTest` builds the model over an in-memory file system that holds
 * only the home. `feedCommands` then applies a hand-made `ScanDelta`, so each test controls folder
 * sizes, categories and notable files without scanning. `LargeStagingCommandsTest` scans a
 * generated home of deep Python caches to check a staging too large for staged.json.
 * `DemonstrationCommandsTest` scans the busy-developer demonstration to check recommendations.
 */
#include "app/model/app/AppCommands.h"
#include "app/model/app/AppModel.h"
#include "app/model/app/StagingCommands.h"
#include "app/model/app/StagingModel.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/model/windows/ScopeCrumbs.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/support/AppWork.h"
#include "tests/support/PythonPackages.h"
#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WorkGate.h"

#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// A fixed "now" in seconds, passed to every `AppModel` here.
constexpr std::int64_t commandsNow = 1'700'000'000;

struct CommandsFolder {
    std::uint32_t id;
    std::optional<std::uint32_t> parentID;
    std::string path;
    std::int64_t bytes = 0;
    NodeFlags flags {};
    // Bytes per category, indexed by `rawValue(category)`; all zero unless given.
    std::array<std::int64_t, fileCategoryCount> byCategory {};
};

void feedCommands(
    ScanSessionModel& session, const std::vector<CommandsFolder>& folders, const std::vector<FileRecord>& files = {})
{
    // One delta carries every folder, its aggregate and the notable files, and is applied in a
    // single call. Each aggregate is flagged `measured`.
    ScanDelta delta;
    for (const CommandsFolder& folder : folders) {
        // The name is the text after the last '/'. Without a slash, `rfind` returns npos, npos + 1
        // wraps to 0, and the whole path is the name.
        const std::string name = folder.path.substr(folder.path.rfind('/') + 1);
        delta.newDirectories.push_back({folder.id, folder.parentID, name, folder.path, folder.flags});
        DirAggregate aggregate;
        aggregate.id = folder.id;
        aggregate.totalBytes = folder.bytes;
        // Folder 1 gets 101, the time the preview test expects for h/a.
        aggregate.newestMtimeSec = 100 + folder.id;
        aggregate.bytesByCategory = folder.byCategory;
        aggregate.flags = folder.flags | NodeFlags::measured;
        delta.updatedAggregates.push_back(aggregate);
    }
    delta.notableFiles = files;
    session.applyDelta(delta);
}

std::array<std::int64_t, fileCategoryCount> bytesIn(std::initializer_list<std::pair<FileCategory, std::int64_t>> list)
{
    // Categories that are not listed stay 0. A category listed twice keeps its last value.
    std::array<std::int64_t, fileCategoryCount> bytes {};
    for (const auto& [category, value] : list) {
        bytes[rawValue(category)] = value;
    }
    return bytes;
}

class AppCommandsTest : public ::testing::Test {
protected:
    AppCommandsTest()
    {
        testing::qtApplication();
        // TMPDIR below points at this folder, so it must exist before the model is built.
        std::filesystem::create_directories(home_.folder() / "tmp");
        // The file system holds only the home folder; the folders the tests need come from
        // `feedCommands`.
        auto fileSystem = std::make_shared<const InMemoryFileSystem>(VirtualFSBuilder(h(), 1).directory(h()).build());
        model_ = std::make_unique<AppModel>(
            AppPaths::fromEnvironment(
                {{"HOME", h()}, {"XDG_DATA_HOME", home_.dataHome()}, {"TMPDIR", home_.folder() / "tmp"}}),
            fileSystem, commandsNow);
    }

    [[nodiscard]] std::string h() const { return home_.home(); }

    // h (0), h/a (1), h/a/b (2), h/a/b/c (3), h/a/b/c/d (4), h/a/b/c/d/e (5), h/x (6); file h/x/f.bin
    void feedTree()
    {
        // The root has 1000 bytes, of which logs and media hold 300 each. That tie tests
        // declaration order in the category list. The notable file f.bin lies in h/x.
        feedCommands(model_->session(),
            {{0, std::nullopt, h(), 1000, {}, bytesIn({{FileCategory::logs, 300}, {FileCategory::media, 300}})},
                {1, 0, h() + "/a", 600}, {2, 1, h() + "/a/b", 500}, {3, 2, h() + "/a/b/c", 400},
                {4, 3, h() + "/a/b/c/d", 300}, {5, 4, h() + "/a/b/c/d/e", 200}, {6, 0, h() + "/x", 400}},
            {FileRecord {1, 6, "f.bin", h() + "/x/f.bin", 2'000'000, 2'000'000, 50}});
    }

    [[nodiscard]] CategoryInstance instance(const std::string& path, bool isDirectory = true) const
    {
        // Every instance reports 7 bytes, logs and disposable. The 7 shows up as the size of an
        // unscanned item in the preview test.
        return CategoryInstance {path, path.substr(path.rfind('/') + 1), 7, FileCategory::logs, SafetyClass::disposable,
            std::nullopt, isDirectory};
    }

    [[nodiscard]] InspectorTarget target(const std::string& path) const
    {
        InspectorTarget result;
        result.path = path;
        result.name = path.substr(path.rfind('/') + 1);
        // Bytes 9 and time 1234 identify the target in the preview items.
        result.bytes = 9;
        result.modifiedSec = 1234;
        return result;
    }

    testing::TemporaryHome home_;
    std::unique_ptr<AppModel> model_;
};

// --- Scope crumbs

TEST(ScopeCrumbsTest, RowsFoldTheMiddleFoldersIntoTheMenu)
{
    // `keep` is the number of crumbs at the tail. Index 0, the root, is never in either list, and
    // the folders between the root and the tail go into the menu. For example, count 6 with keep 3
    // gives menu {1, 2} and tail {3, 4, 5}.
    struct Case {
        std::size_t count;
        std::size_t keep;
        std::vector<std::size_t> menu;
        std::vector<std::size_t> tail;
    };
    const std::vector<Case> cases {
        {0, 1, {}, {}}, {1, 1, {}, {}}, {2, 1, {}, {1}}, // two folders: both crumbs, never a menu
        {6, 5, {}, {1, 2, 3, 4, 5}}, {6, 3, {1, 2}, {3, 4, 5}},
        {6, 1, {1, 2, 3, 4}, {5}}, // narrowest: root, menu of the four middle folders, scope
    };
    for (const Case& c : cases) {
        const CrumbRow row = crumbRow(c.count, c.keep);
        EXPECT_EQ(row.menu, c.menu) << c.count << " keep " << c.keep;
        EXPECT_EQ(row.tail, c.tail) << c.count << " keep " << c.keep;
    }
}

TEST(ScopeCrumbsTest, TheFirstRowThatFitsWinsElseTheNarrowest)
{
    CrumbWidths widths;
    widths.crumbs = {40, 50, 50, 50, 50, 60};
    widths.separator = 8;
    widths.menu = 20;
    widths.spacing = 4;
    const int full = crumbRowWidth(crumbRow(6, 5), widths);
    // The root's 40, plus 16 for each of the five tail crumbs (equal to the 8 separator plus twice
    // the 4 spacing), plus the tail's 50 × 4 + 60 = 260.
    EXPECT_EQ(full, 40 + 5 * 16 + 260);
    EXPECT_EQ(fittingCrumbRow(widths, full).keep, 5U);
    // One pixel less than the full width drops to keep 4, which folds folder 1 into the menu.
    EXPECT_EQ(fittingCrumbRow(widths, full - 1).keep, 4U);
    EXPECT_EQ(fittingCrumbRow(widths, crumbRowWidth(crumbRow(6, 3), widths)).keep, 3U);
    // Nothing fits in 10, so the narrowest row is used: keep 1, with a menu.
    EXPECT_EQ(fittingCrumbRow(widths, 10).keep, 1U);
    EXPECT_TRUE(fittingCrumbRow(widths, 10).hasMenu());

    CrumbWidths two;
    two.crumbs = {40, 500};
    // With two crumbs no row fits in 10 either. The fallback is `crumbRow(2, 1)`, which has no
    // menu.
    EXPECT_EQ(fittingCrumbRow(two, 10), crumbRow(2, 1));
}

TEST_F(AppCommandsTest, TheChainRunsFromTheRootToTheScopeAndNavigationStoresTheRootAsAbsent)
{
    EXPECT_TRUE(scopeChain(*model_).empty());
    feedTree();
    ASSERT_EQ(scopeChain(*model_).size(), 1U);
    // Scope at h/a/b/c, so the chain is root, a, b, c.
    model_->setScopeNodeID(3);
    const std::vector<const DirNode*> chain = scopeChain(*model_);
    ASSERT_EQ(chain.size(), 4U);
    EXPECT_EQ(chain.front()->id(), 0U);
    EXPECT_EQ(chain.back()->id(), 3U);

    navigateScope(*model_, *chain[1]);
    EXPECT_EQ(model_->scopeNodeID(), 1U);
    navigateScope(*model_, *chain[0]);
    // Navigating to the root stores no scope at all rather than the root's id.
    EXPECT_EQ(model_->scopeNodeID(), std::nullopt);

    // An id that no node has gives an empty chain.
    model_->setScopeNodeID(99); // no longer resolves
    EXPECT_TRUE(scopeChain(*model_).empty());
}

// --- Sidebar rows

std::vector<SidebarItem> itemsOf(const SidebarSection& section)
{
    std::vector<SidebarItem> items;
    for (const SidebarRow& row : section.rows) {
        items.push_back(row.item);
    }
    return items;
}

TEST_F(AppCommandsTest, WithoutARootOnlyHomeAndStagedItemsAreListed)
{
    // With nothing scanned and nothing staged, only the Places row is listed.
    std::vector<SidebarSection> sections = sidebarSections(*model_);
    ASSERT_EQ(sections.size(), 1U);
    EXPECT_EQ(sections[0].title, QStringLiteral("Places"));
    EXPECT_EQ(itemsOf(sections[0]), std::vector<SidebarItem> {SidebarItem::places()});

    // Kept from an earlier launch: outside any scan, counted as staged.
    model_->staging().stage({StagingModel::Candidate {
        "/elsewhere/old", QStringLiteral("old"), 4096, true, std::nullopt, SafetyClass::disposable}});
    sections = sidebarSections(*model_);
    ASSERT_EQ(sections[0].rows.size(), 2U);
    EXPECT_EQ(sections[0].rows[1].item, SidebarItem::staged());
    // A staged item outside the scan counts at its staged size, 4096.
    EXPECT_EQ(sections[0].rows[1].bytes, 4096);
}

TEST_F(AppCommandsTest, StagedFoldersOfTheScanCountAtTheirCurrentSize)
{
    feedTree();
    model_->staging().stage(
        {StagingModel::Candidate {h() + "/a/b", QStringLiteral("b"), 5, true, std::nullopt, SafetyClass::disposable},
            StagingModel::Candidate {
                h() + "/x/f.bin", QStringLiteral("f.bin"), 77, false, std::nullopt, SafetyClass::disposable}});
    // The staged folder h/a/b counts at its node's current 500, not the 5 it was staged with. The
    // file counts at its staged 77, not at the notable file's 2,000,000.
    EXPECT_EQ(stagedTotal(*model_), 500 + 77);
}

TEST_F(AppCommandsTest, TheStagedRowStaysWhileSelectedWithoutATotal)
{
    model_->setSidebarSelection(SidebarItem::staged());
    const std::vector<SidebarSection> sections = sidebarSections(*model_);
    ASSERT_EQ(sections[0].rows.size(), 2U);
    EXPECT_EQ(sections[0].rows[1].item, SidebarItem::staged());
    // While selected, the staged row stays even with nothing staged, and it has no total.
    EXPECT_EQ(sections[0].rows[1].bytes, std::nullopt);
    model_->setSidebarSelection(SidebarItem::places());
    EXPECT_EQ(sidebarSections(*model_)[0].rows.size(), 1U);
}

TEST_F(AppCommandsTest, CategoriesWithDataAreListedLargestFirstTiesInDeclarationOrder)
{
    feedTree();
    const std::vector<SidebarSection> sections = sidebarSections(*model_);
    // With a root, Recommendations follows Places in the first section.
    EXPECT_EQ(itemsOf(sections[0]), (std::vector<SidebarItem> {SidebarItem::places(), SidebarItem::recommendations()}));
    const SidebarSection& categories = sections.back();
    ASSERT_EQ(categories.title, QStringLiteral("Categories"));
    const auto& totals = model_->session().categoryTotals();
    for (std::size_t i = 0; i + 1 < categories.rows.size(); ++i) {
        const FileCategory first = *categories.rows[i].category;
        const FileCategory second = *categories.rows[i + 1].category;
        EXPECT_GE(totals[rawValue(first)], totals[rawValue(second)]);
        // Logs and media tie at 300 in `feedTree`, so this branch runs, and the category declared
        // first must come first.
        if (totals[rawValue(first)] == totals[rawValue(second)]) {
            EXPECT_LT(rawValue(first), rawValue(second));
        }
    }
    for (const SidebarRow& row : categories.rows) {
        // Every listed category has data, and its bytes equal the session's total for it.
        EXPECT_GT(*row.bytes, 0);
        EXPECT_EQ(row.bytes, totals[rawValue(*row.category)]);
    }
}

// --- Preview items

TEST_F(AppCommandsTest, PreviewItemsComeFromTheTargetOrEveryMultiSelectedInstance)
{
    feedTree();
    EXPECT_TRUE(quickLookItems(*model_).empty());

    model_->setTarget(target(h() + "/x/f.bin"));
    // A multi-selection of one instance does not count, so the target alone gives the item.
    model_->setMultiSelection({instance(h() + "/a")}); // a single instance is not used
    ASSERT_EQ(quickLookItems(*model_).size(), 1U);
    EXPECT_EQ(quickLookItems(*model_).front().path, h() + "/x/f.bin");
    EXPECT_EQ(quickLookItems(*model_).front().modifiedSec, 1234);

    model_->setMultiSelection({instance(h() + "/a"), instance(h() + "/x/f.bin", false), instance("/not/scanned")});
    const std::vector<PeekItem> items = quickLookItems(*model_);
    ASSERT_EQ(items.size(), 3U);
    // h/a is resolved through its node: the node's 600 bytes and its newest time, 100 + 1.
    EXPECT_EQ(items[0].nodeID, 1U); // a scanned folder through its node
    EXPECT_EQ(items[0].bytes, 600);
    EXPECT_EQ(items[0].modifiedSec, 101);
    EXPECT_EQ(items[1].nodeID, std::nullopt);
    // f.bin is a file, not a node. Its path matches the target's, so it takes the target's time,
    // 1234.
    EXPECT_EQ(items[1].modifiedSec, 1234); // the target's time
    EXPECT_EQ(items[2].modifiedSec, 0); // a file item of an instance has no time
    EXPECT_EQ(items[2].bytes, 7);
    // A path that is neither a node, the target nor a selected instance gives no item.
    EXPECT_EQ(peekItem(*model_, "/nothing/here"), std::nullopt);
}

TEST_F(AppCommandsTest, ThePreviewMenuItemCountsTheResolvedPathsAndIsAbsentWithoutAny)
{
    feedTree();
    EXPECT_EQ(previewMenuItem(*model_, {}), std::nullopt);
    // Paths that resolve to nothing are dropped. If none is left, there is no menu item.
    EXPECT_EQ(previewMenuItem(*model_, {"/nothing/here"}), std::nullopt);

    const std::optional<PreviewMenuItem> one = previewMenuItem(*model_, {"/nothing/here", h() + "/a/b"});
    ASSERT_TRUE(one.has_value());
    EXPECT_EQ(one->title, QStringLiteral("Preview"));
    ASSERT_EQ(one->items.size(), 1U);
    EXPECT_EQ(one->items.front().nodeID, 2U);

    const std::optional<PreviewMenuItem> three
        = previewMenuItem(*model_, {h() + "/x", h() + "/a", "/nothing/here", h() + "/a/b/c"});
    ASSERT_TRUE(three.has_value());
    // Three of the four paths resolve, so the title counts 3, and the items keep the clicked
    // order.
    EXPECT_EQ(three->title, QStringLiteral("Preview 3 Items"));
    ASSERT_EQ(three->items.size(), 3U);
    EXPECT_EQ(three->items[0].path, h() + "/x"); // in the clicked order
    EXPECT_EQ(three->items[2].path, h() + "/a/b/c");
}

// --- Staging subject and title

TEST_F(AppCommandsTest, TwoInstancesStageTheRestThenUnstageBoth)
{
    feedTree();
    const CategoryInstance a = instance(h() + "/a");
    const CategoryInstance x = instance(h() + "/x");
    // h/a is staged first, so the two-item selection is only partly staged.
    model_->stageInstances({a});
    model_->setMultiSelection({a, x});
    // A partly staged selection offers to stage, and the toggle stages the rest (x).
    EXPECT_EQ(stagingTitle(*model_), QStringLiteral("Stage 2 Items for Deletion"));
    EXPECT_TRUE(toggleStagingSubject(*model_));
    EXPECT_EQ(model_->staging().index().state(x.path), StagedState::staged);
    // Once all are staged, the title offers to unstage both, and the next toggle empties the list.
    EXPECT_EQ(stagingTitle(*model_), QStringLiteral("Unstage 2 Items"));
    EXPECT_TRUE(toggleStagingSubject(*model_));
    EXPECT_TRUE(model_->staging().file().items.empty());
}

TEST_F(AppCommandsTest, NoSubjectMeansNothingHappens)
{
    EXPECT_EQ(stagingSubject(*model_), std::nullopt);
    EXPECT_EQ(stagingTitle(*model_), QStringLiteral("Stage for Deletion"));
    // With no subject, the toggle returns false and changes nothing.
    EXPECT_FALSE(toggleStagingSubject(*model_));
}

TEST_F(AppCommandsTest, ATargetInsideAStagedFolderIsASubjectOnlyOnTheStagedItem)
{
    feedTree();
    model_->stageInstances({instance(h() + "/a")});
    model_->setTarget(target(h() + "/a/b"));
    // In the main view, a target inside a staged folder is no subject at all.
    EXPECT_EQ(stagingSubject(*model_), std::nullopt);

    model_->setSidebarSelection(SidebarItem::staged());
    const std::optional<StagingSubject> subject = stagingSubject(*model_);
    ASSERT_TRUE(subject.has_value());
    // On the staged sidebar item, the subject is the staged folder that covers the target, and the
    // toggle unstages it.
    EXPECT_EQ(*subject, (StagingSubject {StagingSubject::StagedOwners {{h() + "/a"}}}));
    EXPECT_EQ(stagingTitle(*model_), QStringLiteral("Unstage"));
    EXPECT_TRUE(toggleStagingSubject(*model_));
    EXPECT_TRUE(model_->staging().file().items.empty());

    // On the staged item one selected instance decides, and one that nothing covers gives no subject.
    model_->setMultiSelection({instance(h() + "/x")});
    // After that unstaging, nothing staged covers x, so the single selected instance gives no
    // subject.
    EXPECT_EQ(stagingSubject(*model_), std::nullopt);
}

TEST_F(AppCommandsTest, TheTargetTogglesBetweenStagedAndNot)
{
    feedTree();
    model_->setTarget(target(h() + "/x"));
    EXPECT_EQ(stagingTitle(*model_), QStringLiteral("Stage for Deletion"));
    EXPECT_TRUE(toggleStagingSubject(*model_));
    EXPECT_EQ(model_->staging().index().state(h() + "/x"), StagedState::staged);
    EXPECT_EQ(stagingTitle(*model_), QStringLiteral("Unstage"));
    EXPECT_TRUE(toggleStagingSubject(*model_));
    EXPECT_EQ(model_->staging().index().state(h() + "/x"), StagedState::notStaged);
}

// --- A staging past what staged.json holds

// A home whose Python caches lie so deep that staging all of them would take staged.json past what the
// program reads back, while a few of them fit.
class LargeStagingCommandsTest : public ::testing::Test {
protected:
    static constexpr int packages = 4'000;

    LargeStagingCommandsTest()
    {
        testing::qtApplication();
        std::string root = scannedHome;
        for (int level = 0; level < 18; ++level) {
            // Eighteen levels of 250-character names put every cache path at 4,518 characters or
            // more. 4,000 such paths alone come to over 18,000,000 bytes, past the 16 MiB
            // (16,777,216 bytes) that staged.json is read back at.
            root += "/" + std::string(250, static_cast<char>('a' + level));
        }
        VirtualFSBuilder builder(scannedHome, 1);
        testing::addPythonPackages(builder, root, packages, 7);
        std::filesystem::create_directories(home_.folder() / "tmp");
        model_ = std::make_unique<AppModel>(
            AppPaths::fromEnvironment(
                {{"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()}, {"TMPDIR", home_.folder() / "tmp"}}),
            std::make_shared<const InMemoryFileSystem>(std::move(builder).build()), commandsNow);
        model_->session().scanWithCompletion(scannedHome);
        // The large tree gets up to 120 s to scan.
        EXPECT_TRUE(testing::waitForSignal(&model_->session(), &ScanSessionModel::scanFinished, 120'000));
    }

    [[nodiscard]] std::vector<std::string> stagedPaths() const
    {
        std::vector<std::string> paths;
        for (const StagedItem& item : model_->staging().file().items) {
            paths.push_back(item.path);
        }
        return paths;
    }

    // The paths in staged.json; none when there is no file.
    [[nodiscard]] std::vector<std::string> savedPaths() const
    {
        std::vector<std::string> paths;
        // Reads staged.json from the state folder on disk, independent of the model's in-memory
        // list.
        for (const StagedItem& item : StagingStore(model_->stateFolder() + "/staged.json").load().items) {
            paths.push_back(item.path);
        }
        return paths;
    }

    const std::string scannedHome = "/home/dev";
    testing::TemporaryHome home_;
    std::unique_ptr<AppModel> model_;
};

// Whether or not the write of the staging before has run, a staging the list cannot hold is refused at
// once and whole, and the one before stays staged, on screen and on disk.
TEST_F(LargeStagingCommandsTest, AStagingPastTheLimitIsRefusedAtOnceAndKeepsTheOneBefore)
{
    const std::string pythonCaches = "build.python.caches";
    // The same steps run twice: with the save worker held behind a gate, and with it free.
    for (const bool writeHeld : {true, false}) {
        SCOPED_TRACE(writeHeld ? "the first write waits for its turn" : "the first write has run");
        model_->staging().unstageAll();
        model_->staging().clearNotice();
        // Each round starts with nothing staged and no notice, after pending work has finished.
        testing::settle(*model_);
        model_->setSidebarSelection(SidebarItem::recommendations());
        model_->setSelectedRecommendationGroup(pythonCaches);
        const std::optional<StagingSubject> group = stagingSubject(*model_);
        ASSERT_TRUE(group);
        const auto* instances = std::get_if<StagingSubject::Instances>(&group->value);
        ASSERT_NE(instances, nullptr);
        const std::vector<CategoryInstance> caches = instances->instances;
        ASSERT_EQ(caches.size(), static_cast<std::size_t>(packages));

        testing::WorkGate gate;
        if (writeHeld) {
            // Occupies the save worker with a job that waits at the gate, so the write of the
            // three-item staging has to queue behind it.
            model_->saveWorker().start([pass = gate.pass()] { pass.wait(); });
            ASSERT_TRUE(gate.waitUntilReached());
        }
        model_->setMultiSelection({caches[0], caches[1], caches[2]});
        EXPECT_EQ(stagingTitle(*model_), QStringLiteral("Stage 3 Items for Deletion"));
        ASSERT_TRUE(toggleStagingSubject(*model_));
        const std::vector<std::string> few = stagedPaths();
        ASSERT_EQ(few.size(), 3U);
        if (!writeHeld) {
            testing::settle(*model_);
            // With the worker free, settling writes the three paths to disk.
            ASSERT_TRUE(savedPaths() == few);
        }

        // With an empty multi-selection, the selected Python-cache group, all 4,000 entries, is
        // the subject.
        model_->setMultiSelection({});
        EXPECT_EQ(stagingTitle(*model_), QStringLiteral("Stage %1 Items for Deletion").arg(packages));
        // The toggle still returns true; it is refused, not ignored.
        ASSERT_TRUE(toggleStagingSubject(*model_));
        // Told and kept as it was before any write has answered (the paths are long: their counts are told).
        EXPECT_TRUE(stagedPaths() == few) << stagedPaths().size() << " staged";
        const std::optional<StagingModel::Notice> notice = model_->staging().notice();
        // The notice counts the 4,000 − 3 = 3,997 items that were not already staged.
        EXPECT_EQ(notice.value_or(StagingModel::Notice {}).title.toStdString(),
            std::to_string(packages - 3) + " items can\u2019t be staged");
        const QString message = notice.value_or(StagingModel::Notice {}).message;
        EXPECT_TRUE(message.startsWith(QStringLiteral("Couldn\u2019t save staged.json, which would take ")))
            << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral(
            " MiB where Bytemere reads back at most 16 MiB. Nothing was staged; the list stays as it was.")))
            << message.toStdString();

        // Opening the gate lets any held write run. The three stay staged in memory and on disk,
        // and the notice is unchanged.
        EXPECT_TRUE(gate.openAndWaitUntilReleased());
        testing::settle(*model_);
        EXPECT_TRUE(stagedPaths() == few) << stagedPaths().size() << " staged";
        EXPECT_TRUE(savedPaths() == few) << savedPaths().size() << " saved";
        EXPECT_EQ(model_->staging().notice(), notice);
    }
}

// --- Recommendations of a demonstration scan

class DemonstrationCommandsTest : public ::testing::Test {
protected:
    DemonstrationCommandsTest()
    {
        testing::qtApplication();
        std::filesystem::create_directories(home_.folder() / "tmp");
        // BYTEMERE_FIXTURE picks the demonstration the model launches over, and its root is
        // scanned in full before each test.
        model_ = AppModel::makeFromEnvironment({{"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()},
            {"TMPDIR", home_.folder() / "tmp"}, {"BYTEMERE_FIXTURE", "busy-developer"}});
        model_->session().scanWithCompletion(model_->launchFixture()->rootPath);
        EXPECT_TRUE(testing::waitForSignal(&model_->session(), &ScanSessionModel::scanFinished));
    }

    testing::TemporaryHome home_;
    std::unique_ptr<AppModel> model_;
};

TEST_F(DemonstrationCommandsTest, RecommendationRowsAndTheirDeleteKey)
{
    const std::vector<Recommendation> recommendations = model_->recommendations(false);
    ASSERT_FALSE(recommendations.empty());
    const std::vector<SidebarSection> sections = sidebarSections(*model_);
    ASSERT_GE(sections.size(), 2U);
    EXPECT_EQ(sections[1].title, QStringLiteral("Recommendations"));
    // Section 1 has one row per recommendation, in the same order. The first row shows its pending
    // bytes.
    ASSERT_EQ(sections[1].rows.size(), recommendations.size());
    const Recommendation& first = recommendations.front();
    EXPECT_EQ(sections[1].rows[0].item, SidebarItem::forRecommendation(first.id()));
    EXPECT_EQ(sections[1].rows[0].bytes, first.pendingBytes);
    EXPECT_EQ(recommendationForRule(*model_, first.id()), first);
    EXPECT_EQ(recommendationForRule(*model_, "no.such.rule"), std::nullopt);

    // A place or a category selected: Delete does nothing.
    EXPECT_FALSE(sidebarDeleteAction(*model_));
    model_->setSidebarSelection(SidebarItem::forRecommendation(first.id()));
    EXPECT_TRUE(sidebarDeleteAction(*model_));
    EXPECT_FALSE(model_->staging().file().items.empty());
    const bool allStaged = std::all_of(first.instances.begin(), first.instances.end(),
        [&](const CategoryInstance& i) { return model_->staging().index().state(i.path) == StagedState::staged; });
    // A second Delete toggles back. If the first press staged every instance, the list ends empty.
    EXPECT_TRUE(sidebarDeleteAction(*model_));
    if (allStaged) {
        EXPECT_TRUE(model_->staging().file().items.empty());
    }
    model_->staging().unstageAll();

    // A sidebar recommendation is the subject only while the inspector has no target.
    EXPECT_EQ(stagingSubject(*model_), (StagingSubject {StagingSubject::Instances {first.instances}}));
    InspectorTarget other;
    other.path = model_->launchFixture()->rootPath;
    model_->setTarget(other);
    EXPECT_EQ(stagingSubject(*model_), (StagingSubject {StagingSubject::Target {other}}));

    // On Recommendations a selected group wins over the target.
    model_->setSidebarSelection(SidebarItem::recommendations());
    model_->setSelectedRecommendationGroup(first.id());
    // On the Recommendations item, a selected group is the subject even though a target is set.
    EXPECT_EQ(stagingSubject(*model_), (StagingSubject {StagingSubject::Instances {first.instances}}));
}

} // namespace
} // namespace bytemere
