/*
 * Checks the outline model over an AppModel that has scanned an in-memory disk: which rows it
 * shows as folders and aggregates open and close, and how it announces each change, as runs of
 * inserted or removed rows, with a reset only for a scope change. It also follows how the
 * selection, the inspector target, arrow keys, reveal, the context menu and the primary action
 * drive one another. Each fixture scans first, then builds the model and lets in the folder
 * listings it asks for, because small files become rows only once their folder's listing is in. A
 * second fixture uses a folder with more files than one fetch shows, to cover fetchMore, typed
 * search and far reveals.
 */
#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"
#include "app/model/browse/TreeOutlineModel.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/app/model/browse/ManyFilesTree.h"
#include "tests/app/model/browse/TreeTestSupport.h"
#include "tests/app/model/session/SessionTestSupport.h"
#include "tests/support/ByteSizes.h"
#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"

#include <QSignalSpy>

#include <filesystem>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using testing::MiB;

// /data: big/ (deep/ with one 30 MiB file, a 5 MiB file, 120 small files), App.app/ (a package), mid/ (one
// 2 MiB file), loose.bin (3 MiB), empty/.
std::shared_ptr<const InMemoryFileSystem> sampleDisk()
{
    // Sizes are picked so the top level sorts largest first: big (35 MiB plus 120 × 4096 bytes),
    // App.app (8 MiB), loose.bin (3 MiB), mid (2 MiB), then empty with nothing.
    VirtualFSBuilder builder("/data", 1);
    builder = std::move(builder)
                  .directory("/data/big/deep")
                  .file("/data/big/deep/model.bin", 30 * MiB)
                  .file("/data/big/large.bin", 5 * MiB)
                  .directory("/data/App.app/Contents")
                  .file("/data/App.app/Contents/binary", 8 * MiB)
                  .directory("/data/mid")
                  .file("/data/mid/a.txt", 2 * MiB)
                  .file("/data/loose.bin", 3 * MiB)
                  .directory("/data/empty");
    // Numbering from 10000 gives every name five digits, so name order matches creation order. 120
    // small files beside deep and large.bin are enough for big to fold them into one aggregate
    // row.
    for (int index = 0; index < 120; ++index) {
        builder.addFile("/data/big/s" + std::to_string(10000 + index), 4096);
    }
    return std::make_shared<const InMemoryFileSystem>(std::move(builder).build());
}

// Renders each shown row as its display text, indented two spaces per depth level, so the expected
// lists show nesting. It reads only the first rowCount rows, the ones shown so far.
std::vector<std::string> names(const TreeOutlineModel& model)
{
    std::vector<std::string> lines;
    for (int row = 0; row < model.rowCount(); ++row) {
        lines.push_back(
            std::string(model.item(row).depth * 2, ' ') + model.data(model.index(row)).toString().toStdString());
    }
    return lines;
}

// Builds a fresh app per test. Its stored state lives in a temporary home, and it scans sampleDisk
// to completion before the outline model exists.
class TreeOutlineModelTest : public ::testing::Test {
protected:
    TreeOutlineModelTest()
    {
        testing::qtApplication();
        // The environment handed to AppPaths points HOME, both XDG data variables and TMPDIR into
        // the temporary home; the tmp folder is created first.
        std::filesystem::create_directories(home_.folder() / "tmp");
        const EnvironmentMap environment {{"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()},
            {"TMPDIR", home_.folder() / "tmp"}, {"XDG_DATA_DIRS", home_.folder() / "share"}};
        app_ = std::make_unique<AppModel>(AppPaths::fromEnvironment(environment), sampleDisk(), 1'700'000'000);
        // The scan must finish before the model is built, so the model starts from the whole top
        // level. The settle then lets in the listings the model requested on construction.
        app_->session().scanWithCompletion("/data");
        EXPECT_TRUE(testing::waitForSignal(&app_->session(), &ScanSessionModel::scanFinished));
        model_ = std::make_unique<TreeOutlineModel>(*app_);
        settle();
    }

    // Lets the listings the outline asked for come in.
    void settle() { EXPECT_TRUE(testing::settleListings(app_->session())); }

    // Folder row ids are made from the session's node id, so these look it up by path. They
    // dereference the node, so the path has to exist in the scan.
    [[nodiscard]] std::uint32_t idOf(const std::string& path) const { return app_->session().nodeForPath(path)->id(); }
    [[nodiscard]] TreeRowID folderRow(const std::string& path) const { return TreeRowID::node(idOf(path)); }

    testing::TemporaryHome home_;
    std::unique_ptr<AppModel> app_;
    std::unique_ptr<TreeOutlineModel> model_;
};

TEST_F(TreeOutlineModelTest, OpeningAndClosingAnnounceRunsOfRowsNotAReset)
{
    EXPECT_EQ(names(*model_), (std::vector<std::string> {"big", "App.app", "loose.bin", "mid", "empty"}));
    EXPECT_FALSE(model_->showsEmptyState());

    QSignalSpy inserted(model_.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model_.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(model_.get(), &QAbstractItemModel::modelReset);
    // Opening big inserts its three child rows as one run. rowsInserted carries parent, first and
    // last, here rows 1 to 3.
    model_->toggleFolder(idOf("/data/big"));
    // Until the folder's listing is in: its notable files and an aggregate of the rest.
    EXPECT_EQ(names(*model_),
        (std::vector<std::string> {
            "big", "  deep", "  large.bin", "  Smaller files", "App.app", "loose.bin", "mid", "empty"}));
    settle();
    EXPECT_EQ(names(*model_),
        (std::vector<std::string> {
            "big", "  deep", "  large.bin", "  120 smaller files", "App.app", "loose.bin", "mid", "empty"}));
    // Only one insertion is counted in all, even though the aggregate's title changed when the
    // listing arrived. The listing's arrival updated the existing row rather than inserting
    // another.
    ASSERT_EQ(inserted.count(), 1);
    EXPECT_EQ(inserted.front().at(1).toInt(), 1);
    EXPECT_EQ(inserted.front().at(2).toInt(), 3);

    // Opening the aggregate adds its 120 files beneath it. Row 4 is the first of them, one level
    // below the aggregate, which sits at depth 1.
    model_->toggleSmaller(idOf("/data/big"));
    EXPECT_EQ(model_->rowCount(), 8 + 120);
    EXPECT_EQ(model_->item(4).depth, 2);

    // A package and a folder without content never open.
    model_->toggleFolder(idOf("/data/App.app"));
    model_->toggleFolder(idOf("/data/empty"));
    EXPECT_EQ(model_->rowCount(), 8 + 120);

    // Closing big takes out all 123 rows below it (deep, large.bin, the aggregate and its 120
    // files) as a single removal, without a reset.
    model_->toggleFolder(idOf("/data/big"));
    EXPECT_EQ(names(*model_), (std::vector<std::string> {"big", "App.app", "loose.bin", "mid", "empty"}));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(reset.count(), 0);
}

// While a scan streams in, folders are added and the scan moves on with every batch of its events; the
// rows are drawn again only when they differ, or when a new version of the tree may have changed sizes.
TEST_F(TreeOutlineModelTest, TheRowsAreDrawnAgainWhenTheyOrTheTreesValuesChange)
{
    // rowContentsChanged is the redraw request. The first two session signals leave every row as
    // it was, so nothing is drawn.
    QSignalSpy drawn(model_.get(), &TreeOutlineModel::rowContentsChanged);
    ScanSessionModel& session = app_->session();
    emit session.nodesByIDChanged();
    emit session.scanPositionChanged();
    EXPECT_EQ(drawn.count(), 0);

    // A new tree version may have changed sizes while the rows stay the same, so it redraws once
    // regardless.
    emit session.versionChanged();
    EXPECT_EQ(drawn.count(), 1);

    // Opening a folder changes the rows, which draws them a second time.
    model_->toggleFolder(idOf("/data/big"));
    EXPECT_EQ(drawn.count(), 2);
}

TEST_F(TreeOutlineModelTest, ARemovalKeepsTheSelectionAndAScopeChangeResets)
{
    // Selecting mid first shows that the selection survives a removal elsewhere that shifts the
    // rows below it.
    model_->setSelection(folderRow("/data/mid"));
    QSignalSpy reset(model_.get(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(model_.get(), &QAbstractItemModel::rowsRemoved);
    ASSERT_TRUE(app_->session().removePath("/data/loose.bin"));
    EXPECT_EQ(names(*model_), (std::vector<std::string> {"big", "App.app", "mid", "empty"}));
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(model_->selection(), folderRow("/data/mid"));

    // Changing the scope replaces every row with the scope's children, now at depth 0, and that is
    // announced as a reset. big's listing has to settle before its aggregate shows a count.
    app_->setScopeNodeID(idOf("/data/big"));
    EXPECT_EQ(reset.count(), 1);
    settle();
    EXPECT_EQ(names(*model_), (std::vector<std::string> {"deep", "large.bin", "120 smaller files"}));

    // A scope id with no node, like a folder without content, leaves no rows and shows the empty
    // state.
    app_->setScopeNodeID(99999);
    EXPECT_TRUE(model_->showsEmptyState());
    EXPECT_EQ(model_->rowCount(), 0);
    app_->setScopeNodeID(idOf("/data/empty"));
    EXPECT_TRUE(model_->showsEmptyState());
}

TEST_F(TreeOutlineModelTest, ANewScanForgetsOpenFoldersAndTheSelection)
{
    model_->toggleFolder(idOf("/data/big"));
    model_->toggleSmaller(idOf("/data/big"));
    model_->setSelection(folderRow("/data/mid"));
    // A fresh scan empties both the expanded-folder and expanded-aggregate sets and drops the
    // selection. That leaves the five top-level rows closed.
    app_->session().scanWithCompletion("/data");
    ASSERT_TRUE(testing::waitForSignal(&app_->session(), &ScanSessionModel::scanFinished));
    EXPECT_TRUE(model_->expanded().empty());
    EXPECT_TRUE(model_->expandedSmaller().empty());
    EXPECT_FALSE(model_->selection());
    EXPECT_EQ(model_->rowCount(), 5);
}

TEST_F(TreeOutlineModelTest, SelectionAndInspectorTargetFollowEachOther)
{
    QSignalSpy focus(model_.get(), &TreeOutlineModel::focusRequested);
    // Choosing a folder row in the outline makes it the inspector target, with its path and node
    // id, and asks for focus once.
    model_->setSelection(folderRow("/data/big"));
    ASSERT_TRUE(app_->target());
    EXPECT_EQ(app_->target()->path, "/data/big");
    EXPECT_EQ(app_->target()->nodeID, idOf("/data/big"));
    EXPECT_EQ(focus.count(), 1);

    // A target set elsewhere moves the selection without taking the focus.
    app_->setTarget(app_->targetForNode(*app_->session().nodeForPath("/data/mid")));
    EXPECT_EQ(model_->selection(), folderRow("/data/mid"));
    EXPECT_EQ(focus.count(), 1);

    // An aggregate row clears the target and stays selected.
    model_->toggleFolder(idOf("/data/big"));
    // big has to be open so that its aggregate row exists to be selected.
    model_->setSelection(TreeRowID::smaller(idOf("/data/big")));
    EXPECT_FALSE(app_->target());
    EXPECT_EQ(model_->selection(), TreeRowID::smaller(idOf("/data/big")));

    // A file the session doesn't know leaves the inspector as it is and doesn't take the focus.
    app_->setTarget(app_->targetForNode(*app_->session().nodeForPath("/data/mid")));
    const int focusBefore = focus.count();
    // A file row with no matching file leaves mid as the target and requests no focus.
    model_->setSelection(TreeRowID::file("/data/unknown"));
    EXPECT_EQ(app_->target()->path, "/data/mid");
    EXPECT_EQ(focus.count(), focusBefore);

    // A listed file becomes the target.
    model_->setSelection(TreeRowID::file("/data/big/large.bin"));
    ASSERT_TRUE(app_->target());
    EXPECT_EQ(app_->target()->path, "/data/big/large.bin");

    // A folder target without a node id clears the selection.
    InspectorTarget elsewhere;
    // A folder target with no node id has no row in the outline, so the previous selection is
    // dropped.
    elsewhere.path = "/elsewhere";
    elsewhere.isDirectory = true;
    app_->setTarget(elsewhere);
    EXPECT_FALSE(model_->selection());
}

TEST_F(TreeOutlineModelTest, ArrowKeysOpenCloseAndClimb)
{
    using Move = TreeOutlineModel::Move;
    // Each move acts on the current selection, so with none it changes nothing.
    model_->moveSelection(Move::right); // nothing selected
    EXPECT_TRUE(model_->expanded().empty());

    const TreeRowID big = folderRow("/data/big");
    model_->setSelection(big);
    model_->moveSelection(Move::left); // closed top-level folder
    EXPECT_EQ(model_->selection(), big);
    // The first Right opens big and its listing settles. The second Right, on the now open folder,
    // leaves both the expansion and the selection as they were.
    model_->moveSelection(Move::right);
    settle();
    model_->moveSelection(Move::right);
    EXPECT_EQ(model_->expanded(), FolderIDSet {idOf("/data/big")});
    EXPECT_EQ(model_->selection(), big);

    model_->setSelection(folderRow("/data/big/deep"));
    // Opening deep makes model.bin a row at depth 2, so it can be selected.
    model_->moveSelection(Move::right);
    model_->setSelection(TreeRowID::file("/data/big/deep/model.bin"));
    ASSERT_EQ(model_->item(model_->rowOf(*model_->selection())).depth, 2);
    model_->moveSelection(Move::right); // a file
    // Left on a file climbs to its folder. Left on an open folder closes it and keeps it selected.
    model_->moveSelection(Move::left);
    EXPECT_EQ(model_->selection(), folderRow("/data/big/deep"));
    model_->moveSelection(Move::left); // open: closes, stays
    EXPECT_EQ(model_->selection(), folderRow("/data/big/deep"));
    EXPECT_FALSE(model_->expanded().contains(idOf("/data/big/deep")));

    const TreeRowID aggregate = TreeRowID::smaller(idOf("/data/big"));
    model_->setSelection(aggregate);
    // On an aggregate, Right and Left open and close its file rows. A further Left on the closed
    // aggregate climbs to its folder, big.
    model_->moveSelection(Move::right);
    EXPECT_TRUE(model_->expandedSmaller().contains(idOf("/data/big")));
    model_->moveSelection(Move::left);
    EXPECT_FALSE(model_->expandedSmaller().contains(idOf("/data/big")));
    model_->moveSelection(Move::left);
    EXPECT_EQ(model_->selection(), big);

    model_->setSelection(folderRow("/data/App.app"));
    // A package never opens, even with Right.
    model_->moveSelection(Move::right);
    EXPECT_FALSE(model_->expanded().contains(idOf("/data/App.app")));
}

TEST_F(TreeOutlineModelTest, RevealOpensTheWayDownSelectsAndScrolls)
{
    QSignalSpy scroll(model_.get(), &TreeOutlineModel::scrollRequested);
    QSignalSpy focus(model_.get(), &TreeOutlineModel::focusRequested);
    // big's small files are rows only after its listing arrives, so the reveal waits. There is no
    // scroll before the settle. After it, the pending reveal is cleared, big and its aggregate are
    // open, and the file is selected, targeted and scrolled to once.
    app_->revealInTree("/data/big/s10042");
    // The small file shows once its folder's listing is in: then it is selected, inspected and scrolled to.
    EXPECT_EQ(scroll.count(), 0);
    settle();
    EXPECT_FALSE(app_->treeReveal());
    EXPECT_TRUE(model_->expanded().contains(idOf("/data/big")));
    EXPECT_TRUE(model_->expandedSmaller().contains(idOf("/data/big")));
    EXPECT_EQ(model_->selection(), TreeRowID::file("/data/big/s10042"));
    EXPECT_GE(model_->rowOf(*model_->selection()), 0);
    ASSERT_EQ(scroll.count(), 1);
    EXPECT_EQ(scroll.front().at(0).value<TreeRowID>(), TreeRowID::file("/data/big/s10042"));
    EXPECT_GE(focus.count(), 1);
    ASSERT_TRUE(app_->target());
    EXPECT_EQ(app_->target()->path, "/data/big/s10042");

    // model.bin sits in a child folder rather than among small files, so opening deep is enough.
    // The assertions follow directly, without a settle.
    app_->revealInTree("/data/big/deep/model.bin");
    EXPECT_TRUE(model_->expanded().contains(idOf("/data/big/deep")));
    EXPECT_EQ(model_->selection(), TreeRowID::file("/data/big/deep/model.bin"));

    // A folder directly under the scope: nothing opens.
    const FolderIDSet before = model_->expanded();
    // mid is already a row at the top level, so the reveal only selects it and leaves the expanded
    // set unchanged.
    app_->revealInTree("/data/mid");
    EXPECT_EQ(model_->expanded(), before);
    EXPECT_EQ(model_->selection(), folderRow("/data/mid"));
}

TEST_F(TreeOutlineModelTest, TheContextMenuOffersWhatTheRowAllows)
{
    const TreeRowID big = folderRow("/data/big");
    using Action = TreeMenuAction;
    // Reduces a row's menu to its actions, in order, so that menus compare as sequences.
    const auto actions = [this](const TreeRowID& id) {
        std::vector<Action> list;
        for (const TreeMenuEntry& entry : model_->rowMenu(id).entries) {
            list.push_back(entry.action);
        }
        return list;
    };
    // A folder offers Quick Look, stage and mark reviewed. An aggregate row and an unknown node
    // offer nothing.
    EXPECT_EQ(actions(big), (std::vector<Action> {Action::quickLook, Action::stage, Action::markReviewed}));
    EXPECT_TRUE(actions(TreeRowID::smaller(idOf("/data/big"))).empty());
    EXPECT_TRUE(actions(TreeRowID::node(99999)).empty());
    EXPECT_EQ(model_->rowMenu(big).quickLookPaths, std::vector<std::string> {"/data/big"});

    // Staging swaps stage for unstage. A file inside the staged folder then offers only Quick
    // Look, while loose.bin, outside it, can still be staged below.
    model_->perform(model_->rowMenu(big), Action::stage);
    EXPECT_EQ(app_->staging().index().state("/data/big"), StagedState::staged);
    EXPECT_EQ(actions(big), (std::vector<Action> {Action::quickLook, Action::unstage, Action::markReviewed}));
    EXPECT_EQ(actions(TreeRowID::file("/data/big/large.bin")), std::vector<Action> {Action::quickLook});
    model_->perform(model_->rowMenu(big), Action::unstage);
    EXPECT_EQ(app_->staging().index().state("/data/big"), StagedState::notStaged);

    // Marking big reviewed swaps the mark action for its removal and fades the row to 0.55
    // opacity. Removing the mark leaves the app with no marks.
    model_->perform(model_->rowMenu(big), Action::markReviewed);
    EXPECT_EQ(app_->isNodeReviewed(*app_->session().nodeForPath("/data/big")), ReviewState::reviewed);
    EXPECT_EQ(actions(big), (std::vector<Action> {Action::quickLook, Action::stage, Action::removeReviewedMark}));
    EXPECT_DOUBLE_EQ(model_->presentation(model_->rowOf(big)).contentOpacity, 0.55);
    model_->perform(model_->rowMenu(big), Action::removeReviewedMark);
    EXPECT_TRUE(app_->reviewMarks().marks.empty());

    model_->perform(model_->rowMenu(TreeRowID::file("/data/loose.bin")), Action::stage);
    EXPECT_EQ(app_->staging().index().state("/data/loose.bin"), StagedState::staged);

    QSignalSpy quickLook(model_.get(), &TreeOutlineModel::quickLookRequested);
    // Performing Quick Look emits quickLookRequested once.
    model_->perform(model_->rowMenu(big), Action::quickLook);
    EXPECT_EQ(quickLook.count(), 1);
}

TEST_F(TreeOutlineModelTest, ThePrimaryActionZoomsIntoFoldersAndOpensAggregates)
{
    // Files and packages give no scope to zoom into, so opening them leaves the scope unset.
    // Opening an aggregate expands its files instead, and opening a folder makes it the scope.
    model_->openRow(TreeRowID::file("/data/loose.bin"));
    EXPECT_FALSE(app_->scopeNodeID());
    model_->openRow(folderRow("/data/App.app"));
    EXPECT_FALSE(app_->scopeNodeID());
    model_->openRow(TreeRowID::smaller(idOf("/data/big")));
    EXPECT_TRUE(model_->expandedSmaller().contains(idOf("/data/big")));
    model_->openRow(folderRow("/data/big"));
    EXPECT_EQ(app_->scopeNodeID(), idOf("/data/big"));
}

TEST_F(TreeOutlineModelTest, AnInactiveModelHoldsNoRowsAndCatchesUpWhenShown)
{
    model_->toggleFolder(idOf("/data/big"));
    // An inactive model shows no rows, even after the session removes a path. Becoming active
    // rebuilds from the current tree, so both loose.bin's removal and big's open state appear once
    // the listings settle.
    model_->setActive(false);
    EXPECT_EQ(model_->rowCount(), 0);
    ASSERT_TRUE(app_->session().removePath("/data/loose.bin"));
    EXPECT_EQ(model_->rowCount(), 0);
    model_->setActive(true);
    settle();
    EXPECT_EQ(names(*model_),
        (std::vector<std::string> {"big", "  deep", "  large.bin", "  120 smaller files", "App.app", "mid", "empty"}));
}

// The outline of a folder with more files than the list is shown at once.
class TreeOutlineModelManyFilesTest : public ::testing::Test {
protected:
    // ManyFilesTree supplies a scanned tree where /data/many's files all become rows once listed,
    // with a folder /data/later after it.
    static constexpr std::size_t fileCount = testing::ManyFilesTree::fileCount;

    TreeOutlineModelManyFilesTest()
    {
        testing::qtApplication();
        app_ = testing::ManyFilesTree::scanned(home_);
        model_ = std::make_unique<TreeOutlineModel>(*app_);
        settle();
    }

    [[nodiscard]] static std::string filePath(std::size_t index) { return testing::ManyFilesTree::filePath(index); }
    void settle() { EXPECT_TRUE(testing::settleListings(app_->session())); }
    [[nodiscard]] std::uint32_t idOf(const std::string& path) const { return app_->session().nodeForPath(path)->id(); }
    // Every row the list has been shown, by id.
    [[nodiscard]] std::vector<TreeRowID> shownRows() const
    {
        std::vector<TreeRowID> ids;
        for (int row = 0; row < model_->rowCount(); ++row) {
            ids.push_back(model_->item(row).id());
        }
        return ids;
    }

    testing::TemporaryHome home_;
    std::unique_ptr<AppModel> app_;
    std::unique_ptr<TreeOutlineModel> model_;
};

TEST_F(TreeOutlineModelManyFilesTest, AnArrivingListingBringsItsRowsInAndTheListIsShownThemAsItScrolls)
{
    // later sits after many's files, so opening many pushes later past what one fetch shows.
    const TreeRowID later = TreeRowID::node(idOf("/data/later"));
    model_->setSelection(later);
    QSignalSpy reset(model_.get(), &QAbstractItemModel::modelReset);

    model_->toggleFolder(idOf("/data/many"));
    // While its listing is read: an aggregate of its files.
    EXPECT_EQ(model_->rowCount(), 3);
    EXPECT_EQ(model_->item(1).kind, TreeRowItem::Kind::smallerFiles);
    settle();
    // Every file is a row (largest first, then by name); the list is shown the first ones.
    ASSERT_EQ(model_->rows().size(), fileCount + 2);
    EXPECT_EQ(static_cast<std::size_t>(model_->rowCount()), TreeOutlineModel::rowsPerFetch + 1);
    EXPECT_EQ(model_->item(1).file->path, filePath(2));
    EXPECT_EQ(model_->item(2).file->path, filePath(5));
    // The selected row lies beyond the shown ones, so rowOf reports -1 while the selection itself
    // is kept.
    EXPECT_EQ(model_->selection(), later) << "the selection stays, shown or not";
    EXPECT_EQ(model_->rowOf(later), -1);

    // One fetchMore shows all remaining rows without a reset, and later then sits at the last row,
    // fileCount + 1.
    ASSERT_TRUE(model_->canFetchMore({}));
    model_->fetchMore({});
    EXPECT_FALSE(model_->canFetchMore({}));
    EXPECT_EQ(static_cast<std::size_t>(model_->rowCount()), fileCount + 2);
    EXPECT_EQ(model_->rowOf(later), static_cast<int>(fileCount + 1));
    EXPECT_EQ(reset.count(), 0);
}

TEST_F(TreeOutlineModelManyFilesTest, TypedNamesAreFoundAmongEveryRowGoingRoundPastTheLast)
{
    model_->toggleFolder(idOf("/data/many"));
    settle();
    const std::size_t laterRow = fileCount + 1;
    ASSERT_EQ(model_->rows().size(), laterRow + 1);
    // Looks a file up among all rows, shown or not.
    const auto rowOfFile = [&](std::size_t index) { return model_->rows().find(TreeRowID::file(filePath(index))); };

    struct Case {
        const char* typed;
        std::size_t from;
        std::optional<std::size_t> found;
    };
    // Names are matched against the typed text with case ignored. The search starts at the given
    // row, includes that row, and wraps from the last row to the first; rows not yet shown count
    // too. Text with a slash, text no name matches and empty text all find nothing.
    const Case cases[] = {
        {"later", 0, laterRow}, // a row the list has not been shown
        {"LaT", 5, laterRow}, // case is ignored
        {"f1", laterRow, 1}, // round past the last row
        {"f1", 2, 2}, // from the row given, itself included
        {"M", 1, 0},
        {"f100003", 0, rowOfFile(3)},
        {"later/", 0, std::nullopt},
        {"zz", 0, std::nullopt},
        {"", 0, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(model_->findTyped(QString::fromUtf8(c.typed), c.from), c.found) << c.typed << " from " << c.from;
    }
}

TEST_F(TreeOutlineModelManyFilesTest, RevealingAFarFileShowsItAndARemovedFileLeavesItsRow)
{
    // The last file sits at row fileCount, just before later.
    const std::string last = filePath(fileCount - 3); // the smallest size, last by name
    app_->revealInTree(last);
    settle();
    const TreeRowID revealed = TreeRowID::file(last);
    ASSERT_EQ(model_->selection(), revealed);
    EXPECT_EQ(model_->rowOf(revealed), static_cast<int>(fileCount));
    ASSERT_TRUE(app_->target());
    EXPECT_EQ(app_->target()->path, last);

    // Taking a file out: the folder is read again, and its rows come back without it. Nothing else changes.
    QSignalSpy reset(model_.get(), &QAbstractItemModel::modelReset);
    const std::vector<TreeRowID> before = shownRows();
    const std::string gone = filePath(3);
    // Removing a file makes its folder be read again. Its row disappears while every other shown
    // row, the selection and the expansion stay the same, without a reset.
    ASSERT_TRUE(app_->session().removePath(gone));
    settle();
    std::vector<TreeRowID> expected = before;
    std::erase(expected, TreeRowID::file(gone));
    EXPECT_EQ(model_->rows().size(), fileCount + 1);
    EXPECT_FALSE(model_->rows().find(TreeRowID::file(gone)));
    // Fetches until every row is shown, so the whole list can be compared with the one before.
    while (model_->canFetchMore({})) {
        model_->fetchMore({});
    }
    EXPECT_EQ(shownRows(), expected);
    EXPECT_EQ(model_->selection(), revealed);
    EXPECT_TRUE(model_->expanded().contains(idOf("/data/many")));
    EXPECT_EQ(reset.count(), 0);
}

} // namespace
} // namespace bytemere
