// The staged-items list over the whole application model: its keys, menus and toolbar, removal requests
// and their confirmation, and whole removals end to end, recorded in a demonstration and for real into
// a Trash in a temporary home folder.
#include "app/model/app/AppModel.h"
#include "app/model/app/LaunchFixture.h"
#include "app/model/app/StagingModel.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/model/staging/StagedItemsModel.h"
#include "core/decisions/StagingStore.h"
#include "core/platform/LocaleFormat.h"

#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace bytemere {
namespace {

using ::testing::ElementsAre;
using Candidate = StagingModel::Candidate;
namespace fs = std::filesystem;

// Root of the scanned demonstration; the rescan at 573 expects this same path as the folder it
// defers, so every path below must sit under it for the tree lookups to find nodes.
const std::string dev = "/Users/dev";
const std::string webappModules = dev + "/src/webapp/node_modules";
const std::string steam = dev + "/Library/Application Support/Steam/steamapps";
// Staged as a file rather than a folder, so its row never opens and its size comes from the
// candidate itself.
const std::string movie = dev + "/Movies/Screen Recording 2026-03-21 at 10.14.02.mov";
const std::string caches = dev + "/Library/Caches";

// The display name is everything after the last slash, e.g. "/Users/dev/Library/Caches" gives
// "Caches"; with no slash, rfind returns npos and npos + 1 wraps to 0, so the whole path is the
// name.
Candidate candidate(const std::string& path, std::int64_t bytes, bool isDirectory, SafetyClass safety)
{
    return Candidate {path, QString::fromStdString(path.substr(path.rfind('/') + 1)), bytes, isDirectory, std::nullopt,
        safety, false};
}

// Row ids in display order, including the children of any opened row, so expected lists only match
// while those rows stay closed.
std::vector<std::string> ids(const StagedItemsModel& model)
{
    std::vector<std::string> result;
    for (const StagedOutlineItem& row : model.rows()) {
        result.push_back(row.id());
    }
    return result;
}

class StagedItemsTest : public ::testing::Test {
protected:
    // Creates the tmp folder because the environments below point TMPDIR at it.
    StagedItemsTest()
    {
        testing::qtApplication();
        fs::create_directories(home_.folder() / "tmp");
    }

    // The busy developer's demonstration, scanned.
    std::unique_ptr<AppModel> demonstration()
    {
        // HOME and XDG_DATA_HOME point into the temporary home, so state files and the Trash land
        // there; the fixture variable picks the demonstration instead of a real scan.
        EnvironmentMap environment {{"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()},
            {"TMPDIR", home_.folder() / "tmp"}, {"BYTEMERE_FIXTURE", "busy-developer"}};
        std::unique_ptr<AppModel> app = AppModel::makeFromEnvironment(environment);
        runLaunchFixture(*app);
        // Waits for the scan's end before returning, so every test starts with a full tree.
        EXPECT_TRUE(testing::waitForSignal(&app->session(), &ScanSessionModel::scanFinished));
        // Handles events still queued after the finish signal before a test reads the model.
        QCoreApplication::processEvents();
        return app;
    }

    // Three entries of three sizes: the steam library (largest), caches, then the movie.
    void stageThree(AppModel& app)
    {
        // The folders are given 1 byte each, yet the tests expect tree totals in the list's sum
        // (392), so their order comes from the scanned sizes; the movie is 1524 × 1048576 =
        // 1,598,029,824 bytes.
        app.staging().stage(
            {candidate(steam, 1, true, SafetyClass::usuallySafe), candidate(caches, 1, true, SafetyClass::regenerable),
                candidate(movie, 1524 * 1048576LL, false, SafetyClass::userData)});
        ASSERT_EQ(app.staging().file().items.size(), 3U);
    }

    // Takes a copy of the pending request before clearing the stored one, then confirms that copy
    // and blocks until the run reports its end.
    static void confirmAndWait(AppModel& app)
    {
        ASSERT_TRUE(app.staging().pendingRemoval());
        const StagingModel::PendingRemoval pending = *app.staging().pendingRemoval();
        app.staging().setPendingRemoval(std::nullopt);
        ASSERT_TRUE(app.confirmRemoval(pending));
        ASSERT_TRUE(testing::waitForSignal(&app.staging(), &StagingModel::removalFinished));
    }

    // A temporary home for each test, so runs never touch the real home, data folder or Trash.
    testing::TemporaryHome home_;
};

TEST_F(StagedItemsTest, RowsFollowTheStagingListLargestFirst)
{
    const std::unique_ptr<AppModel> app = demonstration();
    StagedItemsModel model(*app);
    // Before anything is staged the list is empty and the toolbar offers neither action.
    EXPECT_TRUE(model.isEmpty());
    EXPECT_FALSE(model.toolbarState().moveToTrashEnabled);
    EXPECT_FALSE(model.toolbarState().moreEnabled);

    stageThree(*app);
    EXPECT_THAT(ids(model), ElementsAre(steam, caches, movie));
    EXPECT_EQ(model.totalBytes(),
        app->session().nodeForPath(steam)->totalBytes() + app->session().nodeForPath(caches)->totalBytes()
            + 1524 * 1048576LL);

    // Opening caches adds one row per child below it; caches is row 1, so row 2 is its first child
    // at depth 1.
    model.toggleRow(caches);
    EXPECT_EQ(model.rows().size(), 3U + app->session().nodeForPath(caches)->children().size());
    EXPECT_EQ(model.row(2).depth, 1);
    model.toggleRow(movie); // a file never opens
    EXPECT_FALSE(model.expanded().contains(movie));
}

TEST_F(StagedItemsTest, ArrowsOpenCloseAndClimbWithOneRowSelected)
{
    const std::unique_ptr<AppModel> app = demonstration();
    stageThree(*app);
    StagedItemsModel model(*app);
    // Right opens a folder only when exactly one row is selected; with two selected (422) nothing
    // opens.
    model.setSelection({caches});
    model.moveSelection(StagedItemsModel::Move::right);
    ASSERT_TRUE(model.expanded().contains(caches));
    const std::string child = model.row(model.rowOf(caches) + 1).id();
    model.setSelection({child});
    // Selecting a child row makes that child the inspector's target.
    EXPECT_EQ(app->target()->path, child);

    model.moveSelection(StagedItemsModel::Move::left); // to the staged folder's row
    EXPECT_EQ(model.selection(), PathSet {caches});
    model.moveSelection(StagedItemsModel::Move::left); // closes it
    EXPECT_FALSE(model.expanded().contains(caches));
    model.moveSelection(StagedItemsModel::Move::left); // a closed top row: nothing
    EXPECT_EQ(model.selection(), PathSet {caches});

    model.setSelection({caches, steam});
    model.moveSelection(StagedItemsModel::Move::right);
    EXPECT_FALSE(model.expanded().contains(caches));
}

TEST_F(StagedItemsTest, SelectingEntriesFillsTheMultipleSelectionAndTheInspector)
{
    const std::unique_ptr<AppModel> app = demonstration();
    stageThree(*app);
    StagedItemsModel model(*app);
    // Two staged entries selected fill the multiple selection, kept in staging-list order, not
    // selection order.
    model.setSelection({steam, movie});
    ASSERT_EQ(app->multiSelection().size(), 2U);
    EXPECT_EQ(app->multiSelection()[0].path, steam); // staging-list order
    EXPECT_THAT(app->target()->path, ::testing::AnyOf(steam, movie)); // one of those just added

    model.toggleRow(caches);
    const std::string child = model.row(model.rowOf(caches) + 1).id();
    // Adding a child row, which is no staged entry, empties the multiple selection and leaves the
    // child as target.
    model.setSelection({steam, movie, child});
    EXPECT_TRUE(app->multiSelection().empty());
    EXPECT_EQ(app->target()->path, child);

    // An empty selection clears the target as well.
    model.setSelection({});
    EXPECT_FALSE(app->target());
}

TEST_F(StagedItemsTest, DeleteUnstagesTheOwnersAndSelectsTheNeighbour)
{
    const std::unique_ptr<AppModel> app = demonstration();
    stageThree(*app);
    StagedItemsModel model(*app);

    model.toggleRow(caches);
    model.setSelection({model.row(model.rowOf(caches) + 1).id()});
    model.unstageSelection(); // a child row unstages the folder holding it
    EXPECT_THAT(ids(model), ElementsAre(steam, movie));
    // Caches sat between steam and movie, so the selection moves to the entry after it.
    EXPECT_EQ(model.selection(), PathSet {movie});
    EXPECT_FALSE(model.expanded().contains(caches));

    model.unstageSelection(); // the last: the one above it
    EXPECT_EQ(model.selection(), PathSet {steam});

    stageThree(*app);
    model.setSelection({steam});
    model.unstageSelection(); // the largest: the next largest
    EXPECT_EQ(model.selection(), PathSet {caches});
    // Removing every remaining entry leaves no neighbour, so nothing is selected.
    model.setSelection({caches, movie});
    model.unstageSelection();
    EXPECT_TRUE(model.selection().empty());
    EXPECT_TRUE(model.isEmpty());
}

// Unstaging rows as the user does from a row (its menu, its button) takes them out of the selection. When
// the keyboard's row leaves with them, the keyboard goes on to the entry after the last of them, else the
// one above, none when nothing stays, and that entry is the selection, as after Delete; when it stays, the
// keyboard stays and the rest of the selection with it.
TEST_F(StagedItemsTest, UnstagedRowsHandTheKeyboardToTheirNeighbour)
{
    const std::unique_ptr<AppModel> app = demonstration();
    // Each case names the selection, the keyboard's row, the paths unstaged, the move the model
    // should announce and the selection left.
    const struct {
        const char* name;
        PathSet selected;
        std::optional<std::string> current; // the keyboard's row
        std::vector<std::string> unstaged;
        std::vector<std::string> moved; // the row the keyboard moves on to, when any
        PathSet selection; // the selection after
    } cases[] = {
        {"the first", {steam}, steam, {steam}, {caches}, {caches}},
        {"the last", {movie}, movie, {movie}, {caches}, {caches}},
        {"two", {steam, caches}, caches, {steam, caches}, {movie}, {movie}},
        {"all", {steam, caches, movie}, steam, {steam, caches, movie}, {}, {}},
        {"the keyboard's, not selected", {}, caches, {caches}, {movie}, {movie}},
        {"the keyboard's, with another selected", {steam}, caches, {caches}, {movie}, {movie}},
        {"another row", {steam}, steam, {movie}, {}, {steam}},
        {"another selected row", {steam, movie}, steam, {movie}, {}, {steam}},
        {"with no keyboard's row", {caches}, std::nullopt, {caches}, {}, {}},
    };
    // Each case restages the same three entries and builds a fresh model on the shared app, and
    // unstageAll at the end keeps one case from leaking into the next.
    for (const auto& [name, selected, current, unstaged, moved, selection] : cases) {
        SCOPED_TRACE(name);
        stageThree(*app);
        StagedItemsModel model(*app);
        ASSERT_THAT(ids(model), ElementsAre(steam, caches, movie));
        model.setSelection(selected);
        std::vector<std::string> heard;
        // The connection ends with the model when it is destroyed at the end of the iteration, so
        // each case hears only its own moves.
        QObject::connect(
            &model, &StagedItemsModel::currentRowMoved, [&heard](const std::string& path) { heard.push_back(path); });
        model.unstagePaths(unstaged, current);
        EXPECT_EQ(heard, moved);
        EXPECT_EQ(model.selection(), selection);
        app->staging().unstageAll();
    }
}

TEST_F(StagedItemsTest, TheRowMenuOffersWhatTheSelectionAllows)
{
    const std::unique_ptr<AppModel> app = demonstration();
    stageThree(*app);
    StagedItemsModel model(*app);
    // No rows selected gives an empty menu.
    EXPECT_TRUE(model.rowMenu({}).isEmpty());

    const StagedRowMenu one = model.rowMenu({caches});
    EXPECT_EQ(one.unstageTitle, "Unstage");
    EXPECT_EQ(one.removalPaths, std::vector<std::string> {caches});
    EXPECT_TRUE(one.canRemove);
    EXPECT_EQ(one.quickLookTitle, "Preview");

    // With several rows the titles carry the count.
    EXPECT_EQ(model.rowMenu({steam, caches, movie}).unstageTitle, "Unstage 3 Items");
    EXPECT_EQ(model.rowMenu({steam, caches, movie}).quickLookTitle, "Preview 3 Items");

    model.toggleRow(caches);
    // A child row belongs to no staged entry, so it can be revealed but neither unstaged nor
    // removed.
    const StagedRowMenu child = model.rowMenu({model.row(model.rowOf(caches) + 1).id()});
    EXPECT_TRUE(child.unstagePaths.empty());
    EXPECT_TRUE(child.removalPaths.empty());
    EXPECT_EQ(child.revealPaths.size(), 1U);
}

TEST_F(StagedItemsTest, CopyPathsKeepsEveryPathOnOneLine)
{
    const std::unique_ptr<AppModel> app = demonstration();
    // The second path holds a newline followed by a shell command.
    app->staging().stage({candidate(dev + "/b", 1, false, SafetyClass::unknown),
        candidate(dev + "/a\nrm -rf ~", 1, false, SafetyClass::unknown)});
    StagedItemsModel model(*app);
    // The path with the newline is expected wrapped in single quotes, the plain one bare, each
    // followed by a newline.
    EXPECT_EQ(model.copyPathsText(), QStringLiteral("'/Users/dev/a\nrm -rf ~'\n/Users/dev/b\n"));
}

TEST_F(StagedItemsTest, RequestsAreDroppedWhenThereIsNothingToDoOrARunIsUnderWay)
{
    const std::unique_ptr<AppModel> app = demonstration();
    stageThree(*app);
    // A path that is not staged leaves nothing to confirm, so no request is kept.
    app->requestRemoval(std::vector<std::string> {dev + "/not-staged"}, RemovalMethod::moveToTrash);
    EXPECT_FALSE(app->staging().pendingRemoval());

    // Asked in reverse order; the check below expects staging-list order.
    app->requestRemoval(std::vector<std::string> {movie, caches}, RemovalMethod::deletePermanently);
    ASSERT_TRUE(app->staging().pendingRemoval());
    // Entries in staging-list order, whatever order they were asked in.
    EXPECT_EQ(app->staging().pendingRemoval()->paths, (std::vector<std::string> {caches, movie}));

    // Unstaged while the dialog was open: it is not removed.
    const StagingModel::PendingRemoval pending = *app->staging().pendingRemoval();
    // Movie leaves the list after the request was taken, so only caches is removed (576).
    app->staging().unstage({movie});
    StagedItemsModel model(*app);
    // While the run is under way the toolbar and the row menu offer neither unstaging nor removal.
    ASSERT_TRUE(app->confirmRemoval(pending));
    EXPECT_FALSE(model.toolbarState().unstageAllEnabled);
    EXPECT_FALSE(model.toolbarState().moveToTrashEnabled);
    EXPECT_FALSE(model.rowMenu({steam}).canUnstage);
    EXPECT_FALSE(model.rowMenu({steam}).canRemove);
    // Nullopt asks for every staged entry, as at 590; it is dropped here because a run is already
    // going.
    app->requestRemoval(std::nullopt, RemovalMethod::moveToTrash);
    EXPECT_EQ(app->staging().pendingRemoval(), pending); // still the old one: the new request was dropped
    EXPECT_FALSE(app->confirmRemoval(pending)); // a second run never starts

    // A rescan asked for now waits for the run.
    app->rescan();
    // The rescan is kept as the deferred root rather than started.
    EXPECT_EQ(app->deferredScan(), dev);
    EXPECT_FALSE(app->session().isScanning());
    ASSERT_TRUE(testing::waitForSignal(&app->staging(), &StagingModel::removalFinished));
    EXPECT_EQ(app->staging().lastReport()->removedCount, 1);
    EXPECT_FALSE(app->deferredScan());
    // The end of the run clears the deferred rescan and starts it.
    EXPECT_TRUE(app->session().isScanning());
    EXPECT_THAT(ids(model), ElementsAre(steam));
}

TEST_F(StagedItemsTest, ARecordedRemovalLeavesTheTreeTheListAndTheStoreInAgreement)
{
    const std::unique_ptr<AppModel> app = demonstration();
    stageThree(*app);
    StagedItemsModel model(*app);
    // Taken before removal so the tree's shrink can be checked against the list's total.
    const std::int64_t rootBefore = app->session().root()->totalBytes();
    const std::int64_t staged = model.totalBytes();

    app->requestRemoval(std::nullopt, RemovalMethod::moveToTrash);
    ASSERT_TRUE(app->staging().pendingRemoval());
    // The title carries the entry count and the staged total formatted as the platform shows file
    // sizes.
    EXPECT_EQ(app->staging().pendingRemoval()->title,
        QStringLiteral("Move 3 items (%1) to the Trash?").arg(QString::fromStdString(platform::fileSizeText(staged))));
    // The second sentence is expected here, where the movie is staged as user data.
    EXPECT_EQ(app->staging().pendingRemoval()->message,
        "You can put items back from the Trash until you empty it. Some of these look like your own files.");
    confirmAndWait(*app);

    const StagingModel::Report& report = *app->staging().lastReport();
    EXPECT_EQ(report.removedCount, 3);
    EXPECT_EQ(report.removedBytes, staged);
    EXPECT_EQ(report.emptiedFromTrash, 0);
    EXPECT_TRUE(report.failures.empty());
    // The root loses exactly the staged bytes, and the removed folders leave the tree.
    EXPECT_EQ(app->session().root()->totalBytes(), rootBefore - staged);
    EXPECT_EQ(app->session().nodeForPath(steam), nullptr);
    EXPECT_EQ(app->session().nodeForPath(caches), nullptr);
    EXPECT_TRUE(model.isEmpty());
    EXPECT_TRUE(model.rows().empty());
    // Waits for pending saves so the file read back reflects the emptied list.
    app->waitForSaves();
    EXPECT_TRUE(StagingStore(app->stateFolder() + "/staged.json").load().items.empty());
}

TEST_F(StagedItemsTest, ARealRemovalPutsTheItemsInTheTrashWithTheirInfo)
{
    const std::string home = home_.home();
    // Creates parent folders and fills the file with `size` bytes of 'x', so the scan sees real
    // sizes.
    const auto write = [](const std::string& path, std::size_t size) {
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << std::string(size, 'x');
    };
    write(home + "/proj/build/out.o", 200000);
    write(home + "/proj/build/obj/more.o", 100000);
    write(home + "/notes.txt", 3000);
    write(home + "/cache.bin", 50000);

    // No fixture variable here, so the app scans the real temporary home.
    EnvironmentMap environment {
        {"HOME", home}, {"XDG_DATA_HOME", home_.dataHome()}, {"TMPDIR", home_.folder() / "tmp"}};
    const std::unique_ptr<AppModel> app = AppModel::makeFromEnvironment(environment);
    app->startScan(home);
    ASSERT_TRUE(testing::waitForSignal(&app->session(), &ScanSessionModel::scanFinished));
    ASSERT_NE(app->session().nodeForPath(home + "/proj/build"), nullptr);
    // The build folder is staged from its tree node, the two files as candidates with their own
    // sizes.
    app->stageNodes({app->session().nodeForPath(home + "/proj/build")});
    app->staging().stage({candidate(home + "/notes.txt", 3000, false, SafetyClass::userData),
        candidate(home + "/cache.bin", 50000, false, SafetyClass::unknown)});
    ASSERT_EQ(app->staging().file().items.size(), 3U);
    StagedItemsModel model(*app);

    app->requestRemoval(std::nullopt, RemovalMethod::moveToTrash);
    confirmAndWait(*app);

    const StagingModel::Report& report = *app->staging().lastReport();
    // On a mismatch, prints the first failure's message to show why an item stayed.
    EXPECT_EQ(report.removedCount, 3) << (report.failures.empty() ? "" : report.failures.front().message.toStdString());
    // The Trash lies under the XDG data home, with moved items in files/ and a .trashinfo per item
    // in info/, as the freedesktop Trash layout has it.
    const std::string trash = home_.dataHome() + "/Trash";
    for (const std::string name : {"build", "notes.txt", "cache.bin"}) {
        EXPECT_TRUE(fs::exists(trash + "/files/" + name)) << name;
        EXPECT_TRUE(fs::exists(trash + "/info/" + name + ".trashinfo")) << name;
    }
    // The folder moves whole, nested contents included.
    EXPECT_TRUE(fs::exists(trash + "/files/build/obj/more.o"));
    EXPECT_FALSE(fs::exists(home + "/proj/build"));
    EXPECT_FALSE(fs::exists(home + "/notes.txt"));
    // Only the staged folder goes; its parent stays.
    EXPECT_TRUE(fs::exists(home + "/proj"));
    EXPECT_EQ(app->session().nodeForPath(home + "/proj/build"), nullptr);
    EXPECT_TRUE(model.isEmpty());
    app->waitForSaves();
    // Outside the demonstration the staging store sits in the data home's Bytemere folder, which
    // the test reads directly.
    EXPECT_TRUE(StagingStore(home_.dataHome() + "/Bytemere/staged.json").load().items.empty());
}

} // namespace
} // namespace bytemere
