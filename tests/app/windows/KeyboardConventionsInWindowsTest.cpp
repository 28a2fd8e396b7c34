// The application's windows answer the keyboard alike: Return presses the toolbar's and the panes' buttons,
// the arrows stay in the toolbar, and Shift+F10 opens every list's context menu.
#include "app/model/app/AppModel.h"
#include "app/model/app/SidebarItem.h"
#include "app/model/app/StagingModel.h"
#include "app/recommendations/CreateRecognizerSheet.h"
#include "app/recommendations/RecommendationSummaryView.h"
#include "app/widgets/KeyboardConventions.h"
#include "app/windows/BytemereApp.h"
#include "app/windows/MainWindow.h"
#include "app/windows/UnreadableFoldersView.h"

#include "tests/app/windows/LaunchedApp.h"
#include "tests/support/PopupCatcher.h"
#include "tests/support/QtWidgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QPointer>
#include <QPushButton>
#include <QListWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

class KeysInWindowsTest : public testing::LaunchedApp {
protected:
    MainWindow* showMainWindow()
    {
        app_ = launch();
        MainWindow* window = mainWindow(*app_);
        if (window != nullptr) {
            window->show();
            QApplication::setActiveWindow(window);
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        return window;
    }

    // Shows `selection` and lets its deferred rebuilds and shows run.
    void select(const std::optional<SidebarItem>& selection)
    {
        app_->app().setSidebarSelection(selection);
        for (int turn = 0; turn < 4; ++turn) {
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Walks the outline from its first row (opening it) until the inspector shows a "Learn More…", and
    // returns that; null when none shows.
    static QAbstractButton* walkToLearnMore(MainWindow* window)
    {
        const auto shownLink = [window] {
            auto* link = window->findChild<QAbstractButton*>(QStringLiteral("learnMoreButton"));
            return link != nullptr && link->isVisible() ? link : nullptr;
        };
        window->detailView()->setFocus(Qt::TabFocusReason);
        for (int row = 0; row < 30 && shownLink() == nullptr; ++row) {
            QTest::keyClick(QApplication::focusWidget(), row == 1 ? Qt::Key_Right : Qt::Key_Down);
            QCoreApplication::processEvents();
        }
        return shownLink();
    }

    void stageTwo()
    {
        app_->app().staging().stage({{"/Users/dev/Library/Caches", QStringLiteral("Caches"), 1, true, std::nullopt,
                                         SafetyClass::regenerable, false},
            {"/Users/dev/src/webapp/node_modules", QStringLiteral("node_modules"), 1, true, std::nullopt,
                SafetyClass::usuallySafe, false}});
    }

    std::unique_ptr<BytemereApp> app_;
};

// Return presses "Move to Trash" and opens "More" in the toolbar, and presses the inspector's "Learn
// More…" and a recommendation's "Learn more", as Space does.
TEST_F(KeysInWindowsTest, ReturnPressesTheToolbarsAndThePanesButtons)
{
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);

    // An item the inspector can say more about: its "Learn More…" opens the details sheet.
    select(SidebarItem::places());
    QAbstractButton* learnMoreLink = walkToLearnMore(window);
    ASSERT_NE(learnMoreLink, nullptr);
    learnMoreLink->setFocus(Qt::TabFocusReason);
    QTest::keyClick(learnMoreLink, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
    EXPECT_EQ(QApplication::activeModalWidget()->objectName(), QStringLiteral("detailsSheet"));
    QApplication::activeModalWidget()->close();
    QCoreApplication::processEvents();

    stageTwo();
    select(SidebarItem::staged());

    auto* more = window->toolbar()->findChild<QToolButton*>(QStringLiteral("more"));
    ASSERT_NE(more, nullptr);
    more->setFocus(Qt::TabFocusReason);
    {
        const testing::PopupCatcher catcher;
        QTest::keyClick(more, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return catcher.opened() == 1; }));
        EXPECT_TRUE(catcher.titles().contains(QStringLiteral("Unstage All")));
    }

    auto* moveToTrash = window->toolbar()->findChild<QToolButton*>(QStringLiteral("moveToTrash"));
    ASSERT_NE(moveToTrash, nullptr);
    moveToTrash->setFocus(Qt::TabFocusReason);
    QTest::keyClick(moveToTrash, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return app_->app().staging().pendingRemoval().has_value(); }));
    app_->app().staging().setPendingRemoval(std::nullopt);

    // A recommendation whose recognizer has a page to read.
    const std::vector<Recommendation> recommendations = app_->app().recommendations(false);
    const auto withPage = std::find_if(recommendations.begin(), recommendations.end(),
        [](const Recommendation& recommendation) { return recommendation.rule.urlValue().has_value(); });
    ASSERT_NE(withPage, recommendations.end());
    select(SidebarItem::forRecommendation(withPage->rule.id));
    auto* summary = qobject_cast<RecommendationSummaryView*>(window->detailView());
    ASSERT_NE(summary, nullptr);
    // Only told, not opened in a browser.
    QObject::disconnect(summary, &RecommendationSummaryView::learnMoreRequested, nullptr, nullptr);
    const testing::SignalCount learnMore(summary, &RecommendationSummaryView::learnMoreRequested);
    auto* link = summary->findChild<QToolButton*>(QStringLiteral("learnMore"));
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->isVisible());
    link->setFocus(Qt::TabFocusReason);
    QTest::keyClick(link, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return learnMore.count() == 1; }));
}

// With "More" holding the keyboard after its menu closed, the arrows go along the toolbar and stop at its
// ends: the sidebar's list never gets the keyboard, so the view stays.
TEST_F(KeysInWindowsTest, TheArrowsNeverLeaveTheToolbar)
{
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    stageTwo();
    select(SidebarItem::staged());
    auto* more = window->toolbar()->findChild<QToolButton*>(QStringLiteral("more"));
    ASSERT_NE(more, nullptr);
    more->setFocus(Qt::TabFocusReason);
    {
        const testing::PopupCatcher catcher;
        QTest::keyClick(more, Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return catcher.opened() == 1; }));
    }
    // The keyboard comes back to "More" once the closed menu has let go of it. The offscreen platform
    // may leave the closed menu as the active window, where a window manager would activate the main
    // window again: the test does that itself.
    if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == more; }, 1000)) {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == more; }));
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up,
             Qt::Key_Left, Qt::Key_Left, Qt::Key_Up, Qt::Key_Left, Qt::Key_Down}) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key);
        QCoreApplication::processEvents();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_TRUE(window->toolbar()->isAncestorOf(QApplication::focusWidget()))
            << key << ": " << QApplication::focusWidget()->metaObject()->className() << " "
            << QApplication::focusWidget()->objectName().toStdString();
    }
    EXPECT_EQ(app_->app().sidebarSelection(), std::optional(SidebarItem::staged()));
}

// Shift+F10 opens the context menu of the current row of every list that has one, as the Menu key does.
TEST_F(KeysInWindowsTest, ShiftF10OpensEveryListsRowMenu)
{
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    const struct {
        const char* name;
        std::optional<SidebarItem> selection;
    } cases[] = {
        {"outline", SidebarItem::places()},
        {"recommendations", SidebarItem::recommendations()},
        {"recommendation", SidebarItem::forRecommendation("build.node.modules")},
        {"category", SidebarItem::forCategory(FileCategory::appCaches)},
        {"staged", SidebarItem::staged()},
    };
    for (const auto& [name, selection] : cases) {
        SCOPED_TRACE(name);
        if (selection == SidebarItem::staged()) {
            stageTwo();
        }
        select(selection);
        QAbstractItemView* list = nullptr;
        for (auto* candidate : window->detailView()->findChildren<QAbstractItemView*>()) {
            if (candidate->isVisible() && candidate->model() != nullptr && candidate->model()->rowCount() > 0) {
                list = candidate;
                break;
            }
        }
        ASSERT_NE(list, nullptr);
        list->setFocus(Qt::TabFocusReason);
        list->setCurrentIndex(list->model()->index(0, 0));
        const testing::PopupCatcher catcher;
        QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return catcher.opened() == 1; }));
        EXPECT_FALSE(catcher.titles().isEmpty());
    }
}

// Return in a sheet presses its default button ("Done", "Save") whatever other button holds the keyboard:
// "Copy", "Copy Paths" and "Cancel" act on Space or a click only.
TEST_F(KeysInWindowsTest, ReturnInASheetPressesItsDefaultButton)
{
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    const auto button = [](QWidget& sheet, const QString& text) -> QPushButton* {
        for (auto* candidate : sheet.findChildren<QPushButton*>()) {
            if (candidate->text() == text) {
                return candidate;
            }
        }
        return nullptr;
    };
    // Return on `other` of `sheet`: its default acted when `acted` holds, and `other` did not.
    const auto returnOn = [&](QWidget* sheet, const QString& other, const std::function<bool()>& acted) {
        ASSERT_NE(sheet, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([sheet] { return sheet->isVisible(); }));
        QApplication::setActiveWindow(sheet);
        QPushButton* pressed = button(*sheet, other);
        ASSERT_NE(pressed, nullptr);
        const testing::SignalCount clicks(pressed, &QPushButton::clicked);
        QApplication::clipboard()->setText(QStringLiteral("untouched"));
        pressed->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pressed, Qt::Key_Return);
        EXPECT_TRUE(QTest::qWaitFor(acted));
        QCoreApplication::processEvents();
        EXPECT_EQ(clicks.count(), 0);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("untouched"));
    };

    window->showUnreadableFolders();
    const QPointer<QWidget> unreadable = window->unreadableSheet();
    returnOn(unreadable, QStringLiteral("Copy Paths"), [&] { return unreadable.isNull() || !unreadable->isVisible(); });

    QPointer<CreateRecognizerSheet> recognizer = openCreateRecognizerSheet(window, app_->app(),
        RecognizerTarget {"/Users/dev/src/webapp/node_modules", "node_modules", true});
    returnOn(recognizer, QStringLiteral("Cancel"), [&] { return recognizer.isNull() || recognizer->isSaving(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return recognizer.isNull(); }, 10000));

    // The details sheet of an item the inspector can say more about, from its "Learn More…".
    select(SidebarItem::places());
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QAbstractButton* learnMoreLink = walkToLearnMore(window);
    ASSERT_NE(learnMoreLink, nullptr);
    learnMoreLink->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
    const QPointer<QWidget> details = QApplication::activeModalWidget();
    returnOn(details, QStringLiteral("Copy"), [&] { return details.isNull() || !details->isVisible(); });
}

TEST(KeysInSheetsTest, ShiftF10OpensAnUnreadableFoldersMenu)
{
    testing::widgetApplication();
    const KeyboardConventions keys;
    UnreadableFoldersView sheet("/home/me");
    sheet.setFolders({"/home/me/private", "/srv/locked"}, 2);
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    QListWidget* list = sheet.list();
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentRow(1);
    const testing::PopupCatcher catcher;
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return catcher.opened() == 1; }));
    EXPECT_EQ(catcher.titles(), QStringList {QStringLiteral("Copy Path")});
}

} // namespace
} // namespace bytemere
