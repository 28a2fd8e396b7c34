/*
 * Tests the category list view against an app model built on a temporary home and a fixture scan.
 * The fixture builds that model, scans the fixture's root and waits for the scan to finish, so
 * each test starts with complete rows. The tests cover the header's name and subtitle, and how
 * choosing a row sets the app's target and takes the keyboard. They also cover the keys that
 * stage, unstage and preview, the context menu's entries and what they do, the selection surviving
 * rebuilt rows, and the empty state. Preview and staging go through callbacks that record into the
 * fixture's fields, so their effects can be checked.
 */
#include "app/browse/CategoryListView.h"
#include "app/model/app/AppCommands.h"
#include "app/model/app/AppModel.h"
#include "app/model/app/StagingCommands.h"
#include "app/model/app/StagingModel.h"
#include "app/model/session/ScanSessionModel.h"

#include "tests/support/QtEvents.h"
#include "tests/support/QtWidgets.h"
#include "tests/support/TemporaryFolder.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTest>

#include <filesystem>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Sends the key press straight to the widget with no modifiers, whatever holds the focus, so the
// widget's own key handling runs before the call returns.
void press(QWidget* widget, Qt::Key key)
{
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Writes a separator as an em dash, so a whole menu compares as one list of strings.
QStringList titles(const QMenu& menu)
{
    QStringList result;
    for (const QAction* action : menu.actions()) {
        result << (action->isSeparator() ? QStringLiteral("—") : action->text());
    }
    return result;
}

class CategoryListViewTest : public ::testing::Test {
protected:
    CategoryListViewTest()
    {
        testing::widgetApplication();
        // TMPDIR points at this folder, so it is created before the model reads the environment.
        std::filesystem::create_directories(home_.folder() / "tmp");
        // The environment is passed in whole, so the model sees only the temporary home, data
        // folders and fixture name.
        app_ = AppModel::makeFromEnvironment(
            {{"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()}, {"TMPDIR", home_.folder() / "tmp"},
                {"XDG_DATA_DIRS", home_.folder() / "share"}, {"BYTEMERE_FIXTURE", "busy-developer"}});
        app_->session().scanWithCompletion(app_->launchFixture()->rootPath);
        // The constructor blocks until scanFinished; a timeout fails the test through EXPECT but
        // still lets the fixture finish building.
        EXPECT_TRUE(testing::waitForSignal(&app_->session(), &ScanSessionModel::scanFinished));
    }

    // Delete stages the subject as the window does; Space and the menu's preview are counted.
    ItemListActions actions()
    {
        // In order: the preview callback counts each call and answers previewAnswer_, the staging
        // callback toggles the current subject, and the paths callback records the last paths
        // previewed; the last member is left empty.
        return ItemListActions {[this] {
                                    ++previews_;
                                    return previewAnswer_;
                                },
            [this] { toggleStagingSubject(*app_); },
            [this](const std::vector<std::string>& paths) { previewed_ = paths; }, {}};
    }

    testing::TemporaryHome home_;
    std::unique_ptr<AppModel> app_;
    // Counts the previews the view asked for through the first callback.
    int previews_ = 0;
    bool previewAnswer_ = false;
    // Holds the paths of the most recent preview requested from the menu.
    std::vector<std::string> previewed_;
};

TEST_F(CategoryListViewTest, HeaderRowsSelectionKeysAndMenu)
{
    // The list and another focusable widget in one window, the other holding the keyboard.
    QWidget window;
    // Another focusable widget holds the keyboard first, so the test can see the list take it when
    // a row is chosen.
    auto* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    auto* view = new CategoryListView(*app_, FileCategory::appCaches, actions(), &window);
    view->setGeometry(0, 20, 700, 400);
    window.resize(700, 420);
    window.show();
    other->setFocus();
    ASSERT_EQ(window.focusWidget(), other);
    CategoryList& list = view->list();
    const std::vector<CategoryListRow>& rows = view->model().rows();
    // Row 1 is the one targeted and row 0 the one whose menu is opened, so at least two rows are
    // needed.
    ASSERT_GE(rows.size(), 2U);
    EXPECT_EQ(view->objectName(), QStringLiteral("App Caches"));
    EXPECT_FALSE(view->showsEmptyState());
    // The subtitle begins with the row count, for example "7 items · " for seven rows.
    EXPECT_TRUE(view->subtitle().startsWith(QString::number(rows.size()) + QStringLiteral(" items · ")));

    // Choosing a row targets it and gives the list the keyboard.
    list.selectionModel()->setCurrentIndex(list.model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(app_->target().has_value());
    EXPECT_EQ(app_->target()->path, rows[1].instance.path);
    EXPECT_EQ(window.focusWidget(), &list);

    // Delete and Backspace stage and unstage the target; Space asks for a preview.
    press(&list, Qt::Key_Delete);
    // Staging shows both in the app's staging index and in the view's own row state.
    EXPECT_EQ(app_->staging().index().state(rows[1].instance.path), StagedState::staged);
    EXPECT_EQ(view->model().rows()[1].stagedState, StagedState::staged);
    press(&list, Qt::Key_Backspace);
    EXPECT_EQ(app_->staging().index().state(rows[1].instance.path), StagedState::notStaged);
    press(&list, Qt::Key_Space);
    EXPECT_EQ(previews_, 1);

    // The menu of a row, then of empty space.
    std::unique_ptr<QMenu> menu(list.makeMenu({rows[0].instance.path}, &list));
    // The indexes triggered below depend on this order: 0 is Preview, 1 is Show in Tree, 2 the
    // separator, 3 the staging entry.
    EXPECT_EQ(titles(*menu),
        (QStringList {QStringLiteral("Preview"), QStringLiteral("Show in Tree"), QStringLiteral("—"),
            QStringLiteral("Stage for Deletion")}));
    menu->actions().at(0)->trigger();
    EXPECT_EQ(previewed_, std::vector<std::string> {rows[0].instance.path});
    menu->actions().at(3)->trigger();
    EXPECT_EQ(app_->staging().index().state(rows[0].instance.path), StagedState::staged);
    // A menu built once the row is staged ends with Unstage instead of Stage for Deletion.
    std::unique_ptr<QMenu> staged(list.makeMenu({rows[0].instance.path}, &list));
    EXPECT_EQ(titles(*staged).last(), QStringLiteral("Unstage"));
    // A menu asked for with no paths, as for empty space, has no entries.
    EXPECT_TRUE(std::unique_ptr<QMenu>(list.makeMenu({}, &list))->isEmpty());

    // "Show in Tree" goes to the outline with the item as the target.
    menu->actions().at(1)->trigger();
    // The first menu is still usable after staging, and its Show in Tree switches the sidebar and
    // mode and targets the row's path.
    EXPECT_EQ(app_->sidebarSelection(), SidebarItem::places());
    EXPECT_EQ(app_->mainMode(), MainMode::tree);
    EXPECT_EQ(app_->target()->path, rows[0].instance.path);
}

TEST_F(CategoryListViewTest, ComingOnScreenSelectsTheTargetsRowWithoutTakingTheKeyboard)
{
    const std::vector<CategoryInstance> instances = app_->session().instancesInCategory(FileCategory::appCaches);
    ASSERT_GE(instances.size(), 3U);
    // The target is chosen before the view exists, so the view has to pick it up when it is built.
    app_->selectInstance(instances[2]);
    QWidget window;
    auto* other = new QWidget(&window);
    other->setFocusPolicy(Qt::StrongFocus);
    window.show();
    // The keyboard is given to the other widget before the view is made, to show that a view
    // coming on screen leaves it there.
    other->setFocus();
    auto* shown = new CategoryListView(*app_, FileCategory::appCaches, actions(), &window);
    shown->show();
    CategoryListView& view = *shown;
    const QModelIndexList selected = view.list().selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().row(), 2);
    EXPECT_EQ(view.model().selection(), instances[2].path);
    EXPECT_EQ(window.focusWidget(), other);

    // Rows rebuilt under the selection keep it on its path.
    app_->session().removePaths({instances[0].path});
    ASSERT_EQ(view.list().selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(view.list().selectionModel()->selectedRows().front().row(), 1);
}

TEST_F(CategoryListViewTest, ShownWithNothingHoldingTheKeyboardItTakesItAndDownSelectsTheFirstRow)
{
    // With no target and no focused widget, the view takes the keyboard itself but selects
    // nothing.
    app_->setTarget(std::nullopt);
    QWidget window;
    window.show();
    ASSERT_EQ(window.focusWidget(), nullptr);
    auto* view = new CategoryListView(*app_, FileCategory::appCaches, actions(), &window);
    view->show();
    EXPECT_EQ(window.focusWidget(), &view->list());
    EXPECT_TRUE(view->list().selectionModel()->selectedRows().isEmpty());
    // Down with no current row selects the first row, and that selection sets the target.
    press(&view->list(), Qt::Key_Down);
    ASSERT_TRUE(app_->target().has_value());
    EXPECT_EQ(app_->target()->path, view->model().rows().front().instance.path);
}

TEST_F(CategoryListViewTest, ACategoryWithoutInstancesShowsTheEmptyState)
{
    // Picks the first category in allFileCategories order that the fixture scan left empty; the
    // test needs at least one.
    std::optional<FileCategory> empty;
    for (FileCategory category : allFileCategories) {
        if (app_->session().instancesInCategory(category).empty()) {
            empty = category;
            break;
        }
    }
    ASSERT_TRUE(empty.has_value());
    CategoryListView view(*app_, *empty, actions());
    view.show();
    EXPECT_TRUE(view.showsEmptyState());
    EXPECT_TRUE(view.subtitle().startsWith(QStringLiteral("0 items · ")));
    const auto* title = view.findChild<QLabel*>(QStringLiteral("unavailableTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), categoryListEmptyTitle(*empty));
}

} // namespace
} // namespace bytemere
