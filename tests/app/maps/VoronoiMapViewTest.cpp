#include "app/maps/VoronoiMapView.h"
#include "app/model/app/AppModel.h"
#include "app/model/maps/VoronoiMapQueries.h"
#include "app/model/session/ScanSessionModel.h"

#include "tests/app/maps/MapTestSupport.h"
#include "tests/support/QtWidgets.h"

#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

class VoronoiMapViewTest : public ::testing::Test {
protected:
    VoronoiMapViewTest() { testing::widgetApplication(); }

    // Waits for the rounds to bring cells: the relaxation comes back from a pool thread.
    static bool waitForCells(VoronoiMapView& view)
    {
        for (int attempt = 0; attempt < 20 && view.model().renderCells().empty(); ++attempt) {
            testing::waitForSignal(&view.model(), &VoronoiModel::renderCellsChanged, 2000);
        }
        return !view.model().renderCells().empty();
    }

    // The first top-level cell that is a folder (the gathering cell has no folder).
    static std::optional<VoronoiMapCell> firstFolderCell(const VoronoiModel& model)
    {
        for (const VoronoiMapCell& cell : model.renderCells()) {
            if (cell.depth == 0 && !cell.info.isOther) {
                return cell;
            }
        }
        return std::nullopt;
    }

    static QPoint centreOf(const VoronoiMapCell& cell) { return QPointF(cell.centroid.x, cell.centroid.y).toPoint(); }

    testing::TemporaryHome home_;
};

// A divided cell's name stands at its centroid; a nested cell whose label would sit right under it (or
// on it) goes without, one whose label keeps its distance keeps it, and nested labels that would touch
// give way to the larger cell's.
TEST_F(VoronoiMapViewTest, ParentAndChildLabelsNeverStack)
{
    const auto cellAt = [](Point centroid, double area, int depth, const char* name) {
        VoronoiMapCell cell;
        cell.drawPolygon = Polygon(4, Point {});
        cell.centroid = centroid;
        cell.area = area;
        cell.depth = depth;
        cell.info.name = name;
        return cell;
    };
    std::vector<VoronoiMapCell> cells {
        cellAt({300, 200}, 80000, 0, "Library"),
        cellAt({300, 218}, 12000, 1, "Caches"), // its name right under the parent's size line
        cellAt({300, 300}, 10000, 1, "Containers"),
        cellAt({300, 316}, 5000, 1, "Mail"), // touches Containers' label
        cellAt({120, 100}, 5000, 1, "Logs"),
        cellAt({700, 200}, 9500, 0, "Music"),
    };
    cells[0].hasNested = true;
    EXPECT_EQ(voronoiLabels(cells), (std::vector<std::size_t> {0, 2, 5, 4}));
    // Without the parent's name the first child keeps its own.
    cells.erase(cells.begin());
    EXPECT_EQ(voronoiLabels(cells), (std::vector<std::size_t> {0, 1, 4, 3}));
}

TEST_F(VoronoiMapViewTest, RoundsLayTheScopeOutAndClicksSelectOrZoom)
{
    std::unique_ptr<AppModel> app = testing::scannedDemonstration(home_, "busy-developer");
    VoronoiMapView view(*app);
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(waitForCells(view));
    EXPECT_TRUE(view.isRunningRounds());
    EXPECT_EQ(view.roundInterval(), VoronoiMapView::idleRoundInterval);
    EXPECT_EQ(view.model().scopeID(), app->session().root()->id());

    VoronoiCanvas& canvas = view.canvas();
    const std::optional<VoronoiMapCell> cell = firstFolderCell(view.model());
    ASSERT_TRUE(cell);
    // The point under the centroid may lie in one of the cell's nested cells: the card names that one.
    const std::optional<VoronoiMapCell> under = view.model().hitTest(cell->centroid.x, cell->centroid.y);
    ASSERT_TRUE(under);
    QTest::mouseMove(&canvas, centreOf(*cell));
    const std::optional<HoverCardContent> card = canvas.hoverCardContent();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->name, under->info.name);
    EXPECT_EQ(card->path, under->info.path);

    const DirNode* folder = VoronoiMapQueries::nodeForCell(*under, app->session());
    ASSERT_NE(folder, nullptr);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, centreOf(*cell));
    ASSERT_TRUE(app->target());
    EXPECT_EQ(app->target()->path, folder->path());

    testing::doubleClick(&canvas, centreOf(*cell));
    const bool zooms = !folder->children().empty() && !folder->flags().contains(NodeFlags::package);
    EXPECT_EQ(app->scopeNodeID(), zooms ? std::optional<std::uint32_t>(folder->id()) : std::nullopt);
    if (zooms) {
        // The next round lays the new scope out.
        for (int attempt = 0; attempt < 20 && view.model().scopeID() != folder->id(); ++attempt) {
            testing::waitForSignal(&view.model(), &VoronoiModel::renderCellsChanged, 2000);
        }
        EXPECT_EQ(view.model().scopeID(), folder->id());
    }

    view.hide();
    EXPECT_FALSE(view.isRunningRounds());
}

// Moving the pointer repaints the hovered cell's box and the card, never the whole map; leaving the
// map takes both away.
TEST_F(VoronoiMapViewTest, HoveringRepaintsOnlyTheCellAndItsCard)
{
    std::unique_ptr<AppModel> app = testing::scannedDemonstration(home_, "busy-developer");
    VoronoiMapView view(*app);
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(waitForCells(view));
    VoronoiCanvas& canvas = view.canvas();
    const std::vector<VoronoiMapCell>& cells = view.model().renderCells();
    // The smallest cell, so that its box leaves most of the map out.
    const auto smallest = std::min_element(cells.begin(), cells.end(),
        [](const VoronoiMapCell& left, const VoronoiMapCell& right) { return left.area < right.area; });
    ASSERT_NE(smallest, cells.end());
    canvas.setHoverPoint(QPointF(smallest->centroid.x, smallest->centroid.y));
    const std::optional<QRectF> card = canvas.hoverCardRect();
    ASSERT_TRUE(card);
    const QRegion region = canvas.hoverRegion();
    EXPECT_TRUE(QRegion(card->toAlignedRect()).subtracted(region).isEmpty());
    EXPECT_TRUE(region.contains(QPointF(smallest->centroid.x, smallest->centroid.y).toPoint()));
    EXPECT_FALSE(QRegion(canvas.rect()).subtracted(region).isEmpty());

    canvas.setHoverPoint(std::nullopt);
    EXPECT_TRUE(canvas.hoverRegion().isEmpty());
    EXPECT_FALSE(canvas.hoverCardContent());
}

TEST_F(VoronoiMapViewTest, TheGatheringCellShowsACardWithoutSafetyOrPathAndIgnoresClicks)
{
    std::unique_ptr<AppModel> app = testing::scannedDemonstration(home_, "long-tail-heavy");
    const DirNode* experiments = app->session().nodeForPath("/Users/dev/experiments");
    ASSERT_NE(experiments, nullptr);
    app->setMainMode(MainMode::map);
    app->scopeInto(*experiments);
    ASSERT_EQ(app->scopeNodeID(), experiments->id());

    VoronoiMapView view(*app);
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(waitForCells(view));
    std::optional<VoronoiMapCell> gathering;
    for (const VoronoiMapCell& cell : view.model().renderCells()) {
        if (cell.info.isOther) {
            gathering = cell;
        }
    }
    ASSERT_TRUE(gathering) << "120 projects are more than the map shows";
    const QPoint centre = centreOf(*gathering);
    ASSERT_TRUE(view.model().hitTest(centre.x(), centre.y())->info.isOther);

    QTest::mouseMove(&view.canvas(), centre);
    const std::optional<HoverCardContent> card = view.canvas().hoverCardContent();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->name, gathering->info.name);
    EXPECT_FALSE(card->safety);
    EXPECT_FALSE(card->path);

    testing::doubleClick(&view.canvas(), centre);
    EXPECT_FALSE(app->target());
    EXPECT_EQ(app->scopeNodeID(), experiments->id());
}

TEST_F(VoronoiMapViewTest, ANewScanClearsTheMapAndLaysTheNewTreeOut)
{
    std::unique_ptr<AppModel> app = testing::scannedDemonstration(home_, "busy-developer");
    VoronoiMapView view(*app);
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(waitForCells(view));

    app->session().reset();
    view.layoutRound();
    EXPECT_TRUE(view.model().renderCells().empty());
    app->session().scanWithCompletion(app->launchFixture()->rootPath);
    // Rounds come faster while the scan runs.
    ASSERT_TRUE(app->session().isScanning());
    EXPECT_EQ(view.roundInterval(), VoronoiMapView::scanningRoundInterval);
    ASSERT_TRUE(testing::waitForSignal(&app->session(), &ScanSessionModel::scanFinished));
    EXPECT_EQ(view.roundInterval(), VoronoiMapView::idleRoundInterval);
    EXPECT_TRUE(waitForCells(view));
}

TEST_F(VoronoiMapViewTest, TheSpinnerStaysInsideTheCanvas)
{
    const QSizeF canvas(400, 300);
    struct Case {
        QPointF centroid;
        QPointF centre;
    };
    for (const Case& test : {Case {{200, 150}, {200, 124}}, Case {{200, 10}, {200, 16}}, Case {{5, 400}, {16, 284}},
             Case {{399, 36}, {384, 16}}}) {
        EXPECT_EQ(ScanningIndicator::centreFor(test.centroid, canvas), test.centre);
    }
    // A canvas smaller than the margins keeps the spinner at the top left margin.
    EXPECT_EQ(ScanningIndicator::centreFor({100, 100}, QSizeF(20, 20)), QPointF(16, 16));
}

} // namespace
} // namespace bytemere
