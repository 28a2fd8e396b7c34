/*
 * Checks the settings window and its Recognizers and Reviewed pages against an AppModel whose
 * in-memory disk holds only an empty home, with the settings kept in an ini file inside a
 * temporary home. Tests change the model through saveUserRecognizers and saveReviewMarks, then
 * call settle so that the views' queued calls run and replaced rows are deleted. Only after that
 * are rows looked up by object name, which is the rule id or the mark's folder. Tests that count
 * what a screen reader is told use HeardAccessibility and are skipped without an accessibility
 * bus. Tests that press keys keep a KeyboardConventions alive and use an active window.
 */
#include "app/model/app/AppModel.h"
#include "app/model/app/ReviewMarksModel.h"
#include "app/model/app/Settings.h"
#include "app/model/windows/ChangeAnnouncements.h"
#include "app/recommendations/CreateRecognizerSheet.h"
#include "app/recommendations/RecognizerDetailView.h"
#include "app/recommendations/ReviewedSettingsView.h"
#include "app/recommendations/SettingsView.h"
#include "app/recommendations/ToggleSwitch.h"
#include "app/widgets/KeyboardConventions.h"
#include "app/widgets/RowAccessibility.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/support/AppWork.h"
#include "tests/support/HeardAccessibility.h"
#include "tests/support/QtWidgets.h"
#include "tests/support/TemporaryFolder.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

class SettingsViewTest : public ::testing::Test {
protected:
    // settings_ is built in the initializer list from home_. home_ is declared first, so it is
    // constructed first and its folder exists before Settings opens its file.
    SettingsViewTest()
        : settings_(QString::fromStdString(home_.folder() / "settings.ini"))
    {
        // Makes sure the widget application exists before the model or any view is built.
        testing::widgetApplication();
        std::filesystem::create_directories(home_.folder() / "tmp");
        // HOME, XDG_DATA_HOME and TMPDIR all point into the temporary home, so
        // AppPaths::fromEnvironment keeps the model's files there. The tmp folder is created on
        // the line above for TMPDIR.
        const EnvironmentMap environment {
            {"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()}, {"TMPDIR", home_.folder() / "tmp"}};
        // The in-memory disk holds nothing but the home directory.
        auto disk = std::make_shared<const InMemoryFileSystem>(
            VirtualFSBuilder(home_.home(), 1).directory(home_.home()).build());
        app_ = std::make_unique<AppModel>(AppPaths::fromEnvironment(environment), disk, 1'700'000'000);
    }

    // Runs the queued model calls of the buttons and frees the rows they replaced.
    static void settle()
    {
        // processEvents runs the queued model calls. Objects passed to deleteLater are not freed
        // by it when it is called outside an event loop, so the explicit DeferredDelete send frees
        // them, and later findChild calls see only the new rows.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Looks up a row by the object name it carries, which is a rule id or a mark's folder. Returns
    // nullptr when no such row is shown.
    QWidget* row(QWidget& view, const std::string& id) { return view.findChild<QWidget*>(QString::fromStdString(id)); }

    // The settings window on its tab `tab`, shown and active, so that keys reach it as a user's do.
    std::unique_ptr<QWidget> activeSettingsWindow(int tab)
    {
        std::unique_ptr<QWidget> window(makeSettingsWindow(*app_, settings_));
        // The window from makeSettingsWindow is taken to be a SettingsView. The tab is chosen
        // before show, so the window first appears on that page.
        qobject_cast<SettingsView*>(window.get())->tabs()->setCurrentIndex(tab);
        window->show();
        window->activateWindow();
        // Returns nullptr when the window does not become active before qWaitForWindowActive times
        // out. Callers ASSERT on the result, so a test stops there instead of sending keys that
        // reach nothing.
        return QTest::qWaitForWindowActive(window.get()) ? std::move(window) : nullptr;
    }

    bool showsLabel(QWidget& view, const QString& text)
    {
        for (QLabel* label : view.findChildren<QLabel*>()) {
            // isVisibleTo(&view) judges a label against the view alone, so the check also works
            // for a view that was never shown.
            if (label->text() == text && label->isVisibleTo(&view)) {
                return true;
            }
        }
        return false;
    }

    testing::TemporaryHome home_;
    Settings settings_;
    std::unique_ptr<AppModel> app_;
};

TEST_F(SettingsViewTest, ThreeTabsInAFixedFrameAndTheExperimentalSwitch)
{
    const std::unique_ptr<QWidget> window(makeSettingsWindow(*app_, settings_));
    auto* view = qobject_cast<SettingsView*>(window.get());
    ASSERT_NE(view, nullptr);
    QTabWidget* tabs = view->tabs();
    // The window has exactly three tabs, in the order General, Recognizers, Reviewed.
    ASSERT_EQ(tabs->count(), 3);
    EXPECT_EQ(tabs->tabText(0), "General");
    EXPECT_EQ(tabs->tabText(1), "Recognizers");
    EXPECT_EQ(tabs->tabText(2), "Reviewed");
    EXPECT_EQ(window->windowTitle(), "Settings");
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        window->adjustSize();
        // Every tab gives 620 by 480 after adjustSize, so switching tabs never resizes the window.
        EXPECT_EQ(window->size(), QSize(620, 480)) << tab;
    }

    auto* experimental = window->findChild<ToggleSwitch*>(QStringLiteral("showExperimentalViews"));
    ASSERT_NE(experimental, nullptr);
    EXPECT_FALSE(experimental->isChecked());
    // Clicking the switch writes the setting. Clearing the setting through settings_ then unchecks
    // the switch, so the two follow each other both ways.
    experimental->click();
    EXPECT_TRUE(settings_.showExperimentalViews());
    settings_.setShowExperimentalViews(false);
    EXPECT_FALSE(experimental->isChecked());
}

// A screen reader speaks the unnamed containers above a control as it reaches it, by their roles: none of
// the settings' controls has a layered pane (the tab widget's stack of pages) above it.
TEST_F(SettingsViewTest, NoControlOfTheSettingsLiesInALayeredPane)
{
    // Accessibility is installed before any interface is queried.
    installAccessibility();
    // A saved mark gives the Reviewed tab a row with controls. The empty tab has none, and the
    // controls > 0 check below would fail on it.
    app_->saveReviewMarks(ReviewMarksFile {1, {{"~/photos", 1'700'000'000, 5'000'000, 0, "later"}}});
    const std::unique_ptr<QWidget> window(makeSettingsWindow(*app_, settings_));
    auto* view = qobject_cast<SettingsView*>(window.get());
    ASSERT_NE(view, nullptr);
    window->show();
    for (int tab = 0; tab < view->tabs()->count(); ++tab) {
        view->tabs()->setCurrentIndex(tab);
        int controls = 0;
        QStringList inAPane;
        for (QWidget* control : view->tabs()->currentWidget()->findChildren<QWidget*>()) {
            // Only controls that take Tab focus and are visible within the window are counted.
            if ((control->focusPolicy() & Qt::TabFocus) == 0 || !control->isVisibleTo(window.get())) {
                continue;
            }
            ++controls;
            // Walks up the accessible parents from each control to the window. If any of them has
            // the LayeredPane role, the control's class name is recorded and the walk stops.
            for (QAccessibleInterface* above = QAccessible::queryAccessibleInterface(control)->parent();
                 above != nullptr && above->object() != window.get(); above = above->parent()) {
                if (above->role() == QAccessible::LayeredPane) {
                    inAPane << QString::fromLatin1(control->metaObject()->className());
                    break;
                }
            }
        }
        EXPECT_GT(controls, 0) << tab;
        // The failure message gives the tab, the number of controls found inside a layered pane,
        // and the class of the first one.
        EXPECT_TRUE(inAPane.isEmpty()) << "tab " << tab << ": " << inAPane.size() << " controls, the first a "
                                       << inAPane.value(0).toStdString();
    }
}

// The empty Reviewed tab has no control to take the keyboard: its text is said with the tab itself.
TEST_F(SettingsViewTest, TheEmptyReviewedTabIsSaidWithItsText)
{
    installAccessibility();
    const std::unique_ptr<QWidget> window(makeSettingsWindow(*app_, settings_));
    auto* view = qobject_cast<SettingsView*>(window.get());
    ASSERT_NE(view, nullptr);
    window->show();
    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(view->tabs()->tabBar());
    ASSERT_NE(bar, nullptr);
    // The tab bar's accessible children are the three tabs, in order, so child 2 is Reviewed.
    ASSERT_EQ(bar->childCount(), 3);
    QAccessibleInterface* reviewed = bar->child(2);
    EXPECT_EQ(reviewed->text(QAccessible::Name), QStringLiteral("Reviewed"));
    // With no marks, the Reviewed tab's description carries the empty page's text, while the
    // General tab's description stays empty.
    EXPECT_EQ(reviewed->text(QAccessible::Description),
        QStringLiteral(
            "Nothing reviewed yet. Mark folders as Reviewed from the inspector or a tree row's context menu, "
            "and they'll stay quiet in future scans until they change."));
    EXPECT_EQ(bar->child(0)->text(QAccessible::Description), QString());

    // Once a mark is saved and settled, the Reviewed tab's description is empty again.
    app_->saveReviewMarks(ReviewMarksFile {1, {{"~/photos", 1'700'000'000, 5'000'000, 0, "later"}}});
    settle();
    EXPECT_EQ(reviewed->text(QAccessible::Description), QString());
}

// Hundreds of recognizer rows, each with labels and a switch: opening the window, turning to their tab and
// closing it tell a screen reader a few things, not an event for every label and switch.
TEST_F(SettingsViewTest, RecognizerRowsMadeShownAndHiddenTellTheBusOnceOnTheBus)
{
    if (!testing::accessibilityActive()) {
        GTEST_SKIP() << "no accessibility bus: tests/scripts/with-accessibility-bus runs this";
    }
    // Listening starts before the window is made, so building, showing and hiding are all counted.
    const testing::HeardAccessibility heard;
    const std::unique_ptr<QWidget> window(makeSettingsWindow(*app_, settings_));
    auto* view = qobject_cast<SettingsView*>(window.get());
    // Rows are found through their switches, which all carry the object name "switch". There must
    // be more than 100 of them.
    const auto rows = window->findChildren<ToggleSwitch*>(QStringLiteral("switch"));
    ASSERT_GT(rows.size(), 100);
    window->show();
    view->tabs()->setCurrentIndex(1);
    ASSERT_TRUE(rows.front()->isVisible());
    // Turning to the Recognizers tab is told as one ObjectShow on the page.
    EXPECT_EQ(testing::HeardAccessibility::count(view->tabs()->widget(1), QAccessible::ObjectShow), 1);
    // The window is hidden before the tab goes back to General, so the hide is told once on the
    // window and not again per page.
    window->hide();
    view->tabs()->setCurrentIndex(0);
    EXPECT_EQ(testing::HeardAccessibility::count(window.get(), QAccessible::ObjectHide), 1);
    // No switch may be told shown or renamed on its own.
    for (const ToggleSwitch* toggle : rows) {
        EXPECT_EQ(testing::HeardAccessibility::count(toggle, QAccessible::ObjectShow), 0);
        EXPECT_EQ(testing::HeardAccessibility::count(toggle, QAccessible::NameChanged), 0);
    }
    // Fewer than 60 events in total, from making the window until it is hidden.
    EXPECT_LT(testing::HeardAccessibility::total(), 60);
}

// The sheet "Add Recognizer…" opens closes with the keyboard on what it leaves behind, told to a screen
// reader: Cancel leaves it on "Add Recognizer…", Save (Return in a text field) on the new recognizer's row,
// the one row told shown.
TEST_F(SettingsViewTest, TheKeyboardLandsOnTheNewRecognizerToldOnTheBus)
{
    if (!testing::accessibilityActive()) {
        GTEST_SKIP() << "no accessibility bus: tests/scripts/with-accessibility-bus runs this";
    }
    // Kept alive for the whole test so that Return presses the focused button.
    const KeyboardConventions keys;
    // Tab 1 is Recognizers.
    const std::unique_ptr<QWidget> window = activeSettingsWindow(1);
    ASSERT_NE(window, nullptr);
    auto* view = qobject_cast<SettingsView*>(window.get());
    auto* add = window->findChild<QPushButton*>(QStringLiteral("addRecognizer"));
    ASSERT_NE(add, nullptr);
    // The first pass cancels the sheet and the second saves it. Both start from the add button,
    // focused by Tab.
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "cancelled");
        add->setFocus(Qt::TabFocusReason);
        QTest::keyClick(add, Qt::Key_Return);
        ASSERT_TRUE(
            QTest::qWaitFor([] { return qobject_cast<CreateRecognizerSheet*>(QApplication::activeModalWidget()); }));
        const QPointer<CreateRecognizerSheet> sheet
            = qobject_cast<CreateRecognizerSheet*>(QApplication::activeModalWidget());
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.data()));
        sheet->activateWindow();
        // A sheet counts as active while its window still holds the system's focus; the user acts once the
        // sheet itself has the keyboard.
        ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == sheet->windowHandle(); }));
        auto* name = sheet->findChild<QLineEdit*>(QStringLiteral("name"));
        auto* location = sheet->findChild<QLineEdit*>(QStringLiteral("location"));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(location, nullptr);
        // The location is typed first and the name last, so the name field holds the keyboard, and
        // Return in it saves.
        location->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(location, QStringLiteral("~/cache"));
        name->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(name, QStringLiteral("My Cache"));
        QWidget* last = name;
        if (!save) {
            // To cancel, the Cancel button is found by its text and focused, so Return presses it.
            for (auto* button : sheet->findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("Cancel")) {
                    last = button;
                }
            }
            last->setFocus(Qt::TabFocusReason);
        }
        // Listening starts just before Return, so only what happens from the close onward is
        // counted.
        const testing::HeardAccessibility heard;
        QTest::keyClick(last, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull() || !sheet->isVisible(); }, 10000));
        // landing defaults to the add button. A save changes it to the new row's content button.
        QWidget* landing = add;
        QWidget* saved = nullptr;
        if (save) {
            ASSERT_EQ(app_->userRecognizers().rules.size(), 1U);
            saved = row(*view, app_->userRecognizers().rules.front().id);
            ASSERT_NE(saved, nullptr);
            landing = saved->findChild<QAbstractButton*>(QStringLiteral("content"));
        } else {
            EXPECT_TRUE(app_->userRecognizers().rules.empty());
        }
        ASSERT_NE(landing, nullptr);
        // Waits until landing has the keyboard and has been told Focus at least once. The failure
        // message names the class of the widget that holds focus instead.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            return QApplication::focusWidget() == landing
                && testing::HeardAccessibility::count(landing, QAccessible::Focus) > 0;
        }, 10000)) << (QApplication::focusWidget() != nullptr ? QApplication::focusWidget()->metaObject()->className()
                                                       : "none");
        // Only what came is told shown of the list: the new row and its section's title, not every row of
        // the list made anew (what the layout shows later included).
        settle();
        // After settle, every widget of the Recognizers page goes into the set, so only ObjectShow
        // events on these widgets are counted below.
        std::set<const QObject*> list;
        for (QWidget* widget : view->tabs()->widget(1)->findChildren<QWidget*>()) {
            list.insert(widget);
        }
        const int shown = testing::HeardAccessibility::countIf([&list](const QObject* object, QAccessible::Event type) {
            return type == QAccessible::ObjectShow && list.contains(object);
        });
        if (save) {
            EXPECT_EQ(testing::HeardAccessibility::count(saved, QAccessible::ObjectShow), 1);
            // The saved row must be told shown exactly once. At most 2 shows are allowed in all,
            // which leaves room for its section's title.
            EXPECT_LE(shown, 2);
        } else {
            // Cancelling must show nothing on the page.
            EXPECT_EQ(shown, 0);
        }
    }
}

// "Delete this recognizer", reached by Tab from its row and pressed with Return, hands the keyboard to the
// next of the user's rows, else the one before it, else to "Add Recognizer…", as one focus change told on the
// bus, and the list tells only that the row went. A delete clicked with the mouse leaves the keyboard where it is.
TEST_F(SettingsViewTest, DeletingARecognizerHandsTheKeyboardToItsNeighbourToldOnTheBus)
{
    if (!testing::accessibilityActive()) {
        GTEST_SKIP() << "no accessibility bus: tests/scripts/with-accessibility-bus runs this";
    }
    const KeyboardConventions keys;
    const std::unique_ptr<QWidget> window = activeSettingsWindow(1);
    ASSERT_NE(window, nullptr);
    auto* view = qobject_cast<SettingsView*>(window.get());
    // Made while the list shows: each row comes at its place, in Tab's order.
    UserRecognizersFile file {1, {}, {}};
    // The file grows on each pass and is saved and settled every time, so rows a, b, c and d
    // arrive one by one and each lands in its place.
    for (const char* name : {"a", "b", "c", "d"}) {
        HeuristicRule rule;
        rule.id = std::string("user.") + name;
        rule.title = name;
        rule.explanation = name;
        rule.match.pathPrefixes = std::vector<std::string> {std::string("~/") + name};
        file.rules.push_back(rule);
        app_->saveUserRecognizers(file);
        settle();
    }
    // Returns the content button of user row name, or nullptr once that row is gone.
    const auto content = [&](const char* name) {
        QWidget* shown = row(*view, std::string("user.") + name);
        return shown != nullptr ? shown->findChild<QAbstractButton*>(QStringLiteral("content")) : nullptr;
    };
    auto* add = window->findChild<QPushButton*>(QStringLiteral("addRecognizer"));

    struct Step {
        const char* deleted;
        const char* focusedBefore; // the row whose content holds the keyboard before
        bool byMouse;
        const char* landing; // nullptr: "Add Recognizer…"
    };
    // Traced through the steps: deleting b leaves a, c, d and lands on the next row, c. Deleting
    // d, the last row, lands on c, the one before it. Deleting c with the mouse leaves the
    // keyboard on a. Deleting a leaves no user rows, so the keyboard lands on "Add Recognizer…".
    for (const Step& step : {Step {"b", "b", false, "c"}, Step {"d", "d", false, "c"}, Step {"c", "a", true, "a"},
             Step {"a", "a", false, nullptr}}) {
        SCOPED_TRACE(step.deleted);
        QAbstractButton* before = content(step.focusedBefore);
        ASSERT_NE(before, nullptr);
        before->setFocus(Qt::TabFocusReason);
        QWidget* deletedRow = row(*view, std::string("user.") + step.deleted);
        auto* remove = deletedRow->findChild<QToolButton*>(QStringLiteral("delete"));
        ASSERT_NE(remove, nullptr);
        const QPointer<QWidget> going(deletedRow);
        std::unique_ptr<testing::HeardAccessibility> heard;
        // For a mouse step, listening starts before the click. For a keyboard step, it starts
        // after Tab, so the Tab's own focus change is not counted.
        if (step.byMouse) {
            heard = std::make_unique<testing::HeardAccessibility>();
            QTest::mouseClick(remove, Qt::LeftButton);
        } else {
            QTest::keyClick(before, Qt::Key_Tab);
            // Tab from a row's content reaches that row's delete button. In the keyboard steps the
            // focused row is the deleted one.
            ASSERT_EQ(QApplication::focusWidget(), remove);
            heard = std::make_unique<testing::HeardAccessibility>();
            QTest::keyClick(remove, Qt::Key_Return);
        }
        // landing is resolved while the deleted row still exists.
        QWidget* landing = step.landing != nullptr ? content(step.landing) : add;
        ASSERT_NE(landing, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return going.isNull(); }));
        EXPECT_EQ(QApplication::focusWidget(), landing);
        const int focusTold = testing::HeardAccessibility::countIf(
            [](const QObject*, QAccessible::Event type) { return type == QAccessible::Focus; });
        // A mouse delete must tell no focus change. A keyboard delete must tell exactly one, on
        // landing.
        if (step.byMouse) {
            EXPECT_EQ(focusTold, 0);
        } else {
            EXPECT_EQ(testing::HeardAccessibility::count(landing, QAccessible::Focus), 1);
            EXPECT_EQ(focusTold, 1);
        }
        // No ObjectShow at all, so the rows that stay are not remade.
        EXPECT_EQ(testing::HeardAccessibility::countIf(
                      [](const QObject*, QAccessible::Event type) { return type == QAccessible::ObjectShow; }),
            0);
    }
    // All four user rules are gone after the last step.
    EXPECT_TRUE(app_->userRecognizers().rules.empty());
}

TEST_F(SettingsViewTest, RecognizerRowsSwitchDeleteAndOpenTheirDetail)
{
    std::vector<std::string> opened;
    // opened records the id of each rule whose detail the row asks to open.
    RecognizerSettingsView view(*app_, [&opened](QWidget*, const HeuristicRule& rule) { opened.push_back(rule.id); });
    // The "Your Recognizers" section is hidden while there are no user rules.
    EXPECT_FALSE(showsLabel(view, QStringLiteral("Your Recognizers")));
    EXPECT_TRUE(showsLabel(view, QStringLiteral("Built-in")));

    const std::string builtIn = app_->builtInRules().front().id;
    QWidget* builtInRow = row(view, builtIn);
    ASSERT_NE(builtInRow, nullptr);
    EXPECT_EQ(builtInRow->graphicsEffect(), nullptr);
    // A screen reader hears the switch for what it does and its state, apart from the row's name.
    installAccessibility();
    QAccessibleInterface* switchRead
        = QAccessible::queryAccessibleInterface(builtInRow->findChild<ToggleSwitch*>(QStringLiteral("switch")));
    // The switch reads as a checked CheckBox named "Enabled", with the rule's title as its
    // description.
    EXPECT_EQ(switchRead->text(QAccessible::Name), QStringLiteral("Enabled"));
    EXPECT_EQ(switchRead->text(QAccessible::Description), QString::fromStdString(app_->builtInRules().front().title));
    EXPECT_EQ(switchRead->role(), QAccessible::CheckBox);
    EXPECT_TRUE(switchRead->state().checked);
    // A click disables the rule. After settle, the disabled list holds only its id, and the row is
    // looked up again because it was replaced.
    builtInRow->findChild<ToggleSwitch*>(QStringLiteral("switch"))->click();
    settle();
    EXPECT_EQ(app_->userRecognizers().disabled, std::vector<std::string> {builtIn});
    builtInRow = row(view, builtIn);
    ASSERT_NE(builtInRow->graphicsEffect(), nullptr);
    auto* toggle = builtInRow->findChild<ToggleSwitch*>(QStringLiteral("switch"));
    EXPECT_FALSE(toggle->isChecked());
    // A second click enables the rule again and removes the row's effect.
    toggle->click();
    settle();
    EXPECT_TRUE(app_->userRecognizers().disabled.empty());
    EXPECT_EQ(row(view, builtIn)->graphicsEffect(), nullptr);

    builtInRow = row(view, builtIn);
    // Clicking a row's content passes that rule to the callback.
    QTest::mouseClick(builtInRow->findChild<QAbstractButton*>(QStringLiteral("content")), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<std::string> {builtIn});

    HeuristicRule mine;
    mine.id = "user.mine";
    mine.title = "Mine";
    mine.explanation = "Mine.";
    mine.match.pathPrefixes = std::vector<std::string> {"~/mine"};
    // Saving a user rule shows the "Your Recognizers" section with its row.
    app_->saveUserRecognizers(UserRecognizersFile {1, {}, {mine}});
    settle();
    EXPECT_TRUE(showsLabel(view, QStringLiteral("Your Recognizers")));
    QWidget* userRow = row(view, "user.mine");
    ASSERT_NE(userRow, nullptr);
    // User rows have no switch, only a delete button.
    EXPECT_EQ(userRow->findChild<ToggleSwitch*>(), nullptr);
    // Deleting the only user rule empties the file, hides the section and removes the row.
    userRow->findChild<QToolButton*>(QStringLiteral("delete"))->click();
    settle();
    EXPECT_TRUE(app_->userRecognizers().rules.empty());
    EXPECT_FALSE(showsLabel(view, QStringLiteral("Your Recognizers")));
    EXPECT_EQ(row(view, "user.mine"), nullptr);
}

// A row is read as it shows: its title, then its explanation, so that rules of one title ("Application")
// are told apart.
TEST_F(SettingsViewTest, EachRecognizerRowSaysItsTitleAndItsExplanation)
{
    RecognizerSettingsView view(*app_, [](QWidget*, const HeuristicRule&) {});
    installAccessibility();
    // Maps each spoken title to the set of explanations said with it.
    std::map<QString, std::set<QString>> saidByTitle;
    for (const HeuristicRule& rule : app_->builtInRules()) {
        SCOPED_TRACE(rule.id);
        QWidget* shown = row(view, rule.id);
        ASSERT_NE(shown, nullptr);
        QAccessibleInterface* read
            = QAccessible::queryAccessibleInterface(shown->findChild<QAbstractButton*>(QStringLiteral("content")));
        ASSERT_NE(read, nullptr);
        // A row's content is named by the rule's title and described by its explanation.
        EXPECT_EQ(read->text(QAccessible::Name), QString::fromStdString(rule.title));
        EXPECT_EQ(read->text(QAccessible::Description), QString::fromStdString(rule.explanation));
        saidByTitle[read->text(QAccessible::Name)].insert(read->text(QAccessible::Description));
    }
    // The case the explanation is for: two rules of one title, said apart.
    EXPECT_TRUE(std::any_of(saidByTitle.begin(), saidByTitle.end(),
        [](const std::pair<const QString, std::set<QString>>& said) { return said.second.size() > 1; }));
}

// Tab goes from row to row (the list itself is no stop), each row shows its ring and is scrolled into
// view as it takes the keyboard, and Return opens it, as Space does.
TEST_F(SettingsViewTest, RecognizerRowsOpenFromTheKeyboard)
{
    // Return on a button is the application's convention, as it runs.
    const KeyboardConventions keys;
    std::vector<std::string> opened;
    RecognizerSettingsView view(*app_, [&opened](QWidget*, const HeuristicRule& rule) { opened.push_back(rule.id); });
    view.resize(620, 300);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    auto* scroll = view.findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    // The scroll area takes no focus, so Tab never stops on the list itself.
    EXPECT_EQ(scroll->focusPolicy(), Qt::NoFocus);

    // The rows' content, in the list's order.
    const QList<QAbstractButton*> rows = scroll->widget()->findChildren<QAbstractButton*>(QStringLiteral("content"));
    // More than 20 rows, so rows[20] exists and lies well below a view 300 high.
    ASSERT_GT(rows.size(), 20);
    // The content's parent row is named by its rule id.
    const auto idOf
        = [](const QAbstractButton* content) { return content->parentWidget()->objectName().toStdString(); };
    QAbstractButton* first = rows.front();
    first->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(first->hasFocus());
    QTest::keyClick(first, Qt::Key_Return);
    // The open from Return is awaited, while the open from Space is checked straight away.
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened.back(), idOf(first));
    QTest::keyClick(first, Qt::Key_Space);
    EXPECT_EQ(opened.size(), 2U);

    // Tab goes on to the row's switch, then to the next row; far down the list the row in focus shows.
    QTest::keyClick(first, Qt::Key_Tab);
    // Tab from a row's content reaches the switch of the same row.
    EXPECT_EQ(QApplication::focusWidget(), first->parentWidget()->findChild<ToggleSwitch*>());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The next Tab reaches the next row's content.
    EXPECT_EQ(QApplication::focusWidget(), rows[1]);
    QAbstractButton* far = rows[20];
    far->setFocus(Qt::TabFocusReason);
    // Waits until the far row's content lies wholly inside the viewport, that is, until it has
    // been scrolled into view.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QRect shown(far->mapTo(scroll->viewport(), QPoint()), far->size());
        return scroll->viewport()->rect().contains(shown);
    }));
    // Keypad Enter opens the row just as Return does.
    QTest::keyClick(far, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 3; }));
    EXPECT_EQ(opened.back(), idOf(far));

    // After the last row, "Add Recognizer…" below the list.
    auto* lastSwitch = rows.back()->parentWidget()->findChild<ToggleSwitch*>();
    ASSERT_NE(lastSwitch, nullptr);
    // Tab from the last row's switch leaves the list for "Add Recognizer…".
    lastSwitch->setFocus(Qt::TabFocusReason);
    QTest::keyClick(lastSwitch, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), view.findChild<QPushButton*>(QStringLiteral("addRecognizer")));
}

TEST_F(SettingsViewTest, AFailedSwitchTurnsBackAndTellsTheUser)
{
    RecognizerSettingsView view(*app_);
    // The data home is removed and a plain file is written at home/.local/share, so the save that
    // the click starts fails, as the notice below shows.
    std::filesystem::remove_all(home_.dataHome());
    home_.folder().write("home/.local/share", "a file where the data folder should be");
    const std::string builtIn = app_->builtInRules().front().id;
    auto* toggle = row(view, builtIn)->findChild<ToggleSwitch*>(QStringLiteral("switch"));
    toggle->click();
    // The switch turns off at once on the click, before the save is known.
    EXPECT_FALSE(toggle->isChecked());
    // testing::settle lets the model's work finish, then the local settle runs the views' queued
    // calls and frees replaced rows.
    testing::settle(*app_);
    settle();
    // recognizers.json still has it on: so does the switch.
    EXPECT_TRUE(app_->userRecognizers().disabled.empty());
    // The row is remade after settle, so the switch is looked up again. It is back on.
    toggle = row(view, builtIn)->findChild<ToggleSwitch*>(QStringLiteral("switch"));
    EXPECT_TRUE(toggle->isChecked());
    ASSERT_TRUE(app_->staging().notice());
    EXPECT_EQ(app_->staging().notice()->title, QStringLiteral("Couldn\u2019t save your recognizers"));
}

TEST_F(SettingsViewTest, AddRecognizerOpensAnEmptySheet)
{
    RecognizerSettingsView view(*app_);
    view.findChild<QPushButton*>(QStringLiteral("addRecognizer"))->click();
    // The sheet is a child of the view, and its form equals a default CreateRecognizerForm.
    auto* sheet = view.findChild<CreateRecognizerSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->form(), CreateRecognizerForm {});
    sheet->close();
}

TEST_F(SettingsViewTest, ARowOpensTheRecognizersDetailSheet)
{
    RecognizerSettingsView view(*app_);
    const HeuristicRule& rule = app_->builtInRules().front();
    // With no callback given, clicking a row opens a RecognizerDetailSheet under the view for that
    // rule.
    QTest::mouseClick(row(view, rule.id)->findChild<QAbstractButton*>(QStringLiteral("content")), Qt::LeftButton);
    auto* sheet = view.findChild<RecognizerDetailSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->view().content().rule().id, rule.id);
    sheet->close();
}

TEST_F(SettingsViewTest, ReviewedTabListsMarksAndRemovesThem)
{
    ReviewedSettingsView view(*app_);
    auto* empty = view.findChild<QWidget*>(QStringLiteral("emptyState"));
    view.show();
    // With no marks, the empty state shows.
    EXPECT_TRUE(empty->isVisible());
    EXPECT_TRUE(showsLabel(view, QStringLiteral("Nothing reviewed yet")));

    app_->saveReviewMarks(ReviewMarksFile {1, {{"~/photos", 1'700'000'000, 5'000'000, 0, "later"}}});
    settle();
    EXPECT_FALSE(empty->isVisible());
    // A mark's row is named by its folder.
    QWidget* mark = view.findChild<QWidget*>(QStringLiteral("~/photos"));
    ASSERT_NE(mark, nullptr);
    // Removing the only mark empties the file and brings back the empty state.
    mark->findChild<QToolButton*>(QStringLiteral("remove"))->click();
    settle();
    EXPECT_TRUE(app_->reviewMarks().marks.empty());
    EXPECT_TRUE(empty->isVisible());
}

// Each remove button names its folder; a mark removed from the keyboard is told by its folder's name, and
// the keyboard goes to the button of the row that takes its place (the last row's: the one above).
TEST_F(SettingsViewTest, ReviewedMarksRemovedFromTheKeyboardAreToldAndTheKeyboardStaysInTheList)
{
    const KeyboardConventions keys;
    ReviewedSettingsView view(*app_);
    view.resize(600, 400);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    app_->saveReviewMarks(ReviewMarksFile {1,
        {{"~/a-photos", 1'700'000'000, 5'000'000, 0, std::nullopt},
            {"~/b-music", 1'700'000'000, 5'000'000, 0, std::nullopt},
            {"~/c-films", 1'700'000'000, 5'000'000, 0, std::nullopt}}});
    settle();
    const auto removeButton = [&view](const char* folder) {
        QWidget* row = view.findChild<QWidget*>(QString::fromUtf8(folder));
        return row != nullptr ? row->findChild<QToolButton*>(QStringLiteral("remove")) : nullptr;
    };
    for (const char* folder : {"~/a-photos", "~/b-music", "~/c-films"}) {
        QToolButton* remove = removeButton(folder);
        ASSERT_NE(remove, nullptr);
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(remove);
        ASSERT_NE(read, nullptr);
        // Each remove button's accessible name includes its folder.
        EXPECT_EQ(
            read->text(QAccessible::Name), QStringLiteral("Remove the review mark of ") + QString::fromUtf8(folder));
    }
    std::vector<std::vector<std::string>> told;
    // told keeps the paths of each unmark made by the user.
    QObject::connect(&app_->reviewMarksModel(), &ReviewMarksModel::unmarkedByUser,
        [&told](const std::vector<std::string>& paths) { told.push_back(paths); });

    struct Step {
        const char* removed;
        const char* focusedAfter;
    };
    // Removing b-music lands on c-films, the row that takes its place. Removing c-films, now last,
    // lands on a-photos, the row above.
    for (const Step& step : {Step {"~/b-music", "~/c-films"}, Step {"~/c-films", "~/a-photos"}}) {
        SCOPED_TRACE(step.removed);
        QToolButton* remove = removeButton(step.removed);
        ASSERT_NE(remove, nullptr);
        remove->setFocus(Qt::TabFocusReason);
        QTest::keyClick(remove, Qt::Key_Return);
        // Waits until the removed row is gone from the view.
        ASSERT_TRUE(QTest::qWaitFor([&] { return removeButton(step.removed) == nullptr; }));
        ASSERT_FALSE(told.empty());
        EXPECT_EQ(told.back(), std::vector<std::string> {step.removed});
        EXPECT_EQ(QApplication::focusWidget(), removeButton(step.focusedAfter));
    }
    // A single path is given by its last component in quotes, while two paths are given as a
    // count.
    EXPECT_EQ(
        ChangeAnnouncements::reviewText(false, {"~/b-music"}), QStringLiteral("Removed the review mark of “b-music”"));
    EXPECT_EQ(ChangeAnnouncements::reviewText(true, {"/home/u/src/node_modules"}),
        QStringLiteral("Marked “node_modules” as reviewed"));
    EXPECT_EQ(ChangeAnnouncements::reviewText(true, {"/a", "/b"}), QStringLiteral("Marked 2 items as reviewed"));
}

// A mark added while the Reviewed list shows is told shown as one row, the others untouched; the last mark
// removed from the keyboard hands it to the tabs, told, where the empty page's text is said.
TEST_F(SettingsViewTest, ReviewedRowsComeAndGoOneByOneToldOnTheBus)
{
    if (!testing::accessibilityActive()) {
        GTEST_SKIP() << "no accessibility bus: tests/scripts/with-accessibility-bus runs this";
    }
    const KeyboardConventions keys;
    // One mark exists before the window is made.
    app_->saveReviewMarks(ReviewMarksFile {1, {{"~/a-photos", 1'700'000'000, 5'000'000, 0, std::nullopt}}});
    // Tab 2 is Reviewed.
    const std::unique_ptr<QWidget> window = activeSettingsWindow(2);
    ASSERT_NE(window, nullptr);
    auto* view = qobject_cast<SettingsView*>(window.get());
    QWidget* kept = view->findChild<QWidget*>(QStringLiteral("~/a-photos"));
    ASSERT_NE(kept, nullptr);
    {
        // Listening is scoped to adding the second mark.
        const testing::HeardAccessibility heard;
        app_->saveReviewMarks(ReviewMarksFile {1,
            {{"~/a-photos", 1'700'000'000, 5'000'000, 0, std::nullopt},
                {"~/b-music", 1'700'000'000, 5'000'000, 0, std::nullopt}}});
        settle();
        QWidget* added = view->findChild<QWidget*>(QStringLiteral("~/b-music"));
        ASSERT_NE(added, nullptr);
        // The kept row is the same widget as before, so it was not remade.
        EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("~/a-photos")), kept);
        EXPECT_EQ(testing::HeardAccessibility::count(added, QAccessible::ObjectShow), 1);
        EXPECT_EQ(testing::HeardAccessibility::countIf(
                      [](const QObject*, QAccessible::Event type) { return type == QAccessible::ObjectShow; }),
            1);
    }
    // Both marks are removed from the keyboard, and each removal waits until its row is freed.
    for (const char* folder : {"~/a-photos", "~/b-music"}) {
        QWidget* shown = view->findChild<QWidget*>(QString::fromUtf8(folder));
        ASSERT_NE(shown, nullptr);
        auto* remove = shown->findChild<QToolButton*>(QStringLiteral("remove"));
        remove->setFocus(Qt::TabFocusReason);
        const QPointer<QWidget> going(shown);
        const testing::HeardAccessibility heard;
        QTest::keyClick(remove, Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return going.isNull(); }));
    }
    QTabBar* tabs = view->tabs()->tabBar();
    // With the last mark gone, the keyboard sits on the tab bar and the Reviewed tab stays
    // current.
    EXPECT_EQ(QApplication::focusWidget(), tabs);
    EXPECT_EQ(view->tabs()->currentIndex(), 2);
}

} // namespace
} // namespace bytemere
