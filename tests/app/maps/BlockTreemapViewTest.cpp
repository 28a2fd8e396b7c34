/*
 * Drives the block treemap view end to end against scanned demonstration trees. Each test builds
 * an AppModel from a named fixture and shows a BlockTreemapView. It then works the canvas through
 * real mouse events or through direct hover and click calls. Checks read back the canvas cells,
 * the hover card, the model's target and scope, and the layout store's counters, so they cover
 * both what is shown and when layout runs again. Boxes nest, so cells are found by predicate and
 * probed only at points the hit test gives to that cell alone.
 */
#include "app/maps/BlockTreemapCanvas.h"
#include "app/maps/BlockTreemapView.h"
#include "app/maps/MapLegendFooter.h"
#include "app/model/app/AppModel.h"
#include "app/model/maps/BlockTreemapLayout.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/windows/MenuCommands.h"

#include "tests/support/Demonstration.h"
#include "tests/support/QtEvents.h"
#include "tests/support/QtWidgets.h"
#include "tests/support/TemporaryFolder.h"

#include <QTest>

#include <filesystem>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using Kind = BlockTreemapCell::Kind;

class BlockTreemapViewTest : public ::testing::Test {
protected:
    // The widget application must exist before any widget is built, so the fixture sets it up
    // first.
    BlockTreemapViewTest() { testing::widgetApplication(); }

    [[nodiscard]] std::unique_ptr<AppModel> demonstration(const std::string& name)
    {
        // The model is scanned inside home_, so every test reads a fresh temporary home rather
        // than the real one.
        return testing::scannedDemonstration(home_, name);
    }

    // The first cell matching `wanted`, by index.
    template <typename Predicate>
    static std::optional<std::size_t> find(const std::vector<BlockTreemapCell>& cells, Predicate wanted)
    {
        for (std::size_t k = 0; k < cells.size(); ++k) {
            if (wanted(cells[k])) {
                return k;
            }
        }
        return std::nullopt;
    }

    // A point inside the cell and inside none of the cells nested in it.
    static QPointF pointIn(const std::vector<BlockTreemapCell>& cells, std::size_t index)
    {
        const QRectF& r = cells[index].rect;
        // There are 25 candidate points, centre first and then quarter and tenth offsets. A point
        // is kept only when hitTest returns exactly this index. For a box at (0,0,100,100) whose
        // child covers (50,50), the next try is (50,25).
        for (double fx : {0.5, 0.25, 0.75, 0.1, 0.9}) {
            for (double fy : {0.5, 0.25, 0.75, 0.1, 0.9}) {
                const QPointF point(r.left() + fx * r.width(), r.top() + fy * r.height());
                if (BlockTreemapLayout::hitTest(cells, point) == index) {
                    return point;
                }
            }
        }
        // This is a non-fatal failure: the test goes on with the centre, but is still reported as
        // failed.
        ADD_FAILURE() << "no free point in cell " << index;
        return r.center();
    }

    testing::TemporaryHome home_;
};

TEST_F(BlockTreemapViewTest, HoverMovesOnlyTheCardAndResizingLaysOutAgain)
{
    const std::unique_ptr<AppModel> app = demonstration("busy-developer");
    BlockTreemapView view(*app);
    view.resize(800, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    BlockTreemapCanvas& canvas = view.canvas();
    EXPECT_EQ(view.legend().hint(), QStringLiteral("Boxes nest by folder \u00B7 double-click to zoom in"));

    const std::vector<BlockTreemapCell> cells = canvas.cells();
    ASSERT_FALSE(cells.empty());
    // Snapshot of the layout counter, so the test can show that hovering never lays out again.
    const std::uint64_t layouts = canvas.store().layoutCount();
    const std::optional<std::size_t> folder
        = find(cells, [](const BlockTreemapCell& cell) { return cell.kind == Kind::directory && !cell.subdivided; });
    ASSERT_TRUE(folder);
    // Together with (3,3), these points test that the card is pushed back inside the canvas near
    // its opposite edges.
    const QPointF corner(canvas.width() - 4, canvas.height() - 4);
    for (const QPointF& point : {pointIn(cells, *folder), corner, QPointF(3, 3)}) {
        QTest::mouseMove(&canvas, point.toPoint());
        QCoreApplication::processEvents();
        // Painting synchronously makes the card rectangle match the latest mouse position before
        // it is read.
        canvas.repaint();
        const std::optional<QRectF> card = canvas.hoverCardRect();
        ASSERT_TRUE(card);
        EXPECT_TRUE(QRectF(QPointF(0, 0), QSizeF(canvas.size())).contains(*card));
    }
    // Setting the hover point directly skips mouse handling and checks only what the card would
    // say.
    canvas.setHoverPoint(pointIn(cells, *folder));
    const std::optional<HoverCardContent> content = canvas.hoverCardContent();
    ASSERT_TRUE(content);
    EXPECT_EQ(content->name, cells[*folder].name);
    EXPECT_EQ(content->safety, cells[*folder].safety);
    EXPECT_EQ(content->path, app->session().nodeForID(*cells[*folder].nodeID)->path());
    EXPECT_EQ(canvas.store().layoutCount(), layouts);

    canvas.setHoverPoint(std::nullopt);
    EXPECT_FALSE(canvas.hoverCardContent());
    // Once the size changes, the next paint lays out exactly once, hence layouts + 1.
    view.resize(700, 600);
    canvas.repaint();
    EXPECT_EQ(canvas.store().layoutCount(), layouts + 1);
}

TEST_F(BlockTreemapViewTest, ClicksSelectAndDoubleClicksZoomIntoFolders)
{
    const std::unique_ptr<AppModel> app = demonstration("busy-developer");
    BlockTreemapView view(*app);
    view.resize(900, 700);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    BlockTreemapCanvas& canvas = view.canvas();
    const std::vector<BlockTreemapCell> cells = canvas.cells();

    // A folder box with child folders of its own, not a package: a click selects, a double click zooms.
    const std::optional<std::size_t> parent = find(cells, [&](const BlockTreemapCell& cell) {
        const DirNode* node = cell.nodeID ? app->session().nodeForID(*cell.nodeID) : nullptr;
        return cell.kind == Kind::directory && node != nullptr && !node->children().empty()
            && !node->flags().contains(NodeFlags::package) && !cell.subdivided;
    });
    ASSERT_TRUE(parent);
    // As in the main window: the view takes the keys, and a click on the map gives it the focus.
    stagesOnDelete(&view, *app);
    view.activateWindow();
    const QPoint at = pointIn(cells, *parent).toPoint();
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, at);
    EXPECT_TRUE(view.hasFocus());
    ASSERT_TRUE(app->target());
    EXPECT_EQ(app->target()->nodeID, cells[*parent].nodeID);
    EXPECT_FALSE(app->scopeNodeID());
    // The second click of a double click acts when it is released, as every map's clicks do.
    QTest::mouseDClick(&canvas, Qt::LeftButton, {}, at);
    EXPECT_FALSE(app->scopeNodeID());
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, at);
    EXPECT_EQ(app->scopeNodeID(), cells[*parent].nodeID);
    // The new scope is laid out at the next look.
    EXPECT_EQ(canvas.cells().empty(), false);
    EXPECT_EQ(canvas.store().scopeID(), cells[*parent].nodeID);
}

TEST_F(BlockTreemapViewTest, AggregateBoxesDoNothingAndLooseFilesSelectTheirFolder)
{
    bool sawAggregate = false;
    bool sawFiles = false;
    // No single fixture is relied on to produce both an aggregate box and a loose-files box, so
    // the flags gather evidence across all three fixtures and are checked after the loop.
    for (const char* fixture : {"busy-developer", "mostly-system", "long-tail-heavy"}) {
        const std::unique_ptr<AppModel> app = demonstration(fixture);
        BlockTreemapView view(*app);
        view.resize(900, 700);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        BlockTreemapCanvas& canvas = view.canvas();
        const std::vector<BlockTreemapCell> cells = canvas.cells();

        const std::optional<std::size_t> aggregate
            = find(cells, [](const BlockTreemapCell& cell) { return cell.kind == Kind::aggregate; });
        if (aggregate) {
            sawAggregate = true;
            canvas.setHoverPoint(pointIn(cells, *aggregate));
            const std::optional<HoverCardContent> content = canvas.hoverCardContent();
            ASSERT_TRUE(content);
            EXPECT_FALSE(content->safety);
            EXPECT_FALSE(content->path);
            // Neither a single nor a double click on an aggregate box sets a target or a scope.
            canvas.clickAt(pointIn(cells, *aggregate), false);
            canvas.clickAt(pointIn(cells, *aggregate), true);
            EXPECT_FALSE(app->target());
            EXPECT_FALSE(app->scopeNodeID());
        }
        // Loose files show once the scope is the folder holding the most of them.
        const DirNode* holder = nullptr;
        // Picks the node with the largest own bytes; on a tie the first one visited wins.
        app->session().forEachNode([&holder](const DirNode& node) {
            if (holder == nullptr || node.ownBytes() > holder->ownBytes()) {
                holder = &node;
            }
        });
        ASSERT_NE(holder, nullptr);
        app->setScopeNodeID(holder->id());
        // The scope is set only long enough to read the scoped layout, then cleared. It is set
        // again below only if a usable files box turned up.
        const std::vector<BlockTreemapCell> scoped = canvas.cells();
        app->setScopeNodeID(std::nullopt);
        const std::optional<std::size_t> files
            = find(scoped, [](const BlockTreemapCell& cell) { return cell.kind == Kind::files; });
        // Only an undivided files box is probed, so the click lands on the box itself and not on a
        // child.
        if (files && !scoped[*files].subdivided) {
            app->setScopeNodeID(holder->id());
            app->setTarget(std::nullopt);
            const BlockTreemapCell& cell = scoped[*files];
            sawFiles = true;
            canvas.setHoverPoint(pointIn(scoped, *files));
            EXPECT_EQ(canvas.hoverCardContent()->path, holder->path());
            // A double click on loose files does not zoom; the scope stays at the holder folder.
            canvas.clickAt(pointIn(scoped, *files), true);
            EXPECT_EQ(app->scopeNodeID(), holder->id());
            canvas.clickAt(pointIn(scoped, *files), false);
            ASSERT_TRUE(app->target());
            EXPECT_EQ(app->target()->nodeID, cell.nodeID);
            // A files box carries the id of its holding folder, so selecting it targets that
            // folder.
            EXPECT_EQ(cell.nodeID, holder->id());
        }
    }
    EXPECT_TRUE(sawAggregate);
    EXPECT_TRUE(sawFiles);
}

TEST_F(BlockTreemapViewTest, EmptyMapsAndANewScan)
{
    const std::unique_ptr<AppModel> app = demonstration("mostly-system");
    BlockTreemapView view(*app);
    view.resize(600, 500);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    BlockTreemapCanvas& canvas = view.canvas();
    ASSERT_FALSE(canvas.cells().empty());

    // A scope the scan does not hold: no boxes, the legend stays.
    app->setScopeNodeID(4'000'000'000U);
    EXPECT_TRUE(canvas.cells().empty());
    EXPECT_TRUE(view.legend().isVisible());
    app->setScopeNodeID(std::nullopt);

    // 40 points is too small; 41 is enough.
    canvas.setFixedSize(40, 300);
    EXPECT_TRUE(canvas.cells().empty());
    canvas.setFixedSize(41, 300);
    EXPECT_FALSE(canvas.cells().empty());
    canvas.setFixedSize(500, 400);

    // The same tree scanned again gives the same ids and may give the same version: the new scan
    // alone misses the cache.
    (void)canvas.cells();
    const std::uint64_t layouts = canvas.store().layoutCount();
    const quint64 scanBefore = canvas.store().scanIdentity();
    // Resetting the session empties the map. The rescan yields the same ids but a new scan
    // identity, which alone accounts for the single extra layout.
    app->session().reset();
    EXPECT_TRUE(canvas.cells().empty());
    testing::scanDemonstration(*app);
    ASSERT_FALSE(canvas.cells().empty());
    EXPECT_NE(canvas.store().scanIdentity(), scanBefore);
    EXPECT_EQ(canvas.store().layoutCount(), layouts + 1);
}

} // namespace
} // namespace bytemere
