// A folder the scan finds gone while every view shows it: each view lets go of it in the same turn, so
// nothing reads its freed node, whatever the view is asked next.
#include "app/model/app/AppModel.h"
#include "app/model/app/LaunchFixture.h"
#include "app/model/app/StagingModel.h"
#include "app/model/browse/CategoryListModel.h"
#include "app/model/browse/TreeOutlineModel.h"
#include "app/model/maps/BlockTreemapLayoutStore.h"
#include "app/model/maps/IcicleLayout.h"
#include "app/model/maps/VoronoiModel.h"
#include "app/model/recommendations/RecommendationsModel.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/model/staging/StagedItemsModel.h"
#include "app/model/windows/ScopeCrumbs.h"
#include "core/decisions/HomePath.h"

#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// A folder of the busy-developer fixture. The test needs at least two subfolders in it.
const std::string busyCaches = "/Users/dev/Library/Caches";
// One size for every map, so the cells before and after the change are laid out alike.
const QSizeF mapSize {900, 700};

class VanishingFolderTest : public ::testing::Test {
protected:
    VanishingFolderTest()
    {
        testing::qtApplication();
        // TMPDIR points at this folder, so it must exist before the app starts.
        std::filesystem::create_directories(home_.folder() / "tmp");
    }

    // The busy developer's demonstration, scanned.
    std::unique_ptr<AppModel> demonstration()
    {
        // BYTEMERE_FIXTURE picks the demonstration data. runLaunchFixture starts its scan, and
        // scanFinished is waited for.
        EnvironmentMap environment {{"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()},
            {"TMPDIR", home_.folder() / "tmp"}, {"BYTEMERE_FIXTURE", "busy-developer"}};
        std::unique_ptr<AppModel> app = AppModel::makeFromEnvironment(environment);
        runLaunchFixture(*app);
        EXPECT_TRUE(testing::waitForSignal(&app->session(), &ScanSessionModel::scanFinished));
        // Delivers the queued reactions to the finished scan before the app is handed back.
        QCoreApplication::processEvents();
        return app;
    }

    testing::TemporaryHome home_;
};

void addID(std::vector<std::uint32_t>& ids, const std::optional<std::uint32_t>& id)
{
    // Cells with no folder id add nothing.
    if (id) {
        ids.push_back(*id);
    }
}

// The maps as their views ask for them: the boxes, the bars and the Voronoi cells of the scope.
struct MapHolders {
    // Kept across both layOut calls, so the second call runs against whatever each store kept from
    // the first.
    BlockTreemapLayoutStore blocks;
    IcicleLayoutStore icicle;
    VoronoiModel voronoi;

    // The folder ids every map shows now.
    std::vector<std::uint32_t> layOut(const AppModel& app)
    {
        const ScanSessionModel& session = app.session();
        // scope is dereferenced below without a check, so the app must be scoped into a folder
        // first.
        const DirNode* scope = app.scopeNode();
        std::vector<std::uint32_t> ids;
        for (const BlockTreemapCell& cell :
            blocks.cells(*scope, session.scanIdentity(), session.version(), mapSize, app.heuristics())) {
            addID(ids, cell.nodeID);
        }
        for (const IcicleCell& cell :
            icicleCells(icicle, scope, app.heuristics(), mapSize, session.version(), session.scanIdentity())) {
            addID(ids, cell.nodeID);
        }
        // round is called first; the cells are then read from renderCells.
        voronoi.round(
            scope, app.heuristics(), mapSize.width(), mapSize.height(), session.version(), session.scanIdentity());
        for (const VoronoiMapCell& cell : voronoi.renderCells()) {
            addID(ids, cell.info.nodeID);
        }
        return ids;
    }
};

// Stage and open ~/Library/Caches, look at its first folder everywhere, then a snapshot arrives right
// after another, inside the window that holds back the tree's change, and takes that folder out.
TEST_F(VanishingFolderTest, AFolderFoundGoneLeavesEveryViewInTheSameTurn)
{
    const std::unique_ptr<AppModel> app = demonstration();
    ScanSessionModel& session = app->session();
    DirNode* caches = session.nodeForPath(busyCaches);
    ASSERT_NE(caches, nullptr);
    ASSERT_GE(caches->children().size(), 2U);
    const DirNode* first = caches->children().front();
    const std::uint32_t goneID = first->id();
    const std::string gone = first->path();
    // With at least two children, the first and the last differ: one goes, one stays.
    const std::string kept = caches->children().back()->path();
    // True for gone itself and for anything beneath it.
    const auto isGone = [&gone](std::string_view path) { return isAtOrInside(path, gone); };

    StagedItemsModel staged(*app);
    // Stages all of Caches, then expands it and gone so gone has its own staged row.
    app->staging().stage({StagingModel::Candidate {
        busyCaches, QStringLiteral("Caches"), 1, true, std::nullopt, SafetyClass::regenerable, false}});
    staged.expand(busyCaches);
    staged.expand(gone);
    ASSERT_GE(staged.rowOf(gone), 0);

    // Scoping into Caches puts gone among the maps' cells and the outline's rows.
    app->scopeInto(*caches);
    ASSERT_EQ(app->scopeNodeID(), caches->id());
    TreeOutlineModel outline(*app);
    outline.toggleFolder(goneID);
    MapHolders maps;
    const std::vector<std::uint32_t> shownBefore = maps.layOut(*app);
    ASSERT_NE(std::find(shownBefore.begin(), shownBefore.end(), goneID), shownBefore.end());

    std::vector<std::unique_ptr<CategoryListModel>> lists;
    for (const FileCategory category : allFileCategories) {
        lists.push_back(std::make_unique<CategoryListModel>(*app, category));
    }
    RecommendationsModel recommendations(*app);
    std::vector<std::string> groups;
    // Ids are copied first, because toggleExpanded rebuilds the groups and the loop must not walk
    // a list it changes.
    for (const Recommendation& group : recommendations.groups()) {
        groups.push_back(group.id());
    }
    for (const std::string& group : groups) {
        recommendations.toggleExpanded(group); // rebuilds the groups
    }

    // gone is both the single target and part of a two-item multi-selection, so both must let go
    // of it.
    app->setTarget(app->targetForNode(*first));
    ASSERT_EQ(outline.selection(), TreeRowID::node(goneID)) << "the outline follows the inspector";
    CategoryInstance goneInstance;
    goneInstance.path = gone;
    goneInstance.isDirectory = true;
    CategoryInstance keptInstance;
    keptInstance.path = kept;
    keptInstance.isDirectory = true;
    app->setMultiSelection({goneInstance, keptInstance});

    // This empty delta removes nothing. It only comes just before the real one.
    session.applyDelta(ScanDelta {});
    ScanDelta vanished;
    vanished.removedDirectories = {goneID};
    session.applyDelta(vanished);
    // The node is freed by now. Every check until processEvents runs in this same turn.
    ASSERT_EQ(session.nodeForID(goneID), nullptr);

    // Asked before the event loop turns again: every row, cell and target.
    for (int row = 0; row < staged.rowCount(); ++row) {
        EXPECT_FALSE(isGone(staged.row(row).id())) << staged.row(row).id();
        const StagedRowPresentation shown = staged.presentation(row);
        EXPECT_FALSE(shown.nameText.isEmpty());
        EXPECT_TRUE(staged.data(staged.index(row), Qt::ToolTipRole).isValid());
    }
    EXPECT_GE(staged.rowOf(kept), 0);
    for (int row = 0; row < outline.rowCount(); ++row) {
        const TreeRowItem item = outline.item(row);
        EXPECT_NE(item.folderID, goneID);
        EXPECT_FALSE(outline.presentation(row).name.isEmpty());
        // File rows carry a file record and folder rows a node. The path comes from whichever the
        // row has.
        const std::string path = item.kind == TreeRowItem::Kind::file ? item.file->path : item.node->path();
        EXPECT_FALSE(isGone(path)) << path;
    }
    EXPECT_GT(outline.rowCount(), 0);
    const std::vector<std::uint32_t> shownAfter = maps.layOut(*app);
    EXPECT_EQ(std::find(shownAfter.begin(), shownAfter.end(), goneID), shownAfter.end());
    EXPECT_FALSE(shownAfter.empty());
    // The scope stays on Caches, the parent of what went.
    const std::vector<const DirNode*> chain = scopeChain(*app);
    ASSERT_FALSE(chain.empty());
    EXPECT_EQ(chain.back()->path(), busyCaches);
    EXPECT_FALSE(app->target()) << "the inspector let go of it";
    EXPECT_FALSE(outline.selection());
    // Only kept survives in the multi-selection.
    ASSERT_EQ(app->multiSelection().size(), 1U);
    EXPECT_EQ(app->multiSelection().front().path, kept);
    for (const std::unique_ptr<CategoryListModel>& list : lists) {
        for (const CategoryListRow& row : list->rows()) {
            EXPECT_FALSE(isGone(row.instance.path)) << row.instance.path;
        }
    }
    for (int row = 0; row < recommendations.rowCount(); ++row) {
        if (!recommendations.isHeader(row)) {
            EXPECT_FALSE(isGone(recommendations.instanceRow(row).instance.path));
        }
    }

    // And when the event loop turns, nothing deferred reaches it either.
    QCoreApplication::processEvents();
    for (int row = 0; row < staged.rowCount(); ++row) {
        EXPECT_FALSE(staged.presentation(row).nameText.isEmpty());
    }
}

} // namespace
} // namespace bytemere
