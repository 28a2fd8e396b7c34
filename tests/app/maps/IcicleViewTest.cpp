/*
 * Drives `IcicleView` over a demonstration scan that has finished, in a temporary home, and reads
 * the chart's cells from `view.canvas()`. The tests hover and click cell centres, then read the
 * `AppModel`'s `target()` and `scopeNodeID()`. A single click on a folder bar sets the target and
 * leaves the scope alone. A double click scopes into the folder, and the top row then shows its
 * children. Gathered bars show no safety or path and ignore clicks. Loose-file bars lead the
 * target to their folder without zooming. Resetting the session empties the chart, and scanning
 * the same tree again gives the same cells.
 */
#include "app/maps/IcicleView.h"
#include "app/model/app/AppModel.h"
#include "app/model/session/ScanSessionModel.h"

#include "tests/app/maps/MapTestSupport.h"
#include "tests/app/model/browse/TreeTestSupport.h"
#include "tests/support/QtWidgets.h"

#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using Kind = IcicleCell::Kind;

class IcicleViewTest : public ::testing::Test {
protected:
    // The application exists before the view is built in each test body.
    IcicleViewTest() { testing::widgetApplication(); }

    // Returns a copy of the first cell in chart order with the given kind. A negative `depth`, the
    // default, matches any row.
    static std::optional<IcicleCell> firstOf(IcicleChart& chart, Kind kind, int depth = -1)
    {
        for (const IcicleCell& cell : chart.cells()) {
            if (cell.kind == kind && (depth < 0 || cell.depth == depth)) {
                return cell;
            }
        }
        return std::nullopt;
    }

    static void hover(IcicleChart& chart, QPointF point)
    {
        QTest::mouseMove(&chart, point.toPoint());
        // Processing events lets the chart handle the move before `hoverCardContent()` is read.
        QCoreApplication::processEvents();
    }

    // The temporary home that `scannedDemonstration` sets the app up in.
    testing::TemporaryHome home_;
};

TEST_F(IcicleViewTest, HoverShowsTheBarsCardAndClicksSelectOrZoom)
{
    std::unique_ptr<AppModel> app = testing::scannedDemonstration(home_, "busy-developer");
    IcicleView view(*app);
    view.resize(900, 600);
    view.show();
    // Waiting for exposure gives the chart its real size before its cells are read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    IcicleChart& chart = view.canvas();
    ASSERT_FALSE(chart.cells().empty());
    // The first cell lies in the top row, and at least one cell lies deeper.
    EXPECT_EQ(chart.cells().front().depth, 0);
    EXPECT_TRUE(std::any_of(chart.cells().begin(), chart.cells().end(), [](const IcicleCell& cell) {
        return cell.depth > 0;
    })) << "rows below the top one";

    // The widest top bar: a folder with folders inside.
    const std::optional<IcicleCell> top = firstOf(chart, Kind::directory, 0);
    ASSERT_TRUE(top);
    // A directory cell carries a node id, which resolves to the scanned folder.
    const DirNode* folder = app->session().nodeForID(*top->nodeID);
    ASSERT_NE(folder, nullptr);

    hover(chart, top->rect.center());
    std::optional<HoverCardContent> card = chart.hoverCardContent();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->name, folder->name());
    EXPECT_EQ(card->path, folder->path());
    EXPECT_EQ(card->safety, top->safety);

    // A single click selects: the target is the folder, and the scope stays absent.
    QTest::mouseClick(&chart, Qt::LeftButton, {}, top->rect.center().toPoint());
    ASSERT_TRUE(app->target());
    EXPECT_EQ(app->target()->path, folder->path());
    EXPECT_EQ(app->target()->nodeID, folder->id());
    EXPECT_FALSE(app->scopeNodeID());

    // A double click zooms into the folder. Afterwards the first cell on the top row must be one
    // of the folder's children.
    testing::doubleClick(&chart, top->rect.center().toPoint());
    EXPECT_EQ(app->scopeNodeID(), folder->id());
    // The chart now shows the folder's children on its top row.
    ASSERT_FALSE(chart.cells().empty());
    const DirNode* child = app->session().nodeForID(*chart.cells().front().nodeID);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parent(), folder);

    // Leaving the chart takes the card away.
    QEvent leave(QEvent::Leave);
    // A Leave event clears both the hover point and the card.
    QCoreApplication::sendEvent(&chart, &leave);
    EXPECT_FALSE(chart.hoverPoint());
    EXPECT_FALSE(chart.hoverCardContent());
}

TEST_F(IcicleViewTest, GatheredBarsShowNoSafetyOrPathAndIgnoreClicks)
{
    std::unique_ptr<AppModel> app = testing::scannedDemonstration(home_, "long-tail-heavy");
    IcicleView view(*app);
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    IcicleChart& chart = view.canvas();

    // The long-tail-heavy fixture has many small projects, which the chart gathers into an
    // aggregate bar.
    const std::optional<IcicleCell> gathered = firstOf(chart, Kind::aggregate);
    ASSERT_TRUE(gathered) << "the 120 small projects are gathered";
    hover(chart, gathered->rect.center());
    const std::optional<HoverCardContent> card = chart.hoverCardContent();
    ASSERT_TRUE(card);
    EXPECT_EQ(card->name, gathered->name);
    EXPECT_FALSE(card->safety);
    EXPECT_FALSE(card->path);

    // Neither the click nor the double click on a gathered bar sets a target or a scope.
    testing::doubleClick(&chart, gathered->rect.center().toPoint());
    EXPECT_FALSE(app->target());
    EXPECT_FALSE(app->scopeNodeID());
}

TEST_F(IcicleViewTest, LooseFilesLeadToTheirFolderButDoNotZoom)
{
    std::unique_ptr<AppModel> app = testing::scannedDemonstration(home_, "busy-developer");
    // A tree of our own: a folder whose own files take half of it.
    ScanSessionModel& session = app->session();
    // Resetting drops the demonstration tree so that only the folders fed below are shown.
    session.reset();
    // Totals of 1000 for root and for mixed, and 500 for inner. By the comment above, half of
    // mixed is its own files.
    testing::TreeFolder root {0, std::nullopt, "/t", 1000, 0};
    testing::TreeFolder mixed {1, 0, "/t/mixed", 1000, 500};
    testing::TreeFolder inner {2, 1, "/t/mixed/inner", 500, 500};
    testing::feedFolders(session, {root, mixed, inner});

    IcicleView view(*app);
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    IcicleChart& chart = view.canvas();
    // The top row holds the root's children, so mixed is at depth 0. Its loose files sit at depth
    // 1, carrying mixed's id (1).
    const std::optional<IcicleCell> files = firstOf(chart, Kind::files);
    ASSERT_TRUE(files);
    EXPECT_EQ(files->nodeID, 1U);
    EXPECT_EQ(files->depth, 1);

    hover(chart, files->rect.center());
    ASSERT_TRUE(chart.hoverCardContent());
    EXPECT_EQ(chart.hoverCardContent()->name, "loose files");
    // The card names the loose files and carries their folder's path.
    EXPECT_EQ(chart.hoverCardContent()->path, "/t/mixed");

    // A double click on loose files does not zoom; it makes their folder the target.
    testing::doubleClick(&chart, files->rect.center().toPoint());
    EXPECT_FALSE(app->scopeNodeID());
    ASSERT_TRUE(app->target());
    EXPECT_EQ(app->target()->path, "/t/mixed");
}

TEST_F(IcicleViewTest, ANewScanLaysTheChartOutAfresh)
{
    std::unique_ptr<AppModel> app = testing::scannedDemonstration(home_, "busy-developer");
    IcicleView view(*app);
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const std::vector<IcicleCell> before = view.canvas().cells();
    ASSERT_FALSE(before.empty());

    app->session().reset();
    // The reset empties the cells at once, without the event loop running.
    EXPECT_TRUE(view.canvas().cells().empty());
    // Scanning the same root again must give cells equal to the earlier layout at the same view
    // size.
    app->session().scanWithCompletion(app->launchFixture()->rootPath);
    ASSERT_TRUE(testing::waitForSignal(&app->session(), &ScanSessionModel::scanFinished));
    EXPECT_EQ(view.canvas().cells(), before);
}

} // namespace
} // namespace bytemere
