// Where the selection and the keyboard stand when rows leave a list: a row the user acts on from the list
// (marked reviewed, unstaged) hands the keyboard to the row after it, told as the current row; rows that only
// stop showing ("Show reviewed" turned off, a group closed) leave the selection where the user put it.
#include "app/model/app/AppModel.h"
#include "app/model/app/SidebarItem.h"
#include "app/model/app/StagingModel.h"
#include "app/model/recommendations/RecommendationsModel.h"
#include "app/model/staging/StagedItemsModel.h"
#include "app/recommendations/RecommendationRowDelegate.h"
#include "app/recommendations/RecommendationsView.h"
#include "app/staging/StagedItemsView.h"
#include "app/staging/StagedList.h"
#include "app/staging/StagedRowDelegate.h"
#include "app/widgets/RowAccessibility.h"
#include "app/windows/MainWindow.h"

#include "tests/app/windows/LaunchedApp.h"
#include "tests/support/HeardAccessibility.h"
#include "tests/support/PopupCatcher.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using RowID = RecommendationRowID;

class RowsLeavingTest : public testing::LaunchedApp {
protected:
    MainWindow* showMainWindow()
    {
        app_ = launch();
        return shownMainWindow(*app_);
    }

    [[nodiscard]] AppModel& app() const { return app_->app(); }

    // Shows `selection` afresh (a view made anew) and lets its deferred rebuilds and shows run.
    void select(const SidebarItem& selection)
    {
        app().setSidebarSelection(SidebarItem::places());
        settle();
        app().setSidebarSelection(selection);
        settle();
    }

    static void settle()
    {
        for (int turn = 0; turn < 4; ++turn) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The menu of `list`'s current row opened by Shift+F10, and `choice` chosen in it; false when no menu
    // opened.
    static bool chooseFromRowMenu(QAbstractItemView& list, const QString& choice)
    {
        const testing::PopupCatcher catcher(choice);
        QTest::keyClick(&list, Qt::Key_F10, Qt::ShiftModifier);
        const bool opened = QTest::qWaitFor([&] { return catcher.opened() == 1; }, 2000);
        settle();
        return opened && catcher.titles().contains(choice);
    }

    // The first recommendation of at least two instances.
    [[nodiscard]] Recommendation groupOfTwo() const
    {
        const std::vector<Recommendation>& groups = app().recommendations(false);
        const auto found = std::find_if(
            groups.begin(), groups.end(), [](const Recommendation& group) { return group.instances.size() >= 2; });
        return found != groups.end() ? *found : Recommendation {};
    }

    // The recommendations pane, shown afresh with `group` open and the row of `path` clicked.
    RecommendationsView* clickInstance(
        MainWindow& window, const Recommendation& group, const std::string& path, bool showReviewed)
    {
        select(SidebarItem::recommendations());
        auto* view = qobject_cast<RecommendationsView*>(window.detailView());
        if (view == nullptr) {
            return nullptr;
        }
        if (showReviewed) {
            QTest::mouseClick(&view->showReviewedSwitch(), Qt::LeftButton);
        }
        view->model().toggleExpanded(group.rule.id);
        settle();
        RecommendationList& list = view->list();
        const int row = view->model().rowOf(RowID::instance(path));
        if (row < 0) {
            return nullptr;
        }
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualRect(view->model().index(row)).center());
        settle();
        return view;
    }

    std::unique_ptr<BytemereApp> app_;
};

// An instance selected with the list holding the keyboard stays selected, the inspector on it, when its row
// stops showing without the user acting on it: no row is selected, none of its neighbours and not its group,
// and Delete stages that instance alone.
TEST_F(RowsLeavingTest, ASelectionWhoseRowStopsShowingStaysWhereTheUserLeftIt)
{
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    const Recommendation group = groupOfTwo();
    ASSERT_GE(group.instances.size(), 2U);
    const struct {
        const char* name;
        std::size_t instance;
        bool reviewed; // marked reviewed beforehand, and listed by "Show reviewed"
        std::function<void(RecommendationsView&)> hide;
    } cases[] = {
        {"Show reviewed turned off", 1, true,
            [](RecommendationsView& view) { QTest::mouseClick(&view.showReviewedSwitch(), Qt::LeftButton); }},
        {"its group closed by its chevron", 0, false,
            [&group](RecommendationsView& view) {
                const QRect header
                    = view.list().visualRect(view.model().index(view.model().rowOf(RowID::group(group.rule.id))));
                QTest::mouseClick(view.list().viewport(), Qt::LeftButton, {},
                    RecommendationRowDelegate::chevronRect(header).center());
            }},
    };
    for (const auto& [name, instance, reviewed, hide] : cases) {
        SCOPED_TRACE(name);
        const std::string path = group.instances[instance].path;
        app().staging().unstageAll();
        if (reviewed) {
            app().markInstanceReviewed(group.instances[instance]);
        }
        RecommendationsView* view = clickInstance(*window, group, path, reviewed);
        ASSERT_NE(view, nullptr);
        RecommendationList& list = view->list();
        ASSERT_TRUE(list.hasFocus());
        ASSERT_TRUE(app().target());
        ASSERT_EQ(app().target()->path, path);

        hide(*view);
        settle();
        ASSERT_EQ(view->model().rowOf(RowID::instance(path)), -1);
        EXPECT_TRUE(list.hasFocus());
        ASSERT_TRUE(app().target());
        EXPECT_EQ(app().target()->path, path);
        EXPECT_EQ(app().selectedRecommendationGroup(), std::nullopt);
        EXPECT_FALSE(list.selectionModel()->hasSelection());

        QTest::keyClick(&list, Qt::Key_Delete);
        settle();
        EXPECT_EQ(app().staging().sortedStagedPaths(), std::vector<std::string> {path});
    }
}

// An act on the selected instance from the list's menu: marked reviewed, its row leaves and the keyboard goes
// on to the instance after it, selected, current and told; staged, its row stays and so does the keyboard.
TEST_F(RowsLeavingTest, AnActFromTheListsMenuLeavesTheKeyboardAtTheRowOrItsNeighbour)
{
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    const Recommendation group = groupOfTwo();
    ASSERT_GE(group.instances.size(), 2U);
    const struct {
        const char* command;
        std::size_t instance;
        std::size_t after; // the instance the keyboard is on after the command
    } cases[] = {
        {"Mark as Reviewed", 0, 1},
        {"Stage for Deletion", 1, 1},
    };
    for (const auto& [command, instance, after] : cases) {
        SCOPED_TRACE(command);
        RecommendationsView* view = clickInstance(*window, group, group.instances[instance].path, false);
        ASSERT_NE(view, nullptr);
        RecommendationList& list = view->list();
        ASSERT_TRUE(list.hasFocus());

        ASSERT_TRUE(chooseFromRowMenu(list, QString::fromUtf8(command)));
        if (QApplication::focusWidget() != &list || QGuiApplication::focusWindow() == nullptr) {
            // The offscreen platform may leave the closed menu as the active window, where a window manager
            // would activate the main window again.
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        }
        const std::string expected = group.instances[after].path;
        ASSERT_TRUE(app().target());
        EXPECT_EQ(app().target()->path, expected);
        const int row = view->model().rowOf(RowID::instance(expected));
        ASSERT_GE(row, 0);
        EXPECT_EQ(list.currentIndex().row(), row);
        EXPECT_TRUE(list.selectionModel()->isSelected(view->model().index(row)));
        EXPECT_TRUE(QTest::qWaitFor([&] { return accessibleFocusedRow(list) == row; }));
    }
}

class StagedRowsLeavingTest : public RowsLeavingTest {
protected:
    // Three staged folders, in the list's order.
    std::vector<std::string> stageThree()
    {
        const auto candidate = [](const std::string& path, SafetyClass safety) {
            return StagingModel::Candidate {
                path, QString::fromStdString(path.substr(path.rfind('/') + 1)), 1, true, std::nullopt, safety, false};
        };
        app().staging().stage({candidate("/Users/dev/Library/Caches", SafetyClass::regenerable),
            candidate("/Users/dev/src/webapp/node_modules", SafetyClass::usuallySafe),
            candidate("/Users/dev/old-projects/rust-cli", SafetyClass::userData)});
        select(SidebarItem::staged());
        std::vector<std::string> rows;
        if (auto* view = qobject_cast<StagedItemsView*>(mainWindow(*app_)->detailView())) {
            for (int row = 0; row < view->model().rowCount(); ++row) {
                rows.push_back(view->model().row(row).id());
            }
        }
        return rows;
    }

    // The Staged view, its list holding the keyboard with its first row selected from the keyboard.
    StagedItemsView* firstRowSelected()
    {
        auto* view = qobject_cast<StagedItemsView*>(mainWindow(*app_)->detailView());
        if (view == nullptr) {
            return nullptr;
        }
        view->list().setFocus(Qt::TabFocusReason);
        settle();
        QTest::keyClick(&view->list(), Qt::Key_Down);
        settle();
        return view;
    }

    static QString lastName(const std::string& path)
    {
        return QString::fromStdString(path.substr(path.rfind('/') + 1));
    }

    // The row of `list` at `row` clicked on its Unstage button.
    static void clickUnstageButton(StagedList& list, int row)
    {
        const QModelIndex index = list.model()->index(row, 0);
        const StagedItemsModel& model = static_cast<const StagedItemsModel&>(*list.model());
        const QRect button = StagedRowDelegate::layout(list.visualRect(index), model.presentation(row)).unstage;
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, button.center());
    }

    // The row that has the keyboard in `list` is current, selected alone and told as the focused row.
    static void expectKeyboardOn(StagedList& list, const std::string& path)
    {
        const auto& model = static_cast<const StagedItemsModel&>(*list.model());
        ASSERT_TRUE(list.hasFocus());
        ASSERT_TRUE(list.currentIndex().isValid());
        EXPECT_EQ(model.row(list.currentIndex().row()).id(), path);
        EXPECT_EQ(model.selection(), PathSet {path});
        EXPECT_EQ(list.selectionModel()->selectedRows(), QModelIndexList {list.currentIndex()});
        EXPECT_TRUE(QTest::qWaitFor([&] { return accessibleFocusedRow(list) == list.currentIndex().row(); }));
    }

    // The ways the user unstages the row the keyboard is on, and then acts on the row the keyboard is on.
    struct Action {
        const char* name;
        std::function<void(StagedList&)> act;
    };
    static std::vector<Action> unstagings()
    {
        return {
            {"Unstage from the row menu",
                [](StagedList& list) { EXPECT_TRUE(chooseFromRowMenu(list, QStringLiteral("Unstage"))); }},
            {"the row's Unstage button", [](StagedList& list) { clickUnstageButton(list, list.currentIndex().row()); }},
            {"Delete", [](StagedList& list) { QTest::keyClick(&list, Qt::Key_Delete); }},
            {"the Edit menu's Unstage by its shortcut",
                [](StagedList& list) { QTest::keyClick(&list, Qt::Key_Delete, Qt::ControlModifier); }},
        };
    }
};

// The row the user unstaged, by any way, leaves the keyboard on the row after it, current, selected and told
// as such: Delete, or Shift+F10 and Return on the menu's Unstage, acts on that row.
TEST_F(StagedRowsLeavingTest, UnstagingARowLeavesTheKeyboardOnTheNextRow)
{
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    const Action nextKeys[] = {
        {"then Delete", [](StagedList& list) { QTest::keyClick(&list, Qt::Key_Delete); }},
        {"then Shift+F10 and the menu's Unstage",
            [](StagedList& list) { EXPECT_TRUE(chooseFromRowMenu(list, QStringLiteral("Unstage"))); }},
    };
    for (const auto& [name, act] : unstagings()) {
        for (const auto& [nextName, next] : nextKeys) {
            SCOPED_TRACE(std::string(name) + ", " + nextName);
            app().staging().unstageAll();
            const std::vector<std::string> rows = stageThree();
            ASSERT_EQ(rows.size(), 3U);
            StagedItemsView* view = firstRowSelected();
            ASSERT_NE(view, nullptr);
            StagedList* list = &view->list();
            const StagedItemsModel& model = view->model();
            ASSERT_EQ(model.selection(), PathSet {rows[0]});

            act(*list);
            if (QGuiApplication::focusWindow() == nullptr) {
                // The closed menu left no window focused, as in the moment before a window manager hands the
                // keyboard back to the window: the row is told once the window has it, not into that gap.
                ASSERT_TRUE(list->currentIndex().isValid());
                EXPECT_NE(accessibleFocusedRow(*list), list->currentIndex().row());
            }
            if (QApplication::focusWidget() != list || QGuiApplication::focusWindow() == nullptr) {
                window->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(window));
            }
            ASSERT_EQ(model.rowOf(rows[0]), -1);
            expectKeyboardOn(*list, rows[1]);

            next(*list);
            EXPECT_EQ(app().staging().index().item(rows[1]), nullptr);
            EXPECT_NE(app().staging().index().item(rows[2]), nullptr);
        }
    }
}

// A row unstaged by its own button with the mouse while the keyboard is on another row leaves the keyboard
// where it was: the same row current, the rest of the selection selected, and Delete acts on them.
TEST_F(StagedRowsLeavingTest, AnotherRowsUnstageButtonLeavesTheKeyboardWhereItWas)
{
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    const struct {
        const char* name;
        int extended; // rows added to the selection with Shift+Down after the first
        int clicked;
        std::vector<int> selected; // the rows selected after, the keyboard's last
    } cases[] = {
        {"a row below", 0, 2, {0}},
        {"a row above, selected with the keyboard's", 2, 0, {1, 2}},
    };
    for (const auto& [name, extended, clicked, selected] : cases) {
        SCOPED_TRACE(name);
        app().staging().unstageAll();
        const std::vector<std::string> rows = stageThree();
        ASSERT_EQ(rows.size(), 3U);
        StagedItemsView* view = firstRowSelected();
        ASSERT_NE(view, nullptr);
        StagedList& list = view->list();
        const StagedItemsModel& model = view->model();
        for (int step = 0; step < extended; ++step) {
            QTest::keyClick(&list, Qt::Key_Down, Qt::ShiftModifier);
        }
        const std::string keyboard = rows[static_cast<std::size_t>(extended)];

        clickUnstageButton(list, clicked);
        settle();
        ASSERT_EQ(model.rowOf(rows[static_cast<std::size_t>(clicked)]), -1);
        ASSERT_TRUE(list.hasFocus());
        ASSERT_TRUE(list.currentIndex().isValid());
        EXPECT_EQ(model.row(list.currentIndex().row()).id(), keyboard);
        PathSet expected;
        for (const int row : selected) {
            expected.insert(rows[static_cast<std::size_t>(row)]);
        }
        EXPECT_EQ(model.selection(), expected);
        EXPECT_EQ(list.selectionModel()->selectedRows().size(), static_cast<qsizetype>(selected.size()));

        QTest::keyClick(&list, Qt::Key_Delete);
        for (const std::string& path : expected) {
            EXPECT_EQ(app().staging().index().item(path), nullptr);
        }
    }
}

// The row the keyboard goes on to after Delete stands where the unstaged row stood: it is told focused as a
// new object, or a reader would take it for the focus it holds already and say nothing.
TEST_F(StagedRowsLeavingTest, TheRowAfterAnUnstagedOneIsNewsToAReaderOnTheBus)
{
    if (!testing::accessibilityActive()) {
        GTEST_SKIP() << "no accessibility bus: tests/scripts/with-accessibility-bus runs this";
    }
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    const std::vector<std::string> rows = stageThree();
    ASSERT_EQ(rows.size(), 3U);
    StagedItemsView* view = firstRowSelected();
    ASSERT_NE(view, nullptr);
    StagedList* list = &view->list();
    ASSERT_TRUE(QTest::qWaitFor([&] { return accessibleFocusedRow(*list) == 0; }));
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(read, nullptr);
    QAccessibleInterface* before = read->focusChild();
    ASSERT_NE(before, nullptr);
    const QAccessible::Id told = QAccessible::uniqueId(before);

    QTest::keyClick(list, Qt::Key_Delete);
    settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return accessibleFocusedRow(*list) == list->currentIndex().row(); }));
    QAccessibleInterface* after = read->focusChild();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(QAccessible::uniqueId(after), told);
    EXPECT_TRUE(after->state().focused);
    EXPECT_TRUE(after->text(QAccessible::Name).contains(lastName(rows[1])))
        << after->text(QAccessible::Name).toStdString();
}

} // namespace
} // namespace bytemere
