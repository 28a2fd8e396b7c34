#include "app/browse/TreeListView.h"
#include "app/browse/TreeRowDelegate.h"
#include "app/model/app/AppModel.h"
#include "app/model/browse/TreeOutlineModel.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/widgets/BadgeViews.h"
#include "app/widgets/FocusRing.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/ScanFixture.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/app/model/browse/ManyFilesTree.h"
#include "tests/app/model/session/SessionTestSupport.h"
#include "tests/support/Demonstration.h"
#include "tests/support/QtEvents.h"
#include "tests/support/QtWidgets.h"
#include "tests/support/StillStyle.h"
#include "tests/support/TemporaryFolder.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QVariantAnimation>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

class TreeListViewTest : public ::testing::Test {
protected:
    TreeListViewTest() { testing::widgetApplication(); }

    [[nodiscard]] std::unique_ptr<AppModel> demonstration(const std::string& name)
    {
        return testing::scannedDemonstration(home_, name);
    }

    static QPoint rowCentre(const TreeList& list, int row)
    {
        return list.visualRect(list.model()->index(row, 0)).center();
    }

    static QPoint chevronCentre(const TreeList& list, int row)
    {
        const QRect rect = list.visualRect(list.model()->index(row, 0));
        const auto& model = static_cast<const TreeOutlineModel&>(*list.model());
        return TreeRowDelegate::layout(rect, model.presentation(row), 0, 0).chevron.center();
    }

    testing::TemporaryHome home_;
};

TEST_F(TreeListViewTest, KeysMouseAndMenuDriveTheOutline)
{
    std::unique_ptr<AppModel> app = demonstration("busy-developer");
    int quickLooks = 0;
    int stagings = 0;
    TreeListView view(*app,
        ItemListActions {[&] {
                             ++quickLooks;
                             return true;
                         },
            [&] { ++stagings; }, {}, {}});
    view.resize(760, 520);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    TreeList& list = view.list();
    TreeOutlineModel& model = view.model();
    ASSERT_FALSE(view.showsEmptyState());
    ASSERT_GT(model.rowCount(), 2);

    // Clicking a row selects it and makes it the inspector target.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowCentre(list, 0));
    ASSERT_TRUE(model.selection());
    ASSERT_TRUE(app->target());
    EXPECT_EQ(model.selection(), treeRows::targetRowID(app->target()));
    EXPECT_TRUE(list.hasFocus());

    // Right opens, and the list keeps the selected row; left closes.
    const int closedCount = model.rowCount();
    QTest::keyClick(&list, Qt::Key_Right);
    EXPECT_GT(model.rowCount(), closedCount);
    EXPECT_EQ(list.selectionModel()->selectedRows().value(0).row(), 0);
    QTest::keyClick(&list, Qt::Key_Left);
    EXPECT_EQ(model.rowCount(), closedCount);

    // The chevron opens and closes without moving the selection.
    QTest::keyClick(&list, Qt::Key_Down);
    const std::optional<TreeRowID> second = model.selection();
    ASSERT_TRUE(second);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, chevronCentre(list, 0));
    EXPECT_GT(model.rowCount(), closedCount);
    EXPECT_EQ(model.selection(), second);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, chevronCentre(list, 0));
    EXPECT_EQ(model.rowCount(), closedCount);

    QTest::keyClick(&list, Qt::Key_Space);
    QTest::keyClick(&list, Qt::Key_Delete);
    EXPECT_EQ(quickLooks, 1);
    EXPECT_EQ(stagings, 1);

    // Return zooms into the selected folder; the outline starts again from the new scope.
    QTest::keyClick(&list, Qt::Key_Up);
    const TreeRowID first = *model.selection();
    ASSERT_EQ(first.kind, TreeRowID::Kind::node);
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_EQ(app->scopeNodeID(), first.folderID);

    // A scope that is gone shows the empty state.
    app->setScopeNodeID(4'000'000'000U);
    EXPECT_TRUE(view.showsEmptyState());
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("treeEmptyState"))->isVisible());
}

// A folder's rows come and go with the opening spring, its chevron turning with them, whether the
// chevron, an arrow key or (for the small files) Return opens it; with the desktop's animations off they
// change at once.
TEST_F(TreeListViewTest, RowsOpenAndCloseInMotionUnlessAnimationsAreOff)
{
    std::unique_ptr<AppModel> app = demonstration("busy-developer");
    TreeListView view(*app);
    view.resize(760, 520);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    TreeList& list = view.list();
    TreeOutlineModel& model = view.model();
    const int closedRows = model.rowCount();
    const QImage closed = list.viewport()->grab().toImage();

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, chevronCentre(list, 0));
    EXPECT_GT(model.rowCount(), closedRows);
    ASSERT_TRUE(list.isMovingRows());
    QVariantAnimation* motion = list.rowMotion();
    motion->pause();
    motion->setCurrentTime(motion->duration() / 4);
    EXPECT_GT(list.chevronTurn(0, true), 0.2);
    EXPECT_LT(list.chevronTurn(0, true), 0.95);
    const QImage partWay = list.viewport()->grab().toImage();
    motion->resume();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isMovingRows(); }, 5000));
    EXPECT_EQ(list.chevronTurn(0, true), 1);
    const QImage open = list.viewport()->grab().toImage();
    EXPECT_NE(partWay, closed);
    EXPECT_NE(partWay, open);

    // The arrow keys move the rows as the chevron does.
    model.setSelection(model.item(0).id());
    QTest::keyClick(&list, Qt::Key_Left);
    EXPECT_EQ(model.rowCount(), closedRows);
    EXPECT_TRUE(list.isMovingRows());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list.isMovingRows(); }, 5000));
    EXPECT_EQ(list.chevronTurn(0, false), 0);

    testing::StillStyle still;
    list.setStyle(&still);
    QTest::keyClick(&list, Qt::Key_Right);
    EXPECT_GT(model.rowCount(), closedRows);
    EXPECT_FALSE(list.isMovingRows());
    EXPECT_EQ(list.chevronTurn(0, true), 1);
    list.setStyle(nullptr);
}

TEST_F(TreeListViewTest, TheSelectionFollowsTheTargetAcrossRebuilds)
{
    std::unique_ptr<AppModel> app = demonstration("busy-developer");
    TreeListView view(*app);
    view.resize(760, 520);
    view.show();
    TreeList& list = view.list();
    TreeOutlineModel& model = view.model();

    // A reveal from elsewhere opens the way down, selects the row in the list and centres it.
    const std::string deepPath = model.item(0).node->path();
    app->revealInTree(deepPath);
    const int row = model.rowOf(*model.selection());
    ASSERT_GE(row, 0);
    EXPECT_EQ(list.selectionModel()->selectedRows().value(0).row(), row);

    // Opening rows above the selection moves its row; the list's selection moves with it.
    model.toggleFolder(model.item(0).folderID);
    const int moved = model.rowOf(*model.selection());
    EXPECT_EQ(list.selectionModel()->selectedRows().value(0).row(), moved);
}

TEST_F(TreeListViewTest, ShownWithTheKeyboardTheDownArrowSelectsTheFirstRow)
{
    std::unique_ptr<AppModel> app = demonstration("long-tail-heavy");
    TreeListView view(*app);
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(view.list().hasFocus());
    QTest::keyClick(&view.list(), Qt::Key_Down);
    EXPECT_EQ(view.model().selection(), view.model().item(0).id());
    QTest::keyClick(&view.list(), Qt::Key_Right);
    QTest::keyClick(&view.list(), Qt::Key_Down);
    EXPECT_EQ(view.model().selection(), view.model().item(1).id());
    EXPECT_EQ(view.model().item(1).depth, 1);

    // Given the keyboard without a Tab, the list shows its focus, and the selected row its ring: a
    // white line inside a dark one on the highlight.
    EXPECT_TRUE(showsFocus(view.list()));
    const QRect rect = view.list().visualRect(view.list().selectionModel()->selectedRows().value(0));
    const QImage picture = view.list().viewport()->grab().toImage();
    const QColor fill = view.list().palette().color(QPalette::Active, QPalette::Highlight);
    const int x = rect.left() + 40;
    EXPECT_EQ(picture.pixelColor(x, rect.center().y() + 8), fill);
    EXPECT_EQ(picture.pixelColor(x, rect.top() + 2), QColor(Qt::white));
    EXPECT_NE(picture.pixelColor(x, rect.top()), fill);
}

// While a sheet over the outline's window holds the keyboard, the outline's row is not focused: no ring
// drawn, and a screen reader is not told it is; it is both again once the keyboard comes back.
TEST_F(TreeListViewTest, ARowIsFocusedOnlyWhileItsListHoldsTheKeyboard)
{
    std::unique_ptr<AppModel> app = demonstration("busy-developer");
    TreeListView view(*app);
    view.resize(760, 520);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    TreeList& list = view.list();
    list.setFocus(Qt::OtherFocusReason);
    QTest::keyClick(&list, Qt::Key_Down);
    const QModelIndex current = list.currentIndex();
    ASSERT_TRUE(current.isValid());
    const QRect rect = list.visualRect(current);
    const auto ringDrawn = [&] {
        const QImage picture = list.viewport()->grab().toImage();
        return picture.pixelColor(rect.left() + 40, rect.top() + 2) == QColor(Qt::white);
    };
    const auto rowFocused = [&] {
        QAccessibleInterface* row = QAccessible::queryAccessibleInterface(&list)->child(current.row());
        return row != nullptr && row->state().focused;
    };
    ASSERT_TRUE(ringDrawn());
    ASSERT_TRUE(rowFocused());

    QDialog sheet(&view);
    sheet.setWindowModality(Qt::WindowModal);
    auto* done = new QPushButton(QStringLiteral("Done"), &sheet);
    sheet.show();
    sheet.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    ASSERT_TRUE(QTest::qWaitFor([&] { return done->hasFocus(); }));
    EXPECT_FALSE(list.hasFocus());
    EXPECT_FALSE(rowFocused());
    EXPECT_FALSE(ringDrawn());

    sheet.close();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    ASSERT_TRUE(QTest::qWaitFor([&] { return list.hasFocus(); }));
    EXPECT_TRUE(rowFocused());
    EXPECT_TRUE(ringDrawn());
}

TEST(TreeRowLayout, ColumnsLineUpAndANarrowRowCutsTheName)
{
    TreeRowPresentation row;
    row.depth = 2;
    row.reviewBadge = reviewBadge(ReviewState::reviewed);
    const TreeRowLayout wide = TreeRowDelegate::layout(QRect(0, 0, 700, 24), row, 120, 90);
    EXPECT_EQ(wide.chevron.left(), TreeRowDelegate::horizontalMargin + 2 * TreeRowDelegate::indentPerLevel);
    EXPECT_EQ(wide.size.right(), 700 - TreeRowDelegate::horizontalMargin - 1);
    EXPECT_EQ(wide.bar.width(), TreeRowDelegate::barWidth);
    EXPECT_FALSE(wide.nameIsCut);
    ASSERT_EQ(wide.badges.size(), 1U);
    EXPECT_GT(wide.badges.front().left(), wide.name.right());

    row.depth = 0;
    const TreeRowLayout other = TreeRowDelegate::layout(QRect(0, 24, 700, 24), row, 10, 10);
    EXPECT_EQ(other.bar, wide.bar.translated(0, 24));

    const TreeRowLayout narrow = TreeRowDelegate::layout(QRect(0, 0, 300, 24), row, 400, 90);
    EXPECT_TRUE(narrow.nameIsCut);
    EXPECT_TRUE(narrow.bar.isEmpty());
    EXPECT_LE(narrow.badges.front().right() + 8, narrow.size.left());
    const TreeRowLayout cut = TreeRowDelegate::layout(QRect(0, 0, 400, 24), row, 400, 90);
    EXPECT_TRUE(cut.nameIsCut);
    EXPECT_EQ(cut.bar.width(), TreeRowDelegate::minimumBarWidth);
    EXPECT_LE(cut.badges.front().right() + 8, cut.bar.left());
}

// Between the symbol and the size column a row has 163 + 16 × depth less than its width (margins,
// indent, chevron, indicator, symbol, size and their spacing); the bar needs 8 more before it.
TEST(TreeRowLayout, TheBarGivesWayBeforeTheName)
{
    struct Case {
        const char* what;
        int depth;
        int width;
        int nameWidth;
        int keptWidth;
        int bar; // 0: no bar
        int shownName;
    };
    const Case cases[] = {
        {"room for both", 0, 700, 120, 90, TreeRowDelegate::barWidth, 120},
        {"the bar narrows for the whole name", 2, 400, 150, 90, 47, 150},
        {"the bar is as narrow as it gets", 2, 377, 150, 90, TreeRowDelegate::minimumBarWidth, 150},
        {"then the name is cut, the bar kept at its least", 2, 360, 150, 90, TreeRowDelegate::minimumBarWidth, 133},
        {"the name cut to what it keeps", 5, 365, 150, 90, TreeRowDelegate::minimumBarWidth, 90},
        {"below that the bar goes", 5, 364, 150, 90, 0, 121},
        {"a narrower column cuts the name further", 5, 300, 150, 90, 0, 57},
        {"a short name shows whole without a bar", 5, 330, 80, 80, 0, 80},
        {"nothing left", 9, 100, 80, 80, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TreeRowPresentation row;
        row.depth = c.depth;
        const TreeRowLayout parts = TreeRowDelegate::layout(QRect(0, 0, c.width, 24), row, c.nameWidth, c.keptWidth);
        EXPECT_EQ(parts.bar.width(), c.bar);
        EXPECT_EQ(parts.bar.isEmpty(), c.bar == 0);
        EXPECT_EQ(parts.name.width(), c.shownName);
        EXPECT_EQ(parts.nameIsCut, c.shownName < c.nameWidth);
        EXPECT_EQ(parts.size.right(), c.width - TreeRowDelegate::horizontalMargin - 1);
        if (!parts.bar.isEmpty()) {
            EXPECT_EQ(parts.bar.right() + 1 + 8, parts.size.left());
            EXPECT_LE(parts.name.right() + 1 + 8, parts.bar.left());
        } else if (c.shownName > 0) {
            EXPECT_LE(parts.name.right() + 1 + 8, parts.size.left());
        }
    }
}

// On a display at 200% the outline column is 300 to 360 points wide. Six and seven levels deep the bar has
// gone, and the indentation narrows (the same for every level of the outline) before a name would keep
// fewer than twelve characters.
TEST(TreeRowLayout, SixAndSevenLevelsDeepNamesKeepTwelveCharacters)
{
    testing::widgetApplication();
    const QFontMetrics metrics(QApplication::font());
    const int keptRoom = TreeRowDelegate::keptRoom(metrics);
    struct Case {
        int width;
        int depth; // of the deepest rows, 0 directly under the scope
    };
    for (const Case& c :
        {Case {300, 5}, Case {300, 6}, Case {330, 5}, Case {330, 6}, Case {356, 5}, Case {356, 6}, Case {300, 7}}) {
        SCOPED_TRACE(std::to_string(c.width) + " wide, " + std::to_string(c.depth + 1) + " levels deep");
        const int indent = TreeRowDelegate::indentFor(c.width, c.depth, keptRoom);
        EXPECT_GE(indent, TreeRowDelegate::minimumIndentPerLevel);
        EXPECT_LE(indent, TreeRowDelegate::indentPerLevel);
        for (const QString& name : {QStringLiteral("node_modules-104"), QStringLiteral("Starfall Tactics.app"),
                 QStringLiteral("steamapp_pipeline_cache.foz"), QStringLiteral("Application Support"),
                 QStringLiteral("1465360-0000000000")}) {
            SCOPED_TRACE(name.toStdString());
            TreeRowPresentation row;
            row.depth = c.depth;
            const TreeRowLayout parts = TreeRowDelegate::layout(QRect(0, 0, c.width, 24), row,
                metrics.horizontalAdvance(name), TreeRowDelegate::keptNameWidth(name, metrics), indent);
            const QString shown
                = parts.nameIsCut ? metrics.elidedText(name, Qt::ElideMiddle, parts.name.width()) : name;
            EXPECT_GE(shown.size() - (parts.nameIsCut ? 1 : 0), TreeRowDelegate::keptNameCharacters)
                << shown.toStdString();
            EXPECT_LE(parts.name.right() + 1 + 8, parts.size.left());
            // The levels above step by the same indent.
            TreeRowPresentation parent = row;
            parent.depth = c.depth - 1;
            const TreeRowLayout above = TreeRowDelegate::layout(QRect(0, 0, c.width, 24), parent,
                metrics.horizontalAdvance(name), TreeRowDelegate::keptNameWidth(name, metrics), indent);
            EXPECT_EQ(parts.chevron.left() - above.chevron.left(), indent);
        }
    }
    // A column with room for the deepest rows keeps the whole indent.
    EXPECT_EQ(TreeRowDelegate::indentFor(700, 7, keptRoom), TreeRowDelegate::indentPerLevel);
    EXPECT_EQ(TreeRowDelegate::indentFor(300, 0, keptRoom), TreeRowDelegate::indentPerLevel);
    // Far deeper than a column holds, the levels still step apart.
    EXPECT_EQ(TreeRowDelegate::indentFor(300, 60, keptRoom), TreeRowDelegate::minimumIndentPerLevel);
}

// What keptNameWidth measures keeps twelve characters when the name is cut to it; a shorter name keeps
// its whole width, which the row draws uncut.
TEST(TreeRowLayout, ANameCutToItsKeptWidthKeepsTwelveCharacters)
{
    testing::widgetApplication();
    const QFontMetrics metrics(QApplication::font());
    for (const QString& name : {QStringLiteral("node_modules-2977"), QStringLiteral("WWWWWWWWiiiiiiiiiiii"),
             QStringLiteral("iiiiiiiiiiiiWWWWWWWWWWWW"), QStringLiteral("Application Support"),
             QStringLiteral("Screen Recording 2026-03-21 at 10.14.02.mov"), QStringLiteral("short"),
             QStringLiteral("twelve chars")}) {
        SCOPED_TRACE(name.toStdString());
        const int kept = TreeRowDelegate::keptNameWidth(name, metrics);
        if (name.size() <= TreeRowDelegate::keptNameCharacters) {
            EXPECT_EQ(kept, metrics.horizontalAdvance(name));
        } else {
            const QString shown = metrics.elidedText(name, Qt::ElideMiddle, kept);
            EXPECT_GE(shown.size() - 1, TreeRowDelegate::keptNameCharacters) << shown.toStdString();
            EXPECT_LT(kept, metrics.horizontalAdvance(name));
        }
    }
}

TEST(TreeBadgeViews, NeutralBadgesAreHiddenAndTheOthersCarryTheirHelp)
{
    testing::widgetApplication();
    StagedBadge staged;
    EXPECT_TRUE(staged.isHidden());
    staged.setState(StagedState::coveredByAncestor);
    EXPECT_FALSE(staged.isHidden());
    EXPECT_TRUE(staged.toolTip().contains(QStringLiteral("Inside a folder staged for deletion")));
    ReviewBadge review(ReviewState::reviewed);
    EXPECT_FALSE(review.isHidden());
    review.setState(ReviewState::notReviewed);
    EXPECT_TRUE(review.isHidden());
    EXPECT_TRUE(review.toolTip().isEmpty());
}

// Offscreen pictures of the outline of every demonstration, with a folder open and a row selected, for
// people to look at (saved when BYTEMERE_SCREENSHOT_DIR names a folder).
TEST_F(TreeListViewTest, EveryDemonstrationDrawsItsOutline)
{
    for (const ScanFixture& fixture : Fixtures::all()) {
        SCOPED_TRACE(fixture.name);
        std::unique_ptr<AppModel> app = demonstration(fixture.name);
        TreeListView view(*app);
        view.resize(760, 560);
        view.show();
        TreeOutlineModel& model = view.model();
        ASSERT_GT(model.rowCount(), 0);
        EXPECT_FALSE(view.showsEmptyState());
        EXPECT_TRUE(view.list().isVisibleTo(&view));
        const std::uint32_t largest = model.item(0).folderID;
        model.toggleFolder(largest);
        EXPECT_TRUE(model.expanded().contains(largest));

        const TreeList& list = view.list();
        const QPoint origin = list.viewport()->mapTo(&view, QPoint(0, 0));
        const auto rowPicture = [&](const QImage& picture, int row) {
            return picture.copy(list.visualRect(list.model()->index(row, 0)).translated(origin));
        };
        const auto colours = [](const QImage& image) {
            std::set<QRgb> seen;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    seen.insert(image.pixel(x, y));
                }
            }
            return seen.size();
        };
        const QImage before = view.grab().toImage();
        ASSERT_FALSE(before.isNull());
        // Every row on screen carries drawing (symbol, name, bar, size), not a blank band.
        const int onScreen = std::min(model.rowCount(), 8);
        for (int row = 0; row < onScreen; ++row) {
            EXPECT_GE(colours(rowPicture(before, row)), 4U) << "row " << row;
        }
        // The selected row is drawn as selected; the others stay as they were.
        const int selected = std::min(2, model.rowCount() - 1);
        model.setSelection(model.item(selected).id());
        const QImage picture = view.grab().toImage();
        EXPECT_NE(rowPicture(before, selected), rowPicture(picture, selected));
        const int other = selected == 1 ? 0 : 1;
        if (other < model.rowCount() && other != selected) {
            EXPECT_EQ(rowPicture(before, other), rowPicture(picture, other));
        }

        const QByteArray folder = qgetenv("BYTEMERE_SCREENSHOT_DIR");
        if (!folder.isEmpty()) {
            QDir().mkpath(QString::fromLocal8Bit(folder));
            picture.save(QString::fromLocal8Bit(folder) + QStringLiteral("/tree-offscreen-")
                + QString::fromStdString(fixture.name) + QStringLiteral(".png"));
        }
    }
}

TEST_F(TreeListViewTest, AnUnreadableRootSaysSoWhereAnEmptyOneHasNothingToShow)
{
    struct Case {
        bool readable;
        const char* shown;
        const char* hidden;
        QString title;
    };
    const Case cases[] {
        {true, "treeEmptyState", "treeUnreadableState", QStringLiteral("Nothing to show")},
        {false, "treeUnreadableState", "treeEmptyState", QStringLiteral("Couldn't be read")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        VirtualFSBuilder builder("/data", 1);
        if (!c.readable) {
            builder = std::move(builder).markInaccessible("/data");
        }
        std::filesystem::create_directories(home_.folder() / "tmp");
        const EnvironmentMap environment {
            {"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()}, {"TMPDIR", home_.folder() / "tmp"}};
        AppModel app(AppPaths::fromEnvironment(environment),
            std::make_shared<const InMemoryFileSystem>(std::move(builder).build()), 1'700'000'000);
        app.session().scanWithCompletion("/data");
        ASSERT_TRUE(testing::waitForSignal(&app.session(), &ScanSessionModel::scanFinished));

        TreeListView view(app);
        view.resize(600, 400);
        view.show();
        EXPECT_TRUE(view.showsEmptyState());
        auto* shown = view.findChild<QWidget*>(QString::fromUtf8(c.shown));
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisibleTo(&view));
        EXPECT_FALSE(view.findChild<QWidget*>(QString::fromUtf8(c.hidden))->isVisibleTo(&view));
        QStringList texts;
        for (const QLabel* label : shown->findChildren<QLabel*>()) {
            texts << label->text();
        }
        EXPECT_TRUE(texts.contains(c.title)) << texts.join(QStringLiteral(" | ")).toStdString();
    }
}

} // namespace
} // namespace bytemere

namespace bytemere {
namespace {

// Another view in between (a map, say) replaces the outline; the next outline of the same scan opens the
// same folders at the same place, and a new scan starts closed.
TEST_F(TreeListViewTest, TheNextOutlineOfTheScanKeepsTheOpenFoldersAndTheScroll)
{
    std::unique_ptr<AppModel> app = demonstration("busy-developer");
    QWidget window;
    window.resize(760, 240);
    auto* first = new TreeListView(*app, ItemListActions {}, &window);
    first->resize(window.size());
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    TreeOutlineModel& model = first->model();
    for (int row = 0; row < 3 && row < model.rowCount(); ++row) {
        const TreeRowItem& item = model.item(row);
        if (item.id().kind == TreeRowID::Kind::node) {
            model.toggleFolder(item.id().folderID);
        }
    }
    const FolderIDSet opened = model.expanded();
    ASSERT_FALSE(opened.empty());
    QCoreApplication::processEvents();
    QScrollBar* bar = first->list().verticalScrollBar();
    ASSERT_GT(bar->maximum(), 40);
    bar->setValue(40);
    first->hide();
    delete first;

    auto* second = new TreeListView(*app, ItemListActions {}, &window);
    second->resize(window.size());
    second->show();
    EXPECT_EQ(second->model().expanded(), opened);
    EXPECT_EQ(second->list().verticalScrollBar()->value(), 40);
    second->hide();
    delete second;

    app->rescan();
    ASSERT_TRUE(testing::waitForSignal(&app->session(), &ScanSessionModel::scanFinished));
    TreeListView third(*app, ItemListActions {}, &window);
    EXPECT_TRUE(third.model().expanded().empty());
}

} // namespace
} // namespace bytemere

namespace bytemere {
namespace {

// Rows that arrive while a scan runs are painted at once: a frame drawn before the list has laid the new
// rows out would show an empty outline.
TEST_F(TreeListViewTest, RowsThatArriveArePaintedInTheNextFrame)
{
    std::unique_ptr<AppModel> app = demonstration("busy-developer");
    TreeListView view(*app);
    view.resize(760, 520);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QCoreApplication::processEvents();
    TreeOutlineModel& model = view.model();
    ASSERT_GT(model.rowCount(), 0);
    QWidget* viewport = view.list().viewport();
    const QImage closed = viewport->grab().toImage();

    model.toggleFolder(model.item(0).folderID);
    const QImage atOnce = viewport->grab().toImage();
    QCoreApplication::processEvents();
    const QImage settled = viewport->grab().toImage();
    EXPECT_NE(settled, closed);
    EXPECT_EQ(atOnce, settled);
}

} // namespace
} // namespace bytemere

namespace bytemere {
namespace {

// The outline of a folder with more files than the list is shown at once.
class TreeListManyFilesTest : public ::testing::Test {
protected:
    static constexpr std::size_t fileCount = testing::ManyFilesTree::fileCount;

    TreeListManyFilesTest()
    {
        testing::widgetApplication();
        app_ = testing::ManyFilesTree::scanned(home_);
        view_ = std::make_unique<TreeListView>(*app_);
        view_->resize(760, 480);
        view_->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view_.get()));
    }

    [[nodiscard]] static std::string filePath(std::size_t index) { return testing::ManyFilesTree::filePath(index); }
    [[nodiscard]] TreeList& list() const { return view_->list(); }
    [[nodiscard]] TreeOutlineModel& model() const { return view_->model(); }
    void settle() const
    {
        EXPECT_TRUE(testing::settleListings(app_->session()));
        QCoreApplication::processEvents();
    }
    void openMany() const
    {
        model().toggleFolder(app_->session().nodeForPath("/data/many")->id());
        settle();
        ASSERT_EQ(model().rows().size(), fileCount + 2);
    }
    // The row is the list's current and only selected one, the model's selection, and in view.
    void expectShownAndCurrent(const TreeRowID& id) const
    {
        const int row = model().rowOf(id);
        ASSERT_GE(row, 0);
        EXPECT_EQ(model().selection(), id);
        EXPECT_EQ(list().currentIndex().row(), row);
        EXPECT_EQ(list().selectionModel()->selectedRows(), QModelIndexList {model().index(row)});
        const QRect rect = list().visualRect(model().index(row));
        EXPECT_TRUE(list().viewport()->rect().contains(rect));
        EXPECT_EQ(list().indexAt(rect.center()).row(), row);
    }

    testing::TemporaryHome home_;
    std::unique_ptr<AppModel> app_;
    std::unique_ptr<TreeListView> view_;
};

TEST_F(TreeListManyFilesTest, AFarRowRevealedOrSelectedIsTheOneShownAndCurrent)
{
    // Among the smallest files, which come last, and with a few hundred rows after it.
    const TreeRowID far = TreeRowID::file(filePath(fileCount - 903));
    app_->revealInTree(far.path);
    settle();
    ASSERT_GT(model().rowOf(far), static_cast<int>(TreeOutlineModel::rowsPerFetch));
    expectShownAndCurrent(far);
    const QRect centred = list().visualRect(model().index(model().rowOf(far)));
    EXPECT_LE(std::abs(centred.center().y() - list().viewport()->rect().center().y()), centred.height());

    // Closed and opened again, the list is shown the first rows; following the inspector to the row
    // after them all shows it too.
    model().setSelection(model().item(0).id());
    model().toggleFolder(model().item(0).folderID);
    openMany();
    ASSERT_EQ(static_cast<std::size_t>(model().rowCount()), TreeOutlineModel::rowsPerFetch + 1);
    const TreeRowID later = TreeRowID::node(app_->session().nodeForPath("/data/later")->id());
    model().setSelection(later);
    QCoreApplication::processEvents();
    EXPECT_EQ(model().rowOf(later), static_cast<int>(fileCount + 1));
    expectShownAndCurrent(later);
}

TEST_F(TreeListManyFilesTest, TheArrowKeysGoOnPastTheRowsShownSoFar)
{
    openMany();
    const int shown = model().rowCount();
    ASSERT_LT(static_cast<std::size_t>(shown), model().rows().size());
    QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, list().visualRect(model().index(0)).center());
    ASSERT_EQ(model().selection(), model().item(0).id());

    // End goes to the last row shown; the list is then shown more, and the arrows carry on into them.
    QTest::keyClick(&list(), Qt::Key_End);
    expectShownAndCurrent(model().item(shown - 1).id());
    QCoreApplication::processEvents();
    ASSERT_GT(model().rowCount(), shown);
    QTest::keyClick(&list(), Qt::Key_Down);
    expectShownAndCurrent(model().item(shown).id());
    QTest::keyClick(&list(), Qt::Key_Down);
    expectShownAndCurrent(model().item(shown + 1).id());
    QTest::keyClick(&list(), Qt::Key_Up);
    QTest::keyClick(&list(), Qt::Key_Up);
    expectShownAndCurrent(model().item(shown - 1).id());

    // Left climbs to the folder's row, thousands of rows up.
    QTest::keyClick(&list(), Qt::Key_Left);
    expectShownAndCurrent(model().item(0).id());
}

// Typing selects by name over every row of the outline, those not shown yet included, as a list does:
// letters typed together add up, one letter typed again steps on, a pause starts a new search after the
// selected row.
TEST_F(TreeListManyFilesTest, TypingANameSelectsItsRowAmongRowsNotShownYet)
{
    openMany();
    ASSERT_LT(static_cast<std::size_t>(model().rowCount()), model().rows().size());
    const TreeRowID later = TreeRowID::node(app_->session().nodeForPath("/data/later")->id());
    const auto pause = [] { QTest::qWait(QApplication::keyboardInputInterval() + 50); };

    QTest::keyClicks(&list(), QStringLiteral("LA"));
    QCoreApplication::processEvents();
    expectShownAndCurrent(later);

    pause();
    QTest::keyClicks(&list(), QStringLiteral("f"));
    expectShownAndCurrent(model().item(1).id()); // round past the last row to the first file
    QTest::keyClicks(&list(), QStringLiteral("f"));
    expectShownAndCurrent(model().item(2).id());

    pause();
    QTest::keyClicks(&list(), QStringLiteral("zz"));
    expectShownAndCurrent(model().item(2).id()); // no name starts so: the selection stays
    pause();
    QTest::keyClicks(&list(), QStringLiteral("m"));
    expectShownAndCurrent(model().item(0).id());
}

} // namespace
} // namespace bytemere

namespace bytemere {
namespace {

// What rows show is remembered between frames; a change of staging, of the review marks or of the tree
// that moves no row still reaches the next frame.
TEST_F(TreeListViewTest, RowsRepaintWithStagingReviewMarksAndSizesThatChangeInPlace)
{
    std::unique_ptr<AppModel> app = demonstration("busy-developer");
    TreeListView view(*app);
    view.resize(760, 520);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    TreeOutlineModel& model = view.model();
    QWidget* viewport = view.list().viewport();
    const auto frame = [&] {
        QCoreApplication::processEvents();
        return viewport->grab().toImage();
    };
    const QImage plain = frame();
    // A folder the staging policy lets go (it keeps the home's own folders, such as Library).
    const DirNode* cache = app->session().nodeForPath("/Users/dev/.cache");
    ASSERT_NE(cache, nullptr);
    const TreeRowID id = TreeRowID::node(cache->id());
    const int row = model.rowOf(id);
    ASSERT_GE(row, 0);
    const int rowCount = model.rowCount();

    model.perform(model.rowMenu(id), TreeMenuAction::stage);
    EXPECT_TRUE(model.presentation(row).stagedBadge);
    EXPECT_NE(frame(), plain) << "staged";
    model.perform(model.rowMenu(id), TreeMenuAction::unstage);
    EXPECT_FALSE(model.presentation(row).stagedBadge);
    EXPECT_EQ(frame(), plain) << "unstaged";

    model.perform(model.rowMenu(id), TreeMenuAction::markReviewed);
    EXPECT_TRUE(model.presentation(row).reviewBadge);
    EXPECT_NE(frame(), plain) << "reviewed";
    model.perform(model.rowMenu(id), TreeMenuAction::removeReviewedMark);
    EXPECT_EQ(frame(), plain) << "mark removed";

    // A folder taken out of a closed one that stays ahead of the next: its size changes and no row
    // comes, goes or moves.
    int shrunk = -1;
    const DirNode* gone = nullptr;
    for (int at = 0; at < rowCount && gone == nullptr; ++at) {
        for (const DirNode* child : model.item(at).node->children()) {
            const std::int64_t left = model.item(at).node->totalBytes() - child->totalBytes();
            if (child->totalBytes() > 0 && (at + 1 == rowCount || left > model.item(at + 1).node->totalBytes())) {
                shrunk = at;
                gone = child;
                break;
            }
        }
    }
    ASSERT_NE(gone, nullptr);
    const QString sizeBefore = model.presentation(shrunk).sizeText;
    const QVariant nameBefore = model.data(model.index(shrunk));
    ASSERT_TRUE(app->session().removePath(gone->path()));
    EXPECT_EQ(model.rowCount(), rowCount);
    EXPECT_EQ(model.data(model.index(shrunk)), nameBefore);
    EXPECT_NE(model.presentation(shrunk).sizeText, sizeBefore);
    EXPECT_NE(frame(), plain) << "smaller";
}

} // namespace
} // namespace bytemere

namespace bytemere {
namespace {

// A folder read slowly (so the scan reports what it has before going on) whose sub-folders wait at a
// gate: while they wait, the scan is inside the slow folder.
class SlowThenGatedFileSystem final : public FileSystem {
public:
    SlowThenGatedFileSystem(std::shared_ptr<const FileSystem> inner, std::string slow)
        : inner_(std::move(inner))
        , slow_(std::move(slow))
        , gated_(inner_, slow_ + "/")
    {
    }
    std::optional<DirIdentity> dirIdentity(const std::string& path) const override { return inner_->dirIdentity(path); }
    DirReadResult readDirectory(const std::string& path) const override
    {
        if (path == slow_) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        return gated_.readDirectory(path);
    }
    bool exists(const std::string& path) const override { return inner_->exists(path); }
    std::optional<std::string> readPrefix(const std::string& path, std::size_t count) const override
    {
        return inner_->readPrefix(path, count);
    }
    [[nodiscard]] const testing::GatedFileSystem& gate() const { return gated_; }

private:
    std::shared_ptr<const FileSystem> inner_;
    std::string slow_;
    testing::GatedFileSystem gated_;
};

class TreeListNamedFoldersTest : public ::testing::Test {
protected:
    TreeListNamedFoldersTest() { testing::widgetApplication(); }

    // /data holding webapp, lib-178 and build-170 (largest first) and, read slowly, slow/inner.
    [[nodiscard]] static std::shared_ptr<const FileSystem> tree()
    {
        VirtualFSBuilder builder("/data", 1);
        builder.addFile("/data/webapp/index.js", 3 * 4096);
        builder.addFile("/data/webapp/src/app.js", 4096);
        builder.addFile("/data/lib-178/lib.so", 2 * 4096);
        builder.addFile("/data/build-170/out.o", 4096);
        builder.addFile("/data/slow/inner/deep/file", 4096);
        builder.addFile("/data/zz-last/file", 4096);
        return std::make_shared<const InMemoryFileSystem>(std::move(builder).build());
    }

    [[nodiscard]] std::unique_ptr<AppModel> app(std::shared_ptr<const FileSystem> fileSystem) const
    {
        std::filesystem::create_directories(home_.folder() / "tmp");
        const EnvironmentMap environment {{"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()},
            {"TMPDIR", home_.folder() / "tmp"}, {"XDG_DATA_DIRS", home_.folder() / "share"}};
        return std::make_unique<AppModel>(AppPaths::fromEnvironment(environment), std::move(fileSystem), 1'700'000'000);
    }

    [[nodiscard]] static std::string selectedName(const TreeOutlineModel& model)
    {
        const int row = model.selection() ? model.rowOf(*model.selection()) : -1;
        return row >= 0 ? model.presentation(row).name.toStdString() : std::string();
    }

    testing::TemporaryHome home_;
};

// Letters typed in quick succession on the real list add up to one name; after a pause a letter starts
// a new search (as in any list).
TEST_F(TreeListNamedFoldersTest, TypedLettersAddUpToTheNameTheySelect)
{
    std::unique_ptr<AppModel> app = this->app(tree());
    app->session().scanWithCompletion("/data");
    ASSERT_TRUE(testing::waitForSignal(&app->session(), &ScanSessionModel::scanFinished));
    TreeListView view(*app);
    view.resize(760, 480);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    TreeList& list = view.list();
    const TreeOutlineModel& model = view.model();
    const auto pause = [] { QTest::qWait(QApplication::keyboardInputInterval() + 50); };

    // Each burst typed after a pause; the last two are single letters, each a search of its own.
    const struct {
        QString typed;
        std::string selected;
    } bursts[] = {{QStringLiteral("web"), "webapp"}, {QStringLiteral("lib"), "lib-178"},
        {QStringLiteral("bu"), "build-170"}, {QStringLiteral("w"), "webapp"}, {QStringLiteral("l"), "lib-178"}};
    for (const auto& [typed, selected] : bursts) {
        pause();
        QTest::keyClicks(&list, typed);
        EXPECT_EQ(selectedName(model), selected) << typed.toStdString();
    }
}

// A screen reader finds each row by its name and size, its level and open state, the chevron as the row's
// action that opens and closes it, and the mark of a folder not scanned yet in what the row says; a row
// holds no objects, which a screen reader would read in its place.
TEST_F(TreeListNamedFoldersTest, RowsTellAScreenReaderTheirChevronAndMarks)
{
    auto fileSystem = std::make_shared<SlowThenGatedFileSystem>(tree(), "/data/slow/inner");
    const testing::GateOpener opener {fileSystem->gate()};
    std::unique_ptr<AppModel> app = this->app(fileSystem);
    TreeListView view(*app);
    view.resize(760, 480);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    app->session().scan("/data");
    const TreeOutlineModel& model = view.model();
    const auto rowNamed = [&](const QString& name) -> QAccessibleInterface* {
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view.list());
        for (int i = 0; list != nullptr && i < list->childCount(); ++i) {
            // "webapp, 12 KB": the name, then the size.
            if (list->child(i)->text(QAccessible::Name).section(QStringLiteral(", "), 0, 0) == name) {
                return list->child(i);
            }
        }
        return nullptr;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        QAccessibleInterface* slow = rowNamed(QStringLiteral("slow"));
        return slow != nullptr && slow->text(QAccessible::Description).contains(QStringLiteral("Not scanned yet"));
    }));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view.list());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::Tree);
    EXPECT_EQ(list->childCount(), model.rowCount());
    for (int i = 0; i < list->childCount(); ++i) {
        EXPECT_EQ(list->child(i)->role(), QAccessible::TreeItem);
        EXPECT_EQ(list->child(i)->childCount(), 0);
        EXPECT_EQ(list->indexOfChild(list->child(i)), i);
        EXPECT_TRUE(list->child(i)->text(QAccessible::Description).startsWith(QStringLiteral("Level 1")));
    }

    fileSystem->gate().open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !app->session().isScanning(); }));
    QCoreApplication::processEvents();
    QAccessibleInterface* webapp = rowNamed(QStringLiteral("webapp"));
    ASSERT_NE(webapp, nullptr);
    EXPECT_TRUE(webapp->text(QAccessible::Name).startsWith(QStringLiteral("webapp, ")));
    EXPECT_TRUE(webapp->state().expandable);
    EXPECT_TRUE(webapp->state().collapsed);
    EXPECT_EQ(webapp->actionInterface()->actionNames(), QStringList {QStringLiteral("Expand")});
    const int closed = model.rowCount();
    webapp->actionInterface()->doAction(QStringLiteral("Expand"));
    EXPECT_GT(model.rowCount(), closed);
    EXPECT_EQ(
        rowNamed(QStringLiteral("webapp"))->actionInterface()->actionNames(), QStringList {QStringLiteral("Collapse")});
    EXPECT_TRUE(rowNamed(QStringLiteral("webapp"))->state().expanded);
    rowNamed(QStringLiteral("webapp"))->actionInterface()->doAction(QStringLiteral("Collapse"));
    EXPECT_EQ(model.rowCount(), closed);
}

} // namespace
} // namespace bytemere
