/*
 * Drives the whole application through BytemereApp, built over a temporary home from an AppModel
 * read from an environment map, and checks what its windows show and do. MainWindowTest builds
 * that map from the home's folders plus an optional fixture name, and makeApp returns an app that
 * has not started: each test calls start() itself, then usually waits for
 * ScanSessionModel::scanFinished before looking at the main window. The free helpers watch the
 * top-level QMessageBox alerts, so the notice tests can check that one alert stands over the
 * window the user has. MainWindowKeyboardTest adds a shown, active main window over the
 * busy-developer fixture and a settling loop for deferred work. The tests that listen on the
 * accessibility bus skip themselves when no bus is active.
 */
#include "app/model/app/AppModel.h"
#include "app/model/app/Settings.h"
#include "app/model/app/SidebarItem.h"
#include "app/model/app/StagingModel.h"
#include "app/model/common/FocusRingColors.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/model/recommendations/RecommendationsModel.h"
#include "app/recommendations/RecommendationSummaryView.h"
#include "app/recommendations/RecommendationsView.h"
#include "app/staging/StagedItemsView.h"
#include "app/widgets/FocusRing.h"
#include "app/widgets/PlaceholderView.h"
#include "app/widgets/RowAccessibility.h"
#include "app/widgets/WindowPlacement.h"
#include "app/windows/ApplicationMenus.h"
#include "app/windows/BytemereApp.h"
#include "app/windows/MainWindow.h"
#include "app/windows/ModePicker.h"
#include "app/windows/NoticePresenter.h"
#include "app/windows/ScanStatusFooter.h"
#include "app/windows/SidebarView.h"
#include "app/windows/WelcomeWindow.h"

#include "core/decisions/StagingStore.h"

#include "tests/support/HeardAccessibility.h"
#include "tests/support/QtEvents.h"
#include "tests/support/QtWidgets.h"
#include "tests/support/TemporaryFolder.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Fixture for the window tests. Each test makes its own app as a local, which is destroyed at the
// end of the test body and so before home_.
class MainWindowTest : public ::testing::Test {
protected:
    // Makes sure a QApplication exists, and creates the tmp folder TMPDIR points at and a docs
    // folder in the home.
    MainWindowTest()
    {
        testing::widgetApplication();
        std::filesystem::create_directories(home_.folder() / "tmp");
        std::filesystem::create_directories(home_.home() + "/docs");
    }

    // Without a fixture no BYTEMERE_FIXTURE is set, and the app starts on the welcome window, as
    // NormalLaunchOpensOnlyTheWelcomeWindow checks.
    [[nodiscard]] EnvironmentMap environment(const std::optional<std::string>& fixture = std::nullopt) const
    {
        EnvironmentMap environment {
            {"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()}, {"TMPDIR", home_.folder() / "tmp"}};
        if (fixture) {
            environment["BYTEMERE_FIXTURE"] = *fixture;
        }
        return environment;
    }

    // `launch` adds launch options (BYTEMERE_VIEW, BYTEMERE_STAGE) to the fixture's environment.
    std::unique_ptr<BytemereApp> makeApp(
        const std::optional<std::string>& fixture = std::nullopt, const EnvironmentMap& launch = {})
    {
        // The launch options are added to the same map that carries the home and fixture
        // variables.
        EnvironmentMap launched = environment(fixture);
        launched.insert(launch.begin(), launch.end());
        // The app is built but not started; each test calls start() when it is ready.
        return std::make_unique<BytemereApp>(AppModel::makeFromEnvironment(launched),
            std::make_unique<Settings>(QString::fromStdString(home_.folder() / "settings.ini")),
            defaultMainWindowParts(), false);
    }

    // The placeholder's title when the pane is one, else the pane's object name; the tests compare
    // both against titles such as "Tree" or "Logs".
    static QString detailTitle(const MainWindow& window)
    {
        const auto* placeholder = qobject_cast<const PlaceholderView*>(window.detailView());
        return placeholder != nullptr ? placeholder->title() : window.detailView()->objectName();
    }

    // Delivers posted deferred deletions only, which processEvents does not handle, so closed
    // windows and replaced views are freed at once.
    static void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Every main window in existence, shown or not.
    static std::vector<MainWindow*> mainWindows()
    {
        std::vector<MainWindow*> windows;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* window = qobject_cast<MainWindow*>(widget)) {
                windows.push_back(window);
            }
        }
        return windows;
    }

    static bool waitForMainWindowAhead(const BytemereApp& app)
    {
        // Build-ahead runs piece by piece across event loop turns; the wait allows up to ten
        // seconds.
        return QTest::qWaitFor([&] { return app.hasMainWindowAhead(); }, 10000);
    }

    // What a window shows: every widget with its place, state and text, and every menu command.
    static QStringList contents(const MainWindow& window)
    {
        QStringList lines;
        for (const QWidget* widget : window.findChildren<QWidget*>()) {
            // isVisibleTo(&window) asks whether the widget would show with the window, so the
            // snapshot does not depend on the window's own shown state.
            if (!widget->isVisibleTo(&window)) {
                continue;
            }
            // One line per widget: class, object name, position and size, and whether it is
            // enabled; labels and buttons add their text in quotes.
            QString line = QStringLiteral("%1 %2 %3 enabled=%4")
                               .arg(QString::fromLatin1(widget->metaObject()->className()), widget->objectName())
                               .arg(QStringLiteral("%1,%2 %3x%4")
                                        .arg(widget->x())
                                        .arg(widget->y())
                                        .arg(widget->width())
                                        .arg(widget->height()))
                               .arg(widget->isEnabled());
            if (const auto* label = qobject_cast<const QLabel*>(widget)) {
                line += QStringLiteral(" \"") + label->text() + QLatin1Char('"');
            } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
                line += QStringLiteral(" \"") + button->text() + QLatin1Char('"');
            }
            lines.append(line);
        }
        // Each menu bar entry is taken to hold a menu; each of its actions adds a line with its
        // state and shortcut.
        for (QAction* menu : window.menuBar()->actions()) {
            for (const QAction* action : menu->menu()->actions()) {
                lines.append(QStringLiteral("%1 > %2 enabled=%3 checked=%4 visible=%5 %6")
                                 .arg(menu->text(), action->text())
                                 .arg(action->isEnabled())
                                 .arg(action->isChecked())
                                 .arg(action->isVisible())
                                 .arg(action->shortcut().toString()));
            }
        }
        return lines;
    }

    testing::TemporaryHome home_;
};

TEST_F(MainWindowTest, NormalLaunchOpensOnlyTheWelcomeWindow)
{
    const auto app = makeApp();
    app->start();
    // Only the welcome window is open, with no main window beside it.
    EXPECT_EQ(app->windows().openWindows(), QStringList {WindowID::welcome});
    auto* welcome = qobject_cast<WelcomeWindow*>(app->windows().window(WindowID::welcome));
    ASSERT_NE(welcome, nullptr);
    EXPECT_EQ(welcome->windowTitle(), QStringLiteral("Welcome to Bytemere"));
}

TEST_F(MainWindowTest, StartingAScanSwapsTheWindowsAndResetsTheNavigation)
{
    const auto app = makeApp();
    app->start();
    app->app().setSidebarSelection(SidebarItem::staged());
    // A non-default selection and scope beforehand, so that their reset by the scan can be seen.
    app->app().setScopeNodeID(7);
    app->startScan(home_.home());
    // Frees the welcome window that the scan closed before the window list is read.
    settle();
    EXPECT_EQ(app->windows().openWindows(), QStringList {WindowID::main});
    EXPECT_EQ(app->app().sidebarSelection(), SidebarItem::places());
    EXPECT_EQ(app->app().scopeNodeID(), std::nullopt);

    auto* window = qobject_cast<MainWindow*>(app->windows().window(WindowID::main));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Bytemere"));
    // The minimum content size, or what the screen leaves of it.
    const QSize room = windowPlacement::room(window->screen()->availableGeometry());
    const int chrome = window->menuBar()->sizeHint().height() + window->toolbar()->sizeHint().height();
    EXPECT_EQ(window->splitter()->minimumSize().width(), std::min(900, room.width()));
    EXPECT_EQ(window->splitter()->minimumSize().height(), std::min(560, room.height() - chrome));
    EXPECT_EQ(window->sidebarColumn()->minimumWidth(), 220);
    EXPECT_EQ(window->inspectorColumn()->minimumWidth(), 280);
    EXPECT_EQ(window->inspectorColumn()->maximumWidth(), 420);

    // The scan may still run when the window opens: the pane then shows scanning, and the test
    // waits for the scan to end before checking the mode view.
    if (!app->app().session().hasRoot()) {
        EXPECT_EQ(window->detailContent().kind, DetailContent::Kind::scanning);
        ASSERT_TRUE(testing::waitForSignal(&app->app().session(), &ScanSessionModel::scanFinished));
    }
    EXPECT_EQ(window->detailContent().kind, DetailContent::Kind::mode);
    // After the scan the pane shows the mode view; the default mode's title is "Tree".
    EXPECT_EQ(detailTitle(*window), QStringLiteral("Tree"));
}

TEST_F(MainWindowTest, ClosingTheMainWindowEndsTheScanAndReopensWelcome)
{
    // With a fixture the app goes straight to the main window and scans the fixture.
    const auto app = makeApp("busy-developer");
    app->start();
    EXPECT_EQ(app->windows().openWindows(), QStringList {WindowID::main});
    ASSERT_TRUE(testing::waitForSignal(&app->app().session(), &ScanSessionModel::scanFinished));
    ASSERT_TRUE(app->app().session().hasRoot());

    // Minimising is not closing: the scan stays.
    QWidget* window = app->windows().window(WindowID::main);
    // A minimized window is still open; the scan must survive it.
    window->showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(app->app().session().hasRoot());

    window->close();
    // The window is freed before the session and window list are checked.
    settle();
    EXPECT_FALSE(app->app().session().hasRoot());
    EXPECT_EQ(app->windows().openWindows(), QStringList {WindowID::welcome});
}

TEST_F(MainWindowTest, QuittingKeepsTheScanAndOpensNothing)
{
    const auto app = makeApp("busy-developer");
    app->start();
    ASSERT_TRUE(testing::waitForSignal(&app->app().session(), &ScanSessionModel::scanFinished));
    // Terminating is set before dismissing, so closing the main window counts as quitting: the
    // scan stays and no welcome window opens.
    app->windows().setTerminating();
    app->windows().dismiss(WindowID::main);
    settle();
    EXPECT_TRUE(app->app().session().hasRoot());
    EXPECT_TRUE(app->windows().openWindows().isEmpty());
}

TEST_F(MainWindowTest, EachSidebarSelectionShowsItsView)
{
    const auto app = makeApp("busy-developer");
    app->start();
    ASSERT_TRUE(testing::waitForSignal(&app->app().session(), &ScanSessionModel::scanFinished));
    auto* window = qobject_cast<MainWindow*>(app->windows().window(WindowID::main));
    ASSERT_NE(window, nullptr);
    AppModel& model = app->app();

    struct Case {
        std::optional<SidebarItem> selection;
        QString title;
        bool picker;
    };
    // Only the Places selection shows the mode picker; no selection shows the Tree view without
    // one. A markup-bearing rule id still gets the plain title "Recommendation".
    const Case cases[] = {
        {SidebarItem::places(), QStringLiteral("Tree"), true},
        {std::nullopt, QStringLiteral("Tree"), false},
        {SidebarItem::recommendations(), QStringLiteral("Recommendations"), false},
        {SidebarItem::staged(), QStringLiteral("Staged"), false},
        {SidebarItem::forCategory(FileCategory::logs), QStringLiteral("Logs"), false},
        {SidebarItem::forRecommendation("<b>rule</b>"), QStringLiteral("Recommendation"), false},
    };
    for (const Case& c : cases) {
        model.setSidebarSelection(c.selection);
        settle();
        EXPECT_EQ(detailTitle(*window), c.title);
        // The picker counts as shown when it lists any titles.
        EXPECT_EQ(!window->modePickerTitles().isEmpty(), c.picker) << c.title.toStdString();
    }

    model.setSidebarSelection(SidebarItem::places());
    // Switching the mode under Places changes the pane to the "Treemap" view; the check runs
    // without a settle in between.
    model.setMainMode(MainMode::blocks);
    EXPECT_EQ(detailTitle(*window), QStringLiteral("Treemap"));
}

// The inspector's body leaving with the view it belonged to tells a screen reader nothing of its objects:
// it would ask after them when they are gone.
TEST_F(MainWindowTest, NothingIsToldOfObjectsLeavingOnTheBus)
{
    if (!testing::accessibilityActive()) {
        // The skip message names the script that runs this test with a bus.
        GTEST_SKIP() << "no accessibility bus: tests/scripts/with-accessibility-bus runs this";
    }
    const auto app = makeApp("busy-developer");
    app->start();
    ASSERT_TRUE(testing::waitForSignal(&app->app().session(), &ScanSessionModel::scanFinished));
    AppModel& model = app->app();
    for (const SidebarItem& selection :
        {SidebarItem::staged(), SidebarItem::recommendations(), SidebarItem::places()}) {
        // Records accessibility events while alive; each selection gets a fresh recorder, so total
        // and gone count that selection's events only.
        const testing::HeardAccessibility heard;
        model.setSidebarSelection(selection);
        settle();
        // A positive total shows the recorder heard the switch at all, so a gone count of zero
        // means something.
        EXPECT_GT(testing::HeardAccessibility::total(), 0);
        EXPECT_EQ(testing::HeardAccessibility::gone(), 0) << static_cast<int>(selection.kind);
    }
}

TEST_F(MainWindowTest, AnotherRecommendationKeepsThePaneAndEmptiesItsSelection)
{
    const auto app = makeApp("busy-developer");
    app->start();
    ASSERT_TRUE(testing::waitForSignal(&app->app().session(), &ScanSessionModel::scanFinished));
    auto* window = qobject_cast<MainWindow*>(app->windows().window(WindowID::main));
    ASSERT_NE(window, nullptr);
    AppModel& model = app->app();
    const std::vector<Recommendation> groups = model.recommendations(false);
    // A recommendation with two or more instances, so that a two-item selection can be made in its
    // pane.
    const auto several = std::find_if(
        groups.begin(), groups.end(), [](const Recommendation& group) { return group.instances.size() >= 2; });
    ASSERT_NE(several, groups.end());
    const Recommendation& first = *several;
    // The second recommendation is taken from the other end of the list. Example: with groups A,
    // B, C, if A has several instances the second is C, else A; the assertion below stops when
    // both are the same.
    const Recommendation& second = several == groups.begin() ? groups.back() : groups.front();
    ASSERT_NE(first.id(), second.id());

    model.setSidebarSelection(SidebarItem::forRecommendation(first.rule.id));
    settle();
    auto* pane = qobject_cast<RecommendationSummaryView*>(window->detailView());
    ASSERT_NE(pane, nullptr);
    pane->model().setSelection({first.instances[0].path, first.instances[1].path});
    // The pane's selection of two paths is also the model's multi-selection.
    ASSERT_EQ(model.multiSelection().size(), 2U);
    // The inspector shows an item of the recommendation chosen next.
    model.selectInstance(second.instances.front());

    model.setSidebarSelection(SidebarItem::forRecommendation(second.rule.id));
    settle();
    // The same pane object is reused for the other recommendation, and only its rule, its
    // selection and the model's multi-selection change.
    EXPECT_EQ(window->detailView(), pane);
    EXPECT_EQ(pane->model().ruleID(), second.rule.id);
    EXPECT_TRUE(pane->model().selection().empty());
    EXPECT_TRUE(pane->list().selectionModel()->selectedIndexes().isEmpty());
    EXPECT_TRUE(model.multiSelection().empty());
    // The instance chosen before the switch stays as the inspector's target.
    EXPECT_EQ(model.target()->path, second.instances.front().path);
}

TEST_F(MainWindowTest, PickerOffersExperimentalModesBySettingOrWhileCurrent)
{
    const auto app = makeApp("busy-developer");
    app->start();
    auto* window = qobject_cast<MainWindow*>(app->windows().window(WindowID::main));
    ASSERT_NE(window, nullptr);
    AppModel& model = app->app();
    Settings& settings = app->settings();

    // The default picker has the two non-experimental modes.
    EXPECT_EQ(window->modePickerTitles(), (QStringList {QStringLiteral("Tree"), QStringLiteral("Treemap")}));
    // Choosing the map mode adds its segment, "Voronoi", while it is the current mode, with the
    // setting off.
    model.setMainMode(MainMode::map);
    EXPECT_EQ(window->modePickerTitles(),
        (QStringList {QStringLiteral("Tree"), QStringLiteral("Treemap"), QStringLiteral("Voronoi")}));

    settings.setShowExperimentalViews(true);
    model.setMainMode(MainMode::icicle);
    // With the setting on, the picker has four modes, icicle among them.
    EXPECT_EQ(window->modePickerTitles().size(), 4);
    settings.setShowExperimentalViews(false);
    // Turning the setting off while an experimental mode is current falls back to the blocks mode,
    // and the extra segments go.
    EXPECT_EQ(model.mainMode(), MainMode::blocks);
    EXPECT_EQ(window->modePickerTitles(), (QStringList {QStringLiteral("Tree"), QStringLiteral("Treemap")}));

    model.setMainMode(MainMode::tree);
    settings.setShowExperimentalViews(true);
    settings.setShowExperimentalViews(false);
    // A non-experimental mode is kept across the setting turning on and off.
    EXPECT_EQ(model.mainMode(), MainMode::tree);
}

TEST_F(MainWindowTest, ColumnsFollowTheSettingsAndTheButtonsStoreThem)
{
    const auto app = makeApp("busy-developer");
    app->start();
    auto* window = qobject_cast<MainWindow*>(app->windows().window(WindowID::main));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->inspectorColumn()->isVisible());
    // The toolbar action writes the setting and hides the column at once.
    window->inspectorAction()->trigger();
    EXPECT_FALSE(app->settings().inspectorVisible());
    EXPECT_FALSE(window->inspectorColumn()->isVisible());
    // The other direction: a changed setting hides the sidebar and unchecks its action.
    app->settings().setSidebarVisible(false);
    EXPECT_FALSE(window->sidebarColumn()->isVisible());
    EXPECT_FALSE(window->sidebarAction()->isChecked());

    // The next window opens as the settings say.
    window->close();
    settle();
    // The window built for the next scan reads both settings when it opens.
    app->startScan(home_.home());
    auto* next = qobject_cast<MainWindow*>(app->windows().window(WindowID::main));
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->inspectorColumn()->isVisible());
    EXPECT_FALSE(next->sidebarColumn()->isVisible());
}

TEST_F(MainWindowTest, StagingNoticeShowsOneAlertAndOkClearsIt)
{
    const auto app = makeApp("busy-developer");
    app->start();
    auto* window = qobject_cast<MainWindow*>(app->windows().window(WindowID::main));
    ASSERT_NE(window, nullptr);
    StagingModel& staging = app->app().staging();
    // The title and message carry markup on purpose: the alert must show them as text, with the
    // informative text escaped.
    staging.setNotice(StagingModel::Notice {
        QUuid::createUuid(), QStringLiteral("Can't stage <b>x</b>"), QStringLiteral("\"<img src=y>\" is protected.")});
    QMessageBox* alert = app->notices().alert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->text(), QStringLiteral("Can't stage <b>x</b>"));
    EXPECT_EQ(alert->textFormat(), Qt::PlainText);
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("&lt;img src=y&gt;")));
    // Pressing OK clears the notice in the staging model, not only the alert.
    alert->button(QMessageBox::Ok)->click();
    EXPECT_FALSE(staging.notice().has_value());
}

// The alerts on screen, whoever showed them.
std::vector<QMessageBox*> visibleAlerts()
{
    std::vector<QMessageBox*> alerts;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* alert = qobject_cast<QMessageBox*>(widget); alert != nullptr && alert->isVisible()) {
            alerts.push_back(alert);
        }
    }
    return alerts;
}

// Waits until the one alert on screen stands over `window` and says `title`.
bool waitForOneAlertOver(const NoticePresenter& notices, const QWidget* window, const QString& title)
{
    // True once there is exactly one visible alert, it is the presenter's, it stands over `window`
    // and it has `title`. The size check comes first, so a null presenter alert fails the
    // comparison before its members are used. Waits up to ten seconds.
    return QTest::qWaitFor(
        [&] {
            const std::vector<QMessageBox*> alerts = visibleAlerts();
            QMessageBox* alert = notices.alert();
            return alerts.size() == 1 && alerts.front() == alert && alert->parentWidget() == window
                && alert->text() == title;
        },
        10000);
}

// Presses OK on the presenter's alert and frees it. The ASSERT needs the function to return void,
// which gtest's fatal assertions require.
void readTheAlert(const NoticePresenter& notices)
{
    ASSERT_NE(notices.alert(), nullptr);
    notices.alert()->button(QMessageBox::Ok)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// staged.json holds the home's Documents folder by a link to the home: the check at launch takes it off
// the list before any window is up. The alert comes over the welcome window, follows the user to the
// main window when a scan starts, and goes once read. A notice already there when the main window
// opens first is shown over it too.
TEST_F(MainWindowTest, ANoticeRaisedBeforeAnyWindowShowsOnceOverTheWindowTheUserHas)
{
    // Two folders in the home, and a link to the home: staged.json names both through the link, so
    // the check at launch sees Documents by another path.
    std::filesystem::create_directories(home_.home() + "/Documents");
    std::filesystem::create_directories(home_.home() + "/Projects/old");
    const std::string link = home_.folder() / "link-to-home";
    std::filesystem::create_directory_symlink(home_.home(), link);
    std::filesystem::create_directories(home_.dataHome() + "/Bytemere");
    StagingStore(home_.dataHome() + "/Bytemere/staged.json")
        .save(StagingFile {}.adding({StagedItem {link + "/Documents", 1, 1, true, std::nullopt, SafetyClass::unknown},
            StagedItem {link + "/Projects/old", 1, 1, true, std::nullopt, SafetyClass::unknown}}));

    {
        const auto app = makeApp();
        StagingModel& staging = app->app().staging();
        ASSERT_TRUE(QTest::qWaitFor([&] { return staging.notice().has_value(); }, 10000));
        // The Documents entry is dropped at launch; the Projects/old entry, reached through the
        // same link, stays as the one item.
        EXPECT_EQ(staging.file().items.size(), 1U);
        EXPECT_EQ(staging.notice()->message.toStdString(),
            "\u201C" + link
                + "/Documents\u201D is one of your protected folders, reached here by another path. Bytemere "
                  "won't stage it, but you can stage things inside it.");
        // The title is kept now because reading the alert clears the notice later.
        const QString title = staging.notice()->title;
        // The notice was raised before start(), so no window existed when it came.
        app->start();
        QWidget* welcome = app->windows().window(WindowID::welcome);
        ASSERT_NE(welcome, nullptr);
        ASSERT_TRUE(waitForOneAlertOver(app->notices(), welcome, title));

        app->startScan(home_.home());
        QWidget* main = app->windows().window(WindowID::main);
        ASSERT_NE(main, nullptr);
        // After the scan the welcome window is gone, and the same single alert now stands over the
        // main window.
        ASSERT_TRUE(waitForOneAlertOver(app->notices(), main, title));
        readTheAlert(app->notices());
        EXPECT_FALSE(staging.notice());
        // Reading the alert clears the notice and leaves no alert on screen.
        EXPECT_TRUE(visibleAlerts().empty());
    }

    // The first app's block has ended, so this second app starts alone; its fixture opens the main
    // window on start.
    const auto app = makeApp("busy-developer");
    app->app().staging().setNotice(StagingModel::Notice {
        QUuid::createUuid(), QStringLiteral("Raised first"), QStringLiteral("Before the window.")});
    app->start();
    ASSERT_TRUE(
        waitForOneAlertOver(app->notices(), app->windows().window(WindowID::main), QStringLiteral("Raised first")));
    readTheAlert(app->notices());
    EXPECT_FALSE(app->app().staging().notice());
}

// Every window is minimized when a notice is raised: it waits, and shows once when the user restores one.
TEST_F(MainWindowTest, ANoticeRaisedWhileEveryWindowIsMinimizedShowsOnRestore)
{
    const auto app = makeApp("busy-developer");
    app->start();
    QWidget* main = app->windows().window(WindowID::main);
    ASSERT_NE(main, nullptr);
    // Every open window, welcome and main alike, is minimized, and each is waited for before the
    // notice is raised.
    for (const QString& id : app->windows().openWindows()) {
        QWidget* window = app->windows().window(id);
        window->showMinimized();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMinimized(); })) << id.toStdString();
    }
    app->app().staging().setNotice(StagingModel::Notice {
        QUuid::createUuid(), QStringLiteral("Raised while away"), QStringLiteral("Every window was minimized.")});
    QCoreApplication::processEvents();
    // No alert is shown while every window is minimized.
    EXPECT_EQ(app->notices().alert(), nullptr);

    // Restoring the main window brings the waiting alert over it, once.
    main->showNormal();
    ASSERT_TRUE(waitForOneAlertOver(app->notices(), main, QStringLiteral("Raised while away")));
    readTheAlert(app->notices());
    EXPECT_FALSE(app->app().staging().notice());
}

// The recognizers are switched while no scan is open, and their file cannot be written: with only the
// welcome window open, then with the settings open beside it.
TEST_F(MainWindowTest, ARecognizerSaveThatFailsWithNoMainWindowIsShownOnce)
{
    // No fixture: only the welcome window is open.
    const auto app = makeApp();
    app->start();
    QWidget* welcome = app->windows().window(WindowID::welcome);
    ASSERT_NE(welcome, nullptr);
    // A file where the state folder should be: every save fails (also as root).
    std::filesystem::remove_all(home_.dataHome() + "/Bytemere");
    home_.folder().write("home/.local/share/Bytemere", "a file where the folder should be");
    const QString title = QStringLiteral("Couldn\u2019t save your recognizers");

    // Changing a recognizer's state saves the recognizers, and the failing save raises the alert
    // over the welcome window.
    app->app().setRecognizerDisabled("x", false);
    ASSERT_TRUE(waitForOneAlertOver(app->notices(), welcome, title));
    readTheAlert(app->notices());
    EXPECT_FALSE(app->app().staging().notice());

    // With the settings window open too, the alert may stand over either window; the test accepts
    // both, then checks that only one alert shows.
    QWidget* settings = app->windows().open(WindowID::settings);
    ASSERT_NE(settings, nullptr);
    app->app().setRecognizerDisabled("y", false);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return app->notices().alert() != nullptr && app->notices().alert()->text() == title; }, 10000));
    QWidget* over = app->notices().alert()->parentWidget();
    EXPECT_TRUE(over == settings || over == welcome);
    ASSERT_TRUE(waitForOneAlertOver(app->notices(), over, title));
    readTheAlert(app->notices());
    EXPECT_FALSE(app->app().staging().notice());
}

// "Save as Shell Script…", then another sidebar item before the disk answers: the view that asked is gone,
// and the failure still shows, once, over the main window.
TEST_F(MainWindowTest, AScriptSaveThatAnswersAfterTheStagedViewClosedIsShownOnce)
{
    const auto app = makeApp("busy-developer");
    app->start();
    auto* window = qobject_cast<MainWindow*>(app->windows().window(WindowID::main));
    ASSERT_NE(window, nullptr);
    app->app().setSidebarSelection(SidebarItem::staged());
    // The QPointer shows below whether switching the selection freed the view.
    QPointer<StagedItemsView> view = qobject_cast<StagedItemsView*>(window->detailView());
    ASSERT_FALSE(view.isNull());
    view->saveShellScript();
    QFileDialog* dialog = view->saveScriptDialog();
    ASSERT_NE(dialog, nullptr);
    // The script goes into a folder that does not exist, so the write fails.
    dialog->selectFile(QString::fromStdString(home_.folder() / "missing/staged.sh"));
    // QFileDialog makes accept() protected; the call goes through QDialog's public accept(), and
    // virtual dispatch still runs the file dialog's own accept.
    static_cast<QDialog*>(dialog)->accept();
    // Another selection replaces the Staged view; delivering the deferred deletes frees it before
    // the failure can be reported.
    app->app().setSidebarSelection(SidebarItem::places());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(view.isNull());

    // The failure still shows once, over the main window, after the view that asked is gone.
    ASSERT_TRUE(waitForOneAlertOver(app->notices(), window, QStringLiteral("Couldn\u2019t save the script")));
    EXPECT_EQ(app->notices().alert()->icon(), QMessageBox::Warning);
    readTheAlert(app->notices());
    EXPECT_FALSE(app->app().staging().notice());
    // No script was written at the missing path.
    EXPECT_FALSE(std::filesystem::exists(home_.folder() / "missing/staged.sh"));
}

TEST_F(MainWindowTest, AScanThatCannotStartCanBeScannedAgainOrLeft)
{
    const auto app = makeApp();
    app->start();
    ScanSessionModel& session = app->app().session();
    // The folder does not exist yet, so the scan fails to start.
    const std::string folder = home_.home() + "/later";
    app->startScan(folder);
    settle();
    // The failure may already be set; waiting for the signal only when it is not avoids waiting
    // for a signal that has already fired.
    if (!session.failureMessage()) {
        ASSERT_TRUE(testing::waitForSignal(&session, &ScanSessionModel::failureMessageChanged));
    }
    auto* window = qobject_cast<MainWindow*>(app->windows().window(WindowID::main));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->detailContent().kind, DetailContent::Kind::failed);
    QAction* newScan = window->findChild<QAction*>(QStringLiteral("newScanCommand"));
    ASSERT_NE(newScan, nullptr);
    // New Scan stays enabled after a failure, so the user can leave it.
    EXPECT_TRUE(newScan->isEnabled());

    // The folder is there now: Rescan scans the folder that was asked for.
    std::filesystem::create_directories(folder + "/inside");
    ASSERT_TRUE(window->footer()->rescanButton()->isVisible());
    window->footer()->rescanButton()->click();
    // The scan is running as soon as the click returns.
    EXPECT_TRUE(session.isScanning());
    ASSERT_TRUE(testing::waitForSignal(&session, &ScanSessionModel::scanFinished));
    ASSERT_TRUE(session.hasRoot());
    EXPECT_EQ(session.root()->path(), folder);
    EXPECT_EQ(window->detailContent().kind, DetailContent::Kind::mode);

    // Gone again: the failure shows, and New Scan goes back to the welcome window.
    std::filesystem::remove_all(folder);
    window->footer()->rescanButton()->click();
    if (!session.failureMessage()) {
        ASSERT_TRUE(testing::waitForSignal(&session, &ScanSessionModel::failureMessageChanged));
    }
    // After the second failure the requested path is still the folder asked for.
    EXPECT_EQ(session.requestedPath(), std::optional<std::string>(folder));
    EXPECT_EQ(window->detailContent().kind, DetailContent::Kind::failed);
    ASSERT_TRUE(newScan->isEnabled());
    newScan->trigger();
    settle();
    EXPECT_EQ(app->windows().openWindows(), QStringList {WindowID::welcome});
    // Going back to the welcome window clears the failure message.
    EXPECT_FALSE(session.failureMessage().has_value());
}

TEST_F(MainWindowTest, TheWelcomeWindowHasTheApplicationsCommands)
{
    const auto app = makeApp();
    app->start();
    auto* welcome = qobject_cast<WelcomeWindow*>(app->windows().window(WindowID::welcome));
    ASSERT_NE(welcome, nullptr);
    ASSERT_NE(welcome->menuBar(), nullptr);
    // Maps each menu command's text to its action; separators have no text of their own and are
    // skipped.
    std::map<QString, QAction*> commands;
    for (QAction* menu : welcome->menuBar()->actions()) {
        for (QAction* action : menu->menu()->actions()) {
            if (!action->isSeparator()) {
                commands[action->text()] = action;
            }
        }
    }
    // PortableText gives the same key text on every platform, for example "Ctrl+,". "Check for
    // Updates…" has no shortcut, which prints as an empty string.
    for (const auto& [text, keys] : {std::pair {"Settings…", "Ctrl+,"}, std::pair {"Quit Bytemere", "Ctrl+Q"},
             std::pair {"Close Window", "Ctrl+W"}, std::pair {"Check for Updates…", ""}}) {
        // The ASSERT stops first because the map's operator[] below would insert a null action for
        // a missing command.
        ASSERT_TRUE(commands.contains(QString::fromUtf8(text))) << text;
        EXPECT_EQ(commands[QString::fromUtf8(text)]->shortcut().toString(QKeySequence::PortableText),
            QString::fromLatin1(keys))
            << text;
    }
    // The same commands and keys as the main window's menus.
    app->startScan(home_.home());
    settle();
    auto* window = qobject_cast<MainWindow*>(app->windows().window(WindowID::main));
    ASSERT_NE(window, nullptr);
    // The main window's Edit menu holds the very settings action of its ApplicationMenus object.
    EXPECT_TRUE(window->menu(MainWindow::Menu::edit)
                    ->actions()
                    .contains(window->findChild<ApplicationMenus*>()->settingsAction()));
    window->close();
    settle();

    welcome = qobject_cast<WelcomeWindow*>(app->windows().window(WindowID::welcome));
    ASSERT_NE(welcome, nullptr);
    // Settings opened from the welcome window opens beside it; the welcome window stays open.
    welcome->findChild<ApplicationMenus*>()->settingsAction()->trigger();
    EXPECT_TRUE(app->windows().openWindows().contains(WindowID::settings));
    EXPECT_TRUE(app->windows().openWindows().contains(WindowID::welcome));

    // The settings window has no menu bar, but Quit reaches it.
    QWidget* settingsWindow = app->windows().window(WindowID::settings);
    ASSERT_NE(settingsWindow, nullptr);
    const QList<QAction*> settingsActions = settingsWindow->actions();
    // The settings window has no menu bar, so Quit is found among its own actions by its Ctrl+Q
    // shortcut.
    const auto quit = std::find_if(settingsActions.begin(), settingsActions.end(),
        [](const QAction* action) { return action->shortcut() == QKeySequence(QStringLiteral("Ctrl+Q")); });
    ASSERT_NE(quit, settingsActions.end());
    (*quit)->trigger();
    EXPECT_TRUE(app->windows().isTerminating());
}

TEST_F(MainWindowTest, TheMainWindowBuiltAheadIsTheOneShownAndShowsWhatOneBuiltOnTheClickShows)
{
    // Launches an app, optionally waits for the main window to be built ahead, starts a scan and
    // returns a snapshot of the shown window. Null windows are reported with EXPECT and an empty
    // list, since fatal assertions cannot be used in a lambda that returns a value.
    const auto scanned = [this](bool ahead) {
        const auto app = makeApp();
        app->start();
        MainWindow* built = nullptr;
        if (ahead) {
            EXPECT_TRUE(waitForMainWindowAhead(*app));
            // Built ahead, the window exists but is hidden, and only the welcome window counts as
            // open.
            EXPECT_EQ(mainWindows().size(), 1U);
            built = mainWindows().front();
            EXPECT_FALSE(built->isVisible());
            EXPECT_EQ(app->windows().openWindows(), QStringList {WindowID::welcome});
        }
        app->startScan(home_.home());
        auto* window = qobject_cast<MainWindow*>(app->windows().window(WindowID::main));
        EXPECT_NE(window, nullptr);
        if (window == nullptr) {
            return QStringList();
        }
        if (ahead) {
            // The scan shows the window built ahead and does not build another.
            EXPECT_EQ(window, built);
        }
        EXPECT_TRUE(testing::waitForSignal(&app->app().session(), &ScanSessionModel::scanFinished));
        // The build ahead must have stopped, or a new hidden window could still appear before the
        // count below.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !app->isBuildingAhead(); }));
        // Runs every posted event, then frees what was deleted later, so the snapshot is taken of
        // a settled window.
        QCoreApplication::sendPostedEvents();
        settle();
        EXPECT_EQ(mainWindows(), std::vector<MainWindow*> {window});
        return contents(*window);
    };
    const QStringList builtOnTheClick = scanned(false);
    const QStringList builtAhead = scanned(true);
    // More than 20 lines guards against two empty snapshots comparing equal.
    EXPECT_GT(builtOnTheClick.size(), 20);
    EXPECT_EQ(builtAhead, builtOnTheClick);
}

TEST_F(MainWindowTest, AMainWindowBuiltAheadIsShownOnceAndFreedWithTheApplication)
{
    auto app = makeApp();
    app->start();
    ASSERT_TRUE(waitForMainWindowAhead(*app));
    // Two rounds: the window built ahead after the first close must behave as the first did.
    for (int scan = 0; scan < 2; ++scan) {
        SCOPED_TRACE(scan);
        MainWindow* ahead = mainWindows().front();
        app->startScan(home_.home());
        ASSERT_TRUE(testing::waitForSignal(&app->app().session(), &ScanSessionModel::scanFinished));
        settle();
        // No other window is built while this one is open, even with the welcome window beside it.
        app->windows().open(WindowID::welcome);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app->isBuildingAhead(); }));
        EXPECT_EQ(mainWindows(), std::vector<MainWindow*> {ahead});
        EXPECT_EQ(app->windows().window(WindowID::main), ahead);
        EXPECT_EQ(ahead->detailContent().kind, DetailContent::Kind::mode);

        // Closed, it goes; the next one is built while the welcome window waits.
        const QPointer<MainWindow> closed = ahead;
        ahead->close();
        settle();
        // Closing frees the window and ends the scan.
        EXPECT_TRUE(closed.isNull());
        EXPECT_FALSE(app->app().session().hasRoot());
        // Once the main window is closed, the next window is built ahead while the welcome window
        // waits.
        ASSERT_TRUE(waitForMainWindowAhead(*app));
        settle();
        ASSERT_EQ(mainWindows().size(), 1U);
        EXPECT_FALSE(mainWindows().front()->isVisible());
        EXPECT_EQ(app->windows().openWindows(), QStringList {WindowID::welcome});
    }
    // Destroying the app frees the hidden window built ahead.
    app.reset();
    settle();
    EXPECT_TRUE(mainWindows().empty());

    // Quitting while one is half built frees it too.
    app = makeApp();
    app->start();
    // Two pieces make a MainWindow object that is not yet built; destroying the app must free it
    // too.
    app->buildNextPieceAhead();
    app->buildNextPieceAhead();
    ASSERT_EQ(mainWindows().size(), 1U);
    ASSERT_FALSE(mainWindows().front()->isBuilt());
    app.reset();
    settle();
    EXPECT_TRUE(mainWindows().empty());
}

// The click that starts a scan may come at any step of the build ahead: before the window is made,
// between any two of its pieces (its native window and the bands of its buffer among them), or after the
// last. Each time the window shows at once, whole, and it is the one built ahead.
TEST_F(MainWindowTest, AClickAtAnyStepOfTheBuildAheadShowsTheMainWindow)
{
    // Counts the pieces of a whole build in a scratch app, capped at 100. The block ends that app
    // before the runs below.
    int steps = 0;
    {
        const auto app = makeApp();
        app->start();
        for (; app->isBuildingAhead() && steps < 100; ++steps) {
            app->buildNextPieceAhead();
        }
        ASSERT_TRUE(app->hasMainWindowAhead());
    }
    settle();
    // More than ten steps, so the loop below covers many points in the build.
    ASSERT_GT(steps, 10);
    // One run per point, both ends included: with 14 steps there are 15 runs, step 0 clicking
    // before any window exists and step 14 after the last piece.
    for (int step = 0; step <= steps; ++step) {
        SCOPED_TRACE(step);
        const auto app = makeApp();
        app->start();
        for (int done = 0; done < step; ++done) {
            app->buildNextPieceAhead();
        }
        const std::vector<MainWindow*> ahead = mainWindows();
        // No window exists before the first piece; after it there is exactly one.
        ASSERT_EQ(ahead.size(), step == 0 ? 0U : 1U);
        app->startScan(home_.home());
        auto* window = qobject_cast<MainWindow*>(app->windows().window(WindowID::main));
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        // The click completes a partial build at once: the window is visible and whole.
        EXPECT_TRUE(window->isBuilt());
        if (step > 0) {
            EXPECT_EQ(window, ahead.front());
        }
        EXPECT_EQ(app->windows().openWindows(), QStringList {WindowID::main});
        ASSERT_TRUE(testing::waitForSignal(&app->app().session(), &ScanSessionModel::scanFinished));
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        // After the scan the build ahead must have stopped, and only the shown window remains.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !app->isBuildingAhead(); }));
        settle();
        EXPECT_EQ(mainWindows(), std::vector<MainWindow*> {window});
        EXPECT_EQ(app->windows().window(WindowID::main), window);
    }
}

TEST_F(MainWindowTest, UnreadableSheetFollowsTheSession)
{
    // This fixture leaves folders the scan cannot read, so the footer shows its unreadable button.
    const auto app = makeApp("mostly-system");
    app->start();
    ASSERT_TRUE(testing::waitForSignal(&app->app().session(), &ScanSessionModel::scanFinished));
    auto* window = qobject_cast<MainWindow*>(app->windows().window(WindowID::main));
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->footer()->unreadableButton()->isVisible());
    window->footer()->unreadableButton()->click();
    ASSERT_NE(window->unreadableSheet(), nullptr);
    // The sheet lists one folder per inaccessible folder counted by the session; the cast makes
    // the unsigned size and the signed count comparable.
    EXPECT_EQ(static_cast<std::int64_t>(window->unreadableSheet()->folders().size()),
        app->app().session().inaccessibleCount());
    EXPECT_GE(window->unreadableSheet()->folders().size(), 1U);
}

} // namespace
} // namespace bytemere

namespace bytemere {
namespace {

// Keyboard fixture: one app at a time in app_, which is destroyed before the base's home_.
class MainWindowKeyboardTest : public MainWindowTest {
protected:
    // The main window over the busy developer's scan, shown and active, launched with `launch`.
    MainWindow* showMainWindow(const EnvironmentMap& launch = {})
    {
        // Every window of these tests shows the busy-developer scan; the launch options choose its
        // first view.
        app_ = makeApp("busy-developer", launch);
        app_->start();
        EXPECT_TRUE(testing::waitForSignal(&app_->app().session(), &ScanSessionModel::scanFinished));
        auto* window = qobject_cast<MainWindow*>(app_->windows().window(WindowID::main));
        if (window != nullptr) {
            // The window is made active so key events sent to it reach its focus widget.
            QApplication::setActiveWindow(window);
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        return window;
    }

    // Lets deferred rebuilds, shows and deletions run.
    static void settleTurns()
    {
        // Four rounds of events and deferred deletions; deferred rebuilds that chain further than
        // four would not be settled.
        for (int turn = 0; turn < 4; ++turn) {
            QCoreApplication::processEvents();
            settle();
        }
    }

    std::unique_ptr<BytemereApp> app_;
};

// Clicking a segment of the picker leaves the keyboard with the view it brings up: the arrows and
// typing go on working without a click in the view.
TEST_F(MainWindowKeyboardTest, TheViewAModeBringsUpTakesTheKeyboard)
{
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    // The segment's object name, the mode title and the view's object name are the same string,
    // which the lookup and the check below rely on.
    for (const QString& mode :
        {QStringLiteral("Treemap"), QStringLiteral("Tree"), QStringLiteral("Treemap"), QStringLiteral("Tree")}) {
        auto* segment = window->modePicker()->findChild<QToolButton*>(mode);
        ASSERT_NE(segment, nullptr);
        QTest::mouseClick(segment, Qt::LeftButton);
        settleTurns();
        ASSERT_EQ(window->detailView()->objectName(), mode);
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << mode.toStdString();
        // The keyboard must be in the view the click brought up, not on the segment that was
        // clicked.
        EXPECT_TRUE(focused == window->detailView() || window->detailView()->isAncestorOf(focused))
            << mode.toStdString() << ": " << focused->metaObject()->className();
    }
    // The Tree's list then takes the down arrow.
    QTest::keyClick(window->windowHandle(), Qt::Key_Down);
    EXPECT_TRUE(app_->app().target().has_value());
}

// After a new scan (the window closed, a folder chosen on the welcome window) and after a rescan begun from
// the view, the keyboard is in the view of the mode, whichever mode it is: never nowhere, nor left on
// the sidebar or the toolbar.
TEST_F(MainWindowKeyboardTest, AfterEveryScanTheKeyboardIsInTheModesView)
{
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_NE(app_->app().session().root(), nullptr);
    // The scanned folder, kept so each new scan and rescan covers the same tree.
    const std::string root = app_->app().session().root()->path();
    // Reads the window's own focus widget, which it keeps even when not active; it must be visible
    // and inside the mode's view.
    const auto keyboardInView = [](const MainWindow& shown) {
        const QWidget* focused = shown.focusWidget();
        return focused != nullptr && focused->isVisible()
            && (focused == shown.detailView() || shown.detailView()->isAncestorOf(focused));
    };
    for (MainMode mode : {MainMode::tree, MainMode::blocks}) {
        SCOPED_TRACE(static_cast<int>(mode));
        app_->app().setMainMode(mode);
        settleTurns();

        // A new scan from the welcome window.
        window->close();
        settle();
        ASSERT_EQ(app_->windows().openWindows(), QStringList {WindowID::welcome});
        app_->startScan(root);
        // The closed window is gone; the new scan has its own main window.
        window = qobject_cast<MainWindow*>(app_->windows().window(WindowID::main));
        ASSERT_NE(window, nullptr);
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(testing::waitForSignal(&app_->app().session(), &ScanSessionModel::scanFinished));
        settleTurns();
        ASSERT_EQ(window->detailContent().kind, DetailContent::Kind::mode);
        // The message names the class holding the keyboard, or "nowhere".
        EXPECT_TRUE(QTest::qWaitFor([&] { return keyboardInView(*window); }))
            << (window->focusWidget() != nullptr ? window->focusWidget()->metaObject()->className() : "nowhere");

        // A rescan with the keyboard in the view.
        app_->app().rescan();
        ASSERT_TRUE(testing::waitForSignal(&app_->app().session(), &ScanSessionModel::scanFinished));
        settleTurns();
        EXPECT_TRUE(QTest::qWaitFor([&] { return keyboardInView(*window); }))
            << (window->focusWidget() != nullptr ? window->focusWidget()->metaObject()->className() : "nowhere");
    }
}

// Return on the footer's Rescan keeps the keyboard in the footer: on Stop while the scan runs, on Rescan
// again once it has ended; the view does not take it.
TEST_F(MainWindowKeyboardTest, ReturnOnRescanKeepsTheKeyboardOnRescan)
{
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    QPushButton* rescan = window->footer()->rescanButton();
    ASSERT_TRUE(rescan->isVisible());
    rescan->setFocus(Qt::TabFocusReason);
    // The counter is connected before the key, so a scan finishing quickly is still counted.
    const testing::SignalCount finished(&app_->app().session(), &ScanSessionModel::scanFinished);
    QTest::keyClick(rescan, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
    settleTurns();
    // The keyboard ends on the same button, whose text follows the scan's state.
    EXPECT_EQ(QApplication::focusWidget(), rescan)
        << (QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->metaObject()->className() : "nowhere");
}

// The view picker is one stop of Tab and Shift+Tab, at its chosen segment from either side.
TEST_F(MainWindowKeyboardTest, TabAndShiftTabReachThePickersChosenSegment)
{
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    app_->app().setMainMode(MainMode::blocks);
    settleTurns();
    // In blocks mode the checked segment is "Treemap", so reaching it from either side is checked
    // against a known name.
    QWidget* chosen = window->modePicker()->checkedSegment();
    ASSERT_NE(chosen, nullptr);
    ASSERT_EQ(chosen->objectName(), QStringLiteral("Treemap"));
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "Tab" : "Shift+Tab");
        window->detailView()->setFocus(Qt::TabFocusReason);
        QStringList reached;
        // Tabs from the view until the chosen segment holds the keyboard, at most 40 presses;
        // every picker segment reached on the way is recorded.
        for (int press = 0; press < 40 && QApplication::focusWidget() != chosen; ++press) {
            QTest::keyClick(window->windowHandle(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
                forward ? Qt::NoModifier : Qt::ShiftModifier);
            QWidget* focused = QApplication::focusWidget();
            ASSERT_NE(focused, nullptr);
            if (window->modePicker()->isAncestorOf(focused)) {
                reached << focused->objectName();
            }
        }
        // Exactly one picker stop, at the chosen segment: Tab did not pass through the other
        // segments.
        EXPECT_EQ(reached, QStringList {QStringLiteral("Treemap")});
        // Tab leaves the picker from another segment the arrows reached, too.
        QTest::keyClick(window->windowHandle(), Qt::Key_Left);
        ASSERT_TRUE(window->modePicker()->isAncestorOf(QApplication::focusWidget()));
        ASSERT_NE(QApplication::focusWidget(), chosen);
        QTest::keyClick(window->windowHandle(), forward ? Qt::Key_Tab : Qt::Key_Backtab,
            forward ? Qt::NoModifier : Qt::ShiftModifier);
        EXPECT_FALSE(window->modePicker()->isAncestorOf(QApplication::focusWidget()));
    }
}

// The sidebar says its current row when it takes the keyboard (after the list itself, so that a screen
// reader says the row, not only the list), keeps each row's object with its row as others come and go, and
// names the section a row the arrow brings into another section stands in.
TEST_F(MainWindowKeyboardTest, TheSidebarTellsItsCurrentRowItsRowsAndItsSectionsOnTheBus)
{
    if (!testing::accessibilityActive()) {
        GTEST_SKIP() << "no accessibility bus: tests/scripts/with-accessibility-bus runs this";
    }
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    auto* sidebar = window->findChild<SidebarView*>(QStringLiteral("sidebar"));
    ASSERT_NE(sidebar, nullptr);
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(sidebar);
    ASSERT_NE(read, nullptr);
    // The keyboard starts outside the sidebar, so giving it to the sidebar is a change that is
    // announced.
    window->detailView()->setFocus(Qt::TabFocusReason);
    settleTurns();
    {
        const testing::HeardAccessibility heard;
        sidebar->setFocus(Qt::TabFocusReason);
        // Waits until the accessible focused row agrees with the list's current row.
        ASSERT_TRUE(QTest::qWaitFor([&] { return accessibleFocusedRow(*sidebar) == sidebar->currentRow(); }));
        QAccessibleInterface* focused = read->focusChild();
        ASSERT_NE(focused, nullptr);
        EXPECT_EQ(focused->text(QAccessible::Name), QStringLiteral("Home"));
    }

    // Rows that come and go leave the others' objects with their rows: the headings after Places and the
    // last child (a category) keep their names and roles, at their new places. The events themselves are
    // read on the bus (tests/scripts/accessibility, sidebar-rows).
    const auto children = [&] {
        std::vector<QAccessibleInterface*> found;
        for (int i = 0; i < read->childCount(); ++i) {
            found.push_back(read->child(i));
        }
        return found;
    };
    // A child's role and name, compared before and after rows change.
    const auto said = [](QAccessibleInterface* child) {
        return std::pair {static_cast<int>(child->role()), child->text(QAccessible::Name).toStdString()};
    };
    // Each kept object must still be a child, the child at its index must be itself, and it must
    // keep its role and name.
    const auto keptAtTheirRows
        = [&](const std::vector<QAccessibleInterface*>& kept, const std::vector<std::pair<int, std::string>>& were) {
              for (std::size_t i = 0; i < kept.size(); ++i) {
                  const int at = read->indexOfChild(kept[i]);
                  ASSERT_GE(at, 0) << were[i].second;
                  EXPECT_EQ(read->child(at), kept[i]);
                  EXPECT_EQ(said(kept[i]), were[i]) << "at " << at;
              }
          };
    ASSERT_GT(sidebar->count(), 4);
    const int before = sidebar->count();
    std::vector<QAccessibleInterface*> kept;
    // The headings after Places and the last child are the objects followed; the assertion below
    // checks that exactly three were found.
    for (QAccessibleInterface* child : children()) {
        if (child->role() == QAccessible::Heading && child->text(QAccessible::Name) != QStringLiteral("Places")) {
            kept.push_back(child);
        }
    }
    kept.push_back(children().back());
    ASSERT_EQ(kept.size(), 3U);
    std::vector<std::pair<int, std::string>> were;
    for (QAccessibleInterface* child : kept) {
        were.push_back(said(child));
    }
    // Staging an item adds rows to the sidebar; unstaging it removes them again.
    app_->app().staging().stage({{"/Users/dev/Library/Caches", QStringLiteral("Caches"), 1, true, std::nullopt,
        SafetyClass::regenerable, false}});
    settleTurns();
    ASSERT_GT(sidebar->count(), before);
    // The accessible children match the list's rows after each change.
    EXPECT_EQ(read->childCount(), sidebar->count());
    keptAtTheirRows(kept, were);
    app_->app().staging().unstage({"/Users/dev/Library/Caches"});
    settleTurns();
    ASSERT_EQ(sidebar->count(), before);
    EXPECT_EQ(read->childCount(), sidebar->count());
    keptAtTheirRows(kept, were);

    // Down from the last row of Places into the first recommendation: its section is told with it, once.
    sidebar->setFocus(Qt::TabFocusReason);
    // Walks down from row 0 while the next row is selectable. Example: with rows 0 to 2 selectable
    // and row 3 a heading, lastPlace is 2.
    int lastPlace = 0;
    while (lastPlace + 1 < sidebar->count() && sidebar->item(lastPlace + 1)->flags() & Qt::ItemIsSelectable) {
        ++lastPlace;
    }
    sidebar->setCurrentRow(lastPlace);
    settleTurns();
    // Down from the last place skips the heading into the first recommendation, whose description
    // names its section.
    QTest::keyClick(sidebar, Qt::Key_Down);
    QAccessibleInterface* entered = read->focusChild();
    ASSERT_NE(entered, nullptr);
    EXPECT_TRUE(entered->text(QAccessible::Description).contains(QStringLiteral("Recommendations section")))
        << entered->text(QAccessible::Description).toStdString();
    QTest::keyClick(sidebar, Qt::Key_Down);
    QAccessibleInterface* next = read->focusChild();
    ASSERT_NE(next, nullptr);
    // The next row is in the same section, so no section is named again.
    EXPECT_FALSE(next->text(QAccessible::Description).contains(QStringLiteral("section")));
}

// Each map, brought up, takes the keyboard into its canvas (where Delete and Space act) and shows the
// focus ring around it.
TEST_F(MainWindowKeyboardTest, EveryMapTakesTheKeyboardAndShowsItsRing)
{
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    // The setting is needed for the map and icicle modes, and is turned off again at the end.
    app_->settings().setShowExperimentalViews(true);
    const QColor highlight = window->palette().color(QPalette::Active, QPalette::Highlight);
    // The ring's colours come from the window's active highlight colour, at full opacity.
    const FocusRingColors ring = focusRingColors({highlight.redF(), highlight.greenF(), highlight.blueF(), 1});
    const QRgb outer = QColor::fromRgbF(
        static_cast<float>(ring.outer.red), static_cast<float>(ring.outer.green), static_cast<float>(ring.outer.blue))
                           .rgb();
    for (MainMode mode : {MainMode::blocks, MainMode::map, MainMode::icicle}) {
        SCOPED_TRACE(static_cast<int>(mode));
        app_->app().setMainMode(mode);
        settleTurns();
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(window->detailView()->isAncestorOf(focused) || focused == window->detailView());
        EXPECT_TRUE(showsFocus(*focused)) << focused->metaObject()->className();
        const QImage picture = focused->grab().toImage();
        // The middle of the top edge and of the left edge must be drawn in the ring's outer
        // colour.
        EXPECT_EQ(picture.pixel(picture.width() / 2, 0), outer);
        EXPECT_EQ(picture.pixel(0, picture.height() / 2), outer);
    }
    app_->settings().setShowExperimentalViews(false);
}

// Tab goes round every control of the Staged view and its inspector, the two removal buttons
// included, and each control shows that it has the keyboard.
TEST_F(MainWindowKeyboardTest, TabReachesEveryControlAndEachShowsItsFocus)
{
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    AppModel& model = app_->app();
    const std::string caches = "/Users/dev/Library/Caches";
    const std::string modules = "/Users/dev/src/webapp/node_modules";
    model.staging().stage({{caches, QStringLiteral("Caches"), 1, true, std::nullopt, SafetyClass::regenerable, false},
        {modules, QStringLiteral("node_modules"), 1, true, std::nullopt, SafetyClass::usuallySafe, false}});
    model.setSidebarSelection(SidebarItem::staged());
    settleTurns();

    // Round the Tab chain from where the keyboard is; each stop drawn as Tab reaches it and again once
    // Tab has moved on.
    struct Stop {
        QPointer<QWidget> widget;
        QImage focused;
    };
    std::vector<Stop> stops;
    std::vector<std::string> unmarked;
    // The first Tab sets the start of the round; the loop below ends when focus comes back to it.
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    QWidget* first = QApplication::focusWidget();
    ASSERT_NE(first, nullptr);
    QCoreApplication::processEvents();
    stops.push_back({first, first->grab().toImage()});
    // At most 60 presses; after each one, the stop just left is drawn again and compared with its
    // focused picture.
    for (int press = 0; press < 60; ++press) {
        QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        Stop& left = stops.back();
        // A stop that looks the same with and without the keyboard shows no focus and is recorded.
        if (!left.widget.isNull() && left.widget->grab().toImage() == left.focused) {
            unmarked.push_back(
                std::string(left.widget->metaObject()->className()) + " " + left.widget->objectName().toStdString());
        }
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        if (focused == first) {
            break;
        }
        stops.push_back({focused, focused->grab().toImage()});
    }
    const auto named = [&](const QString& name) {
        return std::any_of(
            stops.begin(), stops.end(), [&](const Stop& stop) { return stop.widget->objectName() == name; });
    };
    // The round must include both removal buttons, the toolbar's buttons, the staged list and the
    // sidebar.
    EXPECT_TRUE(named(QStringLiteral("moveAllToTrash")));
    EXPECT_TRUE(named(QStringLiteral("deleteAllPermanently")));
    EXPECT_TRUE(named(QStringLiteral("moveToTrash")));
    EXPECT_TRUE(named(QStringLiteral("more")));
    EXPECT_TRUE(named(QStringLiteral("stagedList")));
    EXPECT_TRUE(named(QStringLiteral("sidebar")));
    EXPECT_EQ(unmarked, std::vector<std::string> {}) << "stops that show no focus";
    // Shift-Tab goes back the same way.
    QTest::keyClick(window->windowHandle(), Qt::Key_Backtab, Qt::ShiftModifier);
    // One Shift+Tab from the first stop goes back to the last stop of the round.
    EXPECT_EQ(QApplication::focusWidget(), stops.back().widget.data());
}

// A pane launched from the sidebar leaves the keyboard there; Tab then reaches the footer's buttons and
// the pane's list, each showing its ring as it holds the keyboard. Down
// then selects the list's first row and Right opens it (the screenshots type these keys).
TEST_F(MainWindowKeyboardTest, TabFromTheSidebarReachesEachPanesListAfterTheFootersButtons)
{
    struct Case {
        std::string view;
        std::vector<QString> stops; // after the sidebar, the last being the list
        bool outline;               // Right opens the first row
    };
    // Two comma-joined paths, staged at launch so the Staged view has rows.
    const std::string staged = "/Users/dev/Library/Application Support/Steam/steamapps,/Users/dev/old-projects";
    const std::vector<Case> cases {
        {"recommendations", {"rescan", "unreadable", "recommendationList"}, true},
        {"staged", {"rescan", "unreadable", "stagedList"}, true},
        {"category:appCaches", {"rescan", "unreadable", "categoryList"}, false},
        {"recommendation:build.node.modules", {"rescan", "unreadable", "recommendationSummaryList"}, false},
    };
    for (const Case& shown : cases) {
        SCOPED_TRACE(shown.view);
        // BYTEMERE_VIEW picks the pane shown at launch.
        EnvironmentMap launch {{"BYTEMERE_VIEW", shown.view}};
        if (shown.view == "staged") {
            launch["BYTEMERE_STAGE"] = staged;
        }
        MainWindow* window = showMainWindow(launch);
        ASSERT_NE(window, nullptr);
        settleTurns();
        // The footer's buttons are named by identity, the other widgets by object name, and null
        // as "(none)".
        const auto name = [window](const QWidget* widget) {
            if (widget == window->footer()->rescanButton()) {
                return QStringLiteral("rescan");
            }
            if (widget == window->footer()->unreadableButton()) {
                return QStringLiteral("unreadable");
            }
            return widget != nullptr ? widget->objectName() : QStringLiteral("(none)");
        };
        // A pane shown at launch leaves the keyboard in the sidebar.
        ASSERT_EQ(name(QApplication::focusWidget()), QStringLiteral("sidebar"));
        std::vector<QString> stops;
        // One Tab per expected stop; each stop must show that it holds the keyboard.
        for (std::size_t press = 0; press < shown.stops.size(); ++press) {
            QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
            QWidget* focused = QApplication::focusWidget();
            stops.push_back(name(focused));
            EXPECT_TRUE(focused != nullptr && showsFocus(*focused)) << name(focused).toStdString();
        }
        ASSERT_EQ(stops, shown.stops);

        auto* list = qobject_cast<QAbstractItemView*>(QApplication::focusWidget());
        ASSERT_NE(list, nullptr);
        QTest::keyClick(window->windowHandle(), Qt::Key_Down);
        // Down keeps the keyboard in the list and selects its first row.
        EXPECT_EQ(QApplication::focusWidget(), list);
        const QModelIndexList selected = list->selectionModel()->selectedRows();
        ASSERT_EQ(selected.size(), 1);
        EXPECT_EQ(selected.front().row(), 0);
        // In an outline, Right opens the first row, and the model's count of top-level rows grows.
        if (shown.outline) {
            const int rows = list->model()->rowCount();
            QTest::keyClick(window->windowHandle(), Qt::Key_Right);
            EXPECT_GT(list->model()->rowCount(), rows);
        }
        // The app is freed before the next case launches another.
        app_.reset();
        settle();
    }
}

// A pane's own controls stand at the toolbar's trailing end while the pane shows, and leave with it.
TEST_F(MainWindowKeyboardTest, EachPanesOwnControlsStandInTheToolbarWhileItShows)
{
    MainWindow* window = showMainWindow({{"BYTEMERE_VIEW", "staged"},
        {"BYTEMERE_STAGE", "/Users/dev/Library/Application Support/Steam/steamapps"}});
    ASSERT_NE(window, nullptr);
    AppModel& model = app_->app();
    // Names of visible, named buttons inside the toolbar's pane items, sorted so the comparison
    // does not depend on their order.
    const auto shownInToolbar = [window] {
        QStringList names;
        const auto* paneItems = window->toolbar()->findChild<QWidget*>(QStringLiteral("paneToolbarItems"));
        if (paneItems == nullptr) {
            return names;
        }
        for (const QAbstractButton* button : paneItems->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && !button->objectName().isEmpty()) {
                names.push_back(button->objectName());
            }
        }
        names.sort();
        return names;
    };
    struct Case {
        SidebarItem selection;
        QStringList shown;
    };
    // Staged comes last again to show that the pane's buttons come back after it left.
    const std::vector<Case> cases {
        {SidebarItem::staged(), {QStringLiteral("more"), QStringLiteral("moveToTrash")}},
        {SidebarItem::recommendations(), {QStringLiteral("showReviewed")}},
        {SidebarItem::places(), {}},
        {SidebarItem::forRecommendation("build.node.modules"), {}},
        {SidebarItem::staged(), {QStringLiteral("more"), QStringLiteral("moveToTrash")}},
    };
    for (const Case& shown : cases) {
        model.setSidebarSelection(shown.selection);
        settleTurns();
        EXPECT_EQ(shownInToolbar(), shown.shown) << window->detailView()->objectName().toStdString();
    }

    // The toggle in the toolbar is the pane's: it lists the reviewed items.
    model.setSidebarSelection(SidebarItem::recommendations());
    settleTurns();
    auto* toggle = window->toolbar()->findChild<QToolButton*>(QStringLiteral("showReviewed"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_TRUE(toggle->isCheckable());
    auto* pane = qobject_cast<RecommendationsView*>(window->detailView());
    ASSERT_NE(pane, nullptr);
    // Clicking the toolbar's toggle changes the pane model's setting.
    toggle->click();
    EXPECT_TRUE(pane->model().showReviewed());
}

// Every button has a name a screen reader can say, those that show only a symbol included.
TEST_F(MainWindowKeyboardTest, EveryButtonHasAnAccessibleName)
{
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    AppModel& model = app_->app();
    // One staged item gives the Staged view its buttons.
    model.staging().stage({{"/Users/dev/Library/Caches", QStringLiteral("Caches"), 1, true, std::nullopt,
        SafetyClass::regenerable, false}});
    for (const std::optional<SidebarItem>& selection : {std::optional(SidebarItem::places()),
             std::optional(SidebarItem::staged()), std::optional(SidebarItem::recommendations())}) {
        model.setSidebarSelection(selection);
        settleTurns();
        for (QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
            if (!button->isVisible()) {
                continue;
            }
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(accessible, nullptr);
            // The message names the button's class, object name and parent class.
            EXPECT_FALSE(accessible->text(QAccessible::Name).trimmed().isEmpty())
                << button->metaObject()->className() << " " << button->objectName().toStdString() << " in "
                << button->parentWidget()->metaObject()->className();
        }
    }
}

// Arrowing through the outline, each row the inspector then shows tells a screen reader a few events, not
// one for every text and caret of its panel: the keyboard is in the outline, and a reader flooded with
// the inspector's news drops some of it, the row itself among it.
TEST_F(MainWindowKeyboardTest, EachRowTheInspectorShowsIsToldInAFewEventsOnTheBus)
{
    if (!testing::accessibilityActive()) {
        GTEST_SKIP() << "no accessibility bus: tests/scripts/with-accessibility-bus runs this";
    }
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    auto* outline = window->detailView()->findChild<QAbstractItemView*>();
    ASSERT_NE(outline, nullptr);
    outline->setFocus();
    // A first Down selects a row, so each round below starts from a target.
    QTest::keyClick(outline, Qt::Key_Down);
    settleTurns();
    // Adds the inspector column and all its descendants to the set; the set keeps addresses from
    // before and after each key, so events about objects rebuilt in between are counted too.
    const auto inspectorObjects = [window](std::set<const QObject*>& objects) {
        objects.insert(window->inspectorColumn());
        for (const QObject* object : window->inspectorColumn()->findChildren<QObject*>()) {
            objects.insert(object);
        }
    };
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        const std::optional<InspectorTarget> before = app_->app().target();
        ASSERT_TRUE(before.has_value());
        std::set<const QObject*> inspector;
        inspectorObjects(inspector);
        const testing::HeardAccessibility heard;
        QTest::keyClick(outline, Qt::Key_Down);
        settleTurns();
        ASSERT_TRUE(app_->app().target().has_value());
        ASSERT_NE(app_->app().target()->path, before->path);
        inspectorObjects(inspector);
        // Three events at most per row from any object the inspector held before or after the key.
        EXPECT_LE(testing::HeardAccessibility::countIf(
                      [&inspector](const QObject* object, QAccessible::Event) { return inspector.contains(object); }),
            3);
    }
}

// A change in place of the item the inspector shows (its size, as a scan measures it) tells a screen reader
// nothing while the keyboard has not been in the inspector since the item was chosen, and is told once it has.
TEST_F(MainWindowKeyboardTest, TheInspectorsChangesInPlaceAreToldOnceTheKeyboardHasBeenThereOnTheBus)
{
    if (!testing::accessibilityActive()) {
        GTEST_SKIP() << "no accessibility bus: tests/scripts/with-accessibility-bus runs this";
    }
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    auto* outline = window->detailView()->findChild<QAbstractItemView*>();
    ASSERT_NE(outline, nullptr);
    outline->setFocus();
    QTest::keyClick(outline, Qt::Key_Down);
    settleTurns();
    ASSERT_TRUE(app_->app().target().has_value());
    // The unvisited case runs first, before the keyboard has been in the inspector for this item.
    for (const bool visited : {false, true}) {
        SCOPED_TRACE(visited);
        if (visited) {
            // Moving the keyboard to a visible inspector button and back marks the inspector as
            // visited for this item.
            const QList<QAbstractButton*> buttons = window->inspectorColumn()->findChildren<QAbstractButton*>();
            const auto shown = std::find_if(
                buttons.begin(), buttons.end(), [](const QAbstractButton* button) { return button->isVisible(); });
            ASSERT_NE(shown, buttons.end());
            (*shown)->setFocus();
            outline->setFocus();
        }
        const testing::HeardAccessibility heard;
        // Adds a billion bytes to the target's size, a change in place of the shown item.
        app_->app().updateTarget([](InspectorTarget& target) { target.bytes += 1'000'000'000; });
        settleTurns();
        const QWidget* inspector = window->inspectorColumn();
        // Counts events from widgets inside the inspector column, the column included.
        const int told = testing::HeardAccessibility::countIf([inspector](const QObject* object, QAccessible::Event) {
            const auto* widget = qobject_cast<const QWidget*>(object);
            return widget != nullptr && (widget == inspector || inspector->isAncestorOf(widget));
        });
        if (visited) {
            EXPECT_GT(told, 0);
        } else {
            EXPECT_EQ(told, 0);
        }
    }
}

} // namespace
} // namespace bytemere
