// The application's windows answer the keyboard alike: Return presses the toolbar's and the panes' buttons,
// the arrows stay in the toolbar, and Shift+F10 opens every list's context menu.
#include "app/browse/InspectorView.h"
#include "app/model/app/AppModel.h"
#include "app/model/app/SidebarItem.h"
#include "app/model/app/StagingModel.h"
#include "app/recommendations/CreateRecognizerSheet.h"
#include "app/recommendations/RecognizerDetailView.h"
#include "app/recommendations/RecommendationSummaryView.h"
#include "app/staging/RemovalConfirmation.h"
#include "app/staging/ShellScriptExport.h"
#include "app/widgets/KeyboardConventions.h"
#include "app/widgets/WarningAlert.h"
#include "app/windows/BytemereApp.h"
#include "app/windows/MainWindow.h"
#include "app/windows/UnreadableFoldersView.h"

#include "tests/app/windows/LaunchedApp.h"
#include "tests/support/PopupCatcher.h"
#include "tests/support/QtWidgets.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Fixture for the keyboard tests: it launches the busy-developer app through LaunchedApp and keeps
// it in app_, so the window pointers the tests hold stay valid until teardown. Because app_
// belongs to the derived class, C++ destroys it before the base's home_, so the app is gone before
// its temporary home is.
class KeysInWindowsTest : public testing::LaunchedApp {
protected:
    // Returns null when the app has no main window; the window itself stays owned by the app in
    // app_.
    MainWindow* showMainWindow()
    {
        // launch() returns only after the fixture's scan has finished, or after a failed
        // expectation, so the window shows a finished scan.
        app_ = launch();
        return shownMainWindow(*app_);
    }

    // Shows `selection` and lets its deferred rebuilds and shows run.
    void select(const std::optional<SidebarItem>& selection)
    {
        // Setting the selection can schedule rebuilds and deletions. The loop below runs them in
        // four fixed rounds, and a chain of deferred work longer than that would not be settled.
        app_->app().setSidebarSelection(selection);
        for (int turn = 0; turn < 4; ++turn) {
            QCoreApplication::processEvents();
            // processEvents does not deliver DeferredDelete events, so each round sends them
            // explicitly; otherwise views replaced by the new selection would linger as children
            // and could be found by findChild.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // Walks the outline from its first row (opening it) until the inspector shows a "Learn More…", and
    // returns that; null when none shows.
    static QAbstractButton* walkToLearnMore(MainWindow* window)
    {
        // The button is looked up by name on each call because the inspector can rebuild it; a
        // hidden button counts as none.
        const auto shownLink = [window] {
            auto* link = window->findChild<QAbstractButton*>(QStringLiteral("learnMoreButton"));
            return link != nullptr && link->isVisible() ? link : nullptr;
        };
        // Focus goes to the detail view so that QApplication::focusWidget below is the outline, or
        // a child of it, that takes the arrows.
        window->detailView()->setFocus(Qt::TabFocusReason);
        for (int row = 0; row < 30 && shownLink() == nullptr; ++row) {
            // Trace: on row 0 Down selects the first row, on row 1 Right opens it, and from row 2
            // on Down walks through its contents. The walk stops at the first row whose inspector
            // shows the link, or after 30 keys.
            QTest::keyClick(QApplication::focusWidget(), row == 1 ? Qt::Key_Right : Qt::Key_Down);
            QCoreApplication::processEvents();
        }
        return shownLink();
    }

    // Stages two fixed entries, one regenerable and one usuallySafe, so the Staged view has rows
    // and the toolbar gets its pane's buttons. The same two paths recur in the other tests.
    void stageTwo()
    {
        app_->app().staging().stage({{"/Users/dev/Library/Caches", QStringLiteral("Caches"), 1, true, std::nullopt,
                                         SafetyClass::regenerable, false},
            {"/Users/dev/src/webapp/node_modules", QStringLiteral("node_modules"), 1, true, std::nullopt,
                SafetyClass::usuallySafe, false}});
    }

    // Set by showMainWindow; tests that never call it leave it null.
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
    // A Tab focus reason makes the button take focus as a keyboard user would give it, so Return
    // reaches the button itself.
    learnMoreLink->setFocus(Qt::TabFocusReason);
    QTest::keyClick(learnMoreLink, Qt::Key_Return);
    // The sheet can open after the key event returns, so the test waits for a modal widget instead
    // of checking at once.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
    EXPECT_EQ(QApplication::activeModalWidget()->objectName(), QStringLiteral("detailsSheet"));
    QApplication::activeModalWidget()->close();
    // Lets the closed sheet go before the staging changes, so the next modal check cannot see it.
    QCoreApplication::processEvents();

    stageTwo();
    // Staging comes first: the Staged view, and with it the "more" and "moveToTrash" toolbar
    // buttons, are built from the staged items.
    select(SidebarItem::staged());

    auto* more = window->toolbar()->findChild<QToolButton*>(QStringLiteral("more"));
    ASSERT_NE(more, nullptr);
    more->setFocus(Qt::TabFocusReason);
    {
        // The catcher counts popups opened while it is alive; the block ends it before the next
        // step sends keys.
        const testing::PopupCatcher catcher;
        QTest::keyClick(more, Qt::Key_Return);
        // Exactly one popup: Return opened the menu once, and no other popup came with it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return catcher.opened() == 1; }));
        EXPECT_TRUE(catcher.titles().contains(QStringLiteral("Unstage All")));
    }

    auto* moveToTrash = window->toolbar()->findChild<QToolButton*>(QStringLiteral("moveToTrash"));
    ASSERT_NE(moveToTrash, nullptr);
    moveToTrash->setFocus(Qt::TabFocusReason);
    QTest::keyClick(moveToTrash, Qt::Key_Return);
    // The press leaves a pending removal in the staging model; clearing it below ends that removal
    // so nothing of it is left for the recommendation steps.
    EXPECT_TRUE(QTest::qWaitFor([&] { return app_->app().staging().pendingRemoval().has_value(); }));
    app_->app().staging().setPendingRemoval(std::nullopt);

    // A recommendation whose recognizer has a page to read.
    const std::vector<Recommendation> recommendations = app_->app().recommendations(false);
    // The first recommendation whose rule has a URL; without one the pane shows no "learnMore"
    // link and the test stops at the assertion below.
    const auto withPage = std::find_if(recommendations.begin(), recommendations.end(),
        [](const Recommendation& recommendation) { return recommendation.rule.urlValue().has_value(); });
    ASSERT_NE(withPage, recommendations.end());
    select(SidebarItem::forRecommendation(withPage->rule.id));
    // The cast yields null when the selection brought up some other pane, which the assertion
    // reports.
    auto* summary = qobject_cast<RecommendationSummaryView*>(window->detailView());
    ASSERT_NE(summary, nullptr);
    // Only told, not opened in a browser.
    QObject::disconnect(summary, &RecommendationSummaryView::learnMoreRequested, nullptr, nullptr);
    // The counter is connected after the disconnect above, so its own connection survives and the
    // press is counted without any other receiver acting on it.
    const testing::SignalCount learnMore(summary, &RecommendationSummaryView::learnMoreRequested);
    auto* link = summary->findChild<QToolButton*>(QStringLiteral("learnMore"));
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(link->isVisible());
    link->setFocus(Qt::TabFocusReason);
    QTest::keyClick(link, Qt::Key_Return);
    // One emission: Return pressed the link once.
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
        // Space opens the menu here; the first test opens it with Return.
        QTest::keyClick(more, Qt::Key_Space);
        ASSERT_TRUE(QTest::qWaitFor([&] { return catcher.opened() == 1; }));
    }
    // The keyboard comes back to "More" once the closed menu has let go of it. The offscreen platform
    // may leave the closed menu as the active window, where a window manager would activate the main
    // window again: the test does that itself.
    if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == more; }, 1000)) {
        // Activating the main window hands the keyboard back to its focus widget, which is "more"
        // when the menu returned focus to it.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
    // Every arrow below starts from "more"; if focus never comes back, the test stops here instead
    // of sending keys to some other widget.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == more; }));
    // Four Left presses against two Right ones push past the leading end of the toolbar, and the
    // Up and Down keys between them test the other axis.
    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left, Qt::Key_Up,
             Qt::Key_Left, Qt::Key_Left, Qt::Key_Up, Qt::Key_Left, Qt::Key_Down}) {
        // Each key goes to whatever widget holds the keyboard now, since the previous arrow may
        // have moved it.
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, key);
        QCoreApplication::processEvents();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        // The failure message names the key and the widget that took the keyboard away from the
        // toolbar.
        EXPECT_TRUE(window->toolbar()->isAncestorOf(QApplication::focusWidget()))
            << key << ": " << QApplication::focusWidget()->metaObject()->className() << " "
            << QApplication::focusWidget()->objectName().toStdString();
    }
    // An arrow reaching the sidebar's list would have changed the selection, so an unchanged
    // selection shows that the list never took a key.
    EXPECT_EQ(app_->app().sidebarSelection(), std::optional(SidebarItem::staged()));
}

// Shift+F10 opens the context menu of the current row of every list that has one, as the Menu key does.
TEST_F(KeysInWindowsTest, ShiftF10OpensEveryListsRowMenu)
{
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    // Each case pairs a trace name with the sidebar selection that brings up the list under test.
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
        // The Staged view has no rows until something is staged, and the search for a list with
        // rows below would then find nothing.
        if (selection == SidebarItem::staged()) {
            stageTwo();
        }
        select(selection);
        QAbstractItemView* list = nullptr;
        // The first visible item view in the pane whose model has a row; a pane's hidden or empty
        // views are passed over.
        for (auto* candidate : window->detailView()->findChildren<QAbstractItemView*>()) {
            if (candidate->isVisible() && candidate->model() != nullptr && candidate->model()->rowCount() > 0) {
                list = candidate;
                break;
            }
        }
        ASSERT_NE(list, nullptr);
        list->setFocus(Qt::TabFocusReason);
        // Row 0 becomes current so that Shift+F10 has a row to open the menu for.
        list->setCurrentIndex(list->model()->index(0, 0));
        // A new catcher in each round, destroyed at the end of the loop body, so each case counts
        // only its own popup.
        const testing::PopupCatcher catcher;
        QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
        ASSERT_TRUE(QTest::qWaitFor([&] { return catcher.opened() == 1; }));
        // A menu with no titles would pass the count above, so its entries are checked too.
        EXPECT_FALSE(catcher.titles().isEmpty());
    }
}

// Alt+Up, the Up command's key, from a row inside a folder goes back to the enclosing folder with the keyboard on
// the row of the folder it left: the row a screen reader is told, and the one the next key acts on.
TEST_F(KeysInWindowsTest, AltUpLandsTheKeyboardOnTheFolderLeft)
{
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    select(SidebarItem::places());
    // The outline is found by its object name, treeList, inside the Places view.
    auto* outline = window->detailView()->findChild<QAbstractItemView*>(QStringLiteral("treeList"));
    ASSERT_NE(outline, nullptr);
    outline->setFocus(Qt::TabFocusReason);
    const auto rowName = [outline] { return outline->currentIndex().data(Qt::DisplayRole).toString(); };
    // Down to the first row, Return into it, Down to its first row.
    QTest::keyClick(outline, Qt::Key_Down);
    ASSERT_TRUE(app_->app().target().has_value());
    const std::string folder = app_->app().target()->path;
    QTest::keyClick(outline, Qt::Key_Return);
    // Entering a folder sets the scope node, possibly after the key event returns, so the test
    // waits for it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app_->app().scopeNode() != nullptr; }));
    QTest::keyClick(outline, Qt::Key_Down);
    // Waits until the Down inside the folder has moved the target to another path, so Alt+Up does
    // not start from the folder itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app_->app().target() && app_->app().target()->path != folder; }));

    QTest::keyClick(outline, Qt::Key_Up, Qt::AltModifier);
    // The message names the path the target holds if it is not the folder.
    EXPECT_TRUE(QTest::qWaitFor([&] { return app_->app().target() && app_->app().target()->path == folder; }))
        << "selected: " << (app_->app().target() ? app_->app().target()->path : std::string("nothing"));
    EXPECT_TRUE(outline->hasFocus());
    EXPECT_TRUE(outline->currentIndex().isValid());
    // A current index alone is not enough: the row must also be selected, so that the selection
    // and the keyboard agree.
    EXPECT_TRUE(outline->selectionModel()->isSelected(outline->currentIndex()));
    // Only the start of the display text is checked against the folder's name, so the row may show
    // more after the name.
    EXPECT_TRUE(rowName().startsWith(QString::fromStdString(std::filesystem::path(folder).filename().string())))
        << "row: " << rowName().toStdString();
}

// Return in every sheet, dialog and alert presses the push button that holds the keyboard, whatever the
// default (what a screen reader just said is what Return presses); on anything else (a text field, a list,
// a choice, a picker, a sheet's body) it presses the default button, and a multi-line text takes it as a new
// line.
TEST_F(KeysInWindowsTest, ReturnPressesTheFocusedPushButtonElseTheDefault)
{
    MainWindow* window = showMainWindow();
    ASSERT_NE(window, nullptr);
    // The inspector opens the details sheet, and walkToLearnMore below gives it an item that has
    // details.
    auto* inspector = window->findChild<InspectorView*>();
    ASSERT_NE(inspector, nullptr);
    select(SidebarItem::places());
    // Each case reactivates this window before and after its sheet, so the run starts from the
    // same state.
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // An item the inspector can say more about.
    ASSERT_NE(walkToLearnMore(window), nullptr);
    // A built-in rule with a URL, for the recognizer detail sheet.
    const std::vector<HeuristicRule>& rules = app_->app().builtInRules();
    const auto withPage = std::find_if(
        rules.begin(), rules.end(), [](const HeuristicRule& rule) { return rule.urlValue().has_value(); });
    ASSERT_NE(withPage, rules.end());
    const std::filesystem::path existing = home_.folder() / "staged.sh";
    // A file already at the chosen path makes saving the script ask whether to replace it; that
    // question is one of the sheets.
    std::ofstream(existing) << "#!/bin/sh\n";
    ShellScriptExport scriptExport(app_->app().scriptSaves(), *window);
    const StagingModel::PendingRemoval removal {{"/Users/dev/Library/Caches"}, RemovalMethod::moveToTrash,
        QStringLiteral("Move 1 item to the Trash?"), QStringLiteral("You can put it back from the Trash.")};

    using Opener = std::function<QWidget*()>;
    const Opener newRecognizer = [&] {
        return openCreateRecognizerSheet(
            window, app_->app(), RecognizerTarget {"/Users/dev/src/webapp/node_modules", "node_modules", true});
    };
    // showDetails opens the sheet, and detailsSheet returns the sheet now open.
    const Opener details = [&]() -> QWidget* {
        inspector->showDetails();
        return inspector->detailsSheet();
    };
    const Opener unreadable = [&]() -> QWidget* {
        window->showUnreadableFolders();
        return window->unreadableSheet();
    };
    const Opener recognizerDetail = [&] { return openRecognizerDetailSheet(window, app_->app(), *withPage); };
    const Opener confirmation = [&] { return openRemovalConfirmation(removal, window, [](bool) {}); };
    // Saving opens a file dialog; choosing the existing file and accepting it raises the replace
    // question. Returns null when the dialog or the question does not appear.
    const Opener replaceQuestion = [&]() -> QWidget* {
        scriptExport.save();
        if (scriptExport.dialog() == nullptr) {
            return nullptr;
        }
        scriptExport.dialog()->selectFile(QString::fromStdString(existing.string()));
        static_cast<QDialog*>(scriptExport.dialog())->accept();
        return QTest::qWaitFor([&] { return scriptExport.question() != nullptr; }) ? scriptExport.question() : nullptr;
    };
    // The alert is built and then opened with a fixed title and message.
    const Opener warning = [&] {
        QMessageBox* alert = makeWarningAlert(window);
        openWarningAlert(*alert, QStringLiteral("Couldn't save"), QStringLiteral("The disk is full."));
        return alert;
    };

    using Control = std::function<QWidget*(QWidget & sheet)>;
    // Finds a visible push button by its text with the mnemonic '&' markers taken out, so "&Save"
    // matches "Save".
    const auto push = [](const QString& text) -> Control {
        return [text](QWidget& sheet) -> QWidget* {
            for (auto* button : sheet.findChildren<QPushButton*>()) {
                if (button->text().remove(u'&') == text && button->isVisible()) {
                    return button;
                }
            }
            return nullptr;
        };
    };
    // Finds a child by object name, shown or not; a hidden match then fails at the focus wait.
    const auto named = [](const QString& name) -> Control {
        return [name](QWidget& sheet) { return sheet.findChild<QWidget*>(name); };
    };
    // Finds the first visible widget of the named class that takes Tab focus. inherits() compares
    // meta-object class names, so classes in a namespace are given qualified, as
    // "bytemere::ReadableRegion".
    const auto first = [](const char* className) -> Control {
        return [className](QWidget& sheet) -> QWidget* {
            for (auto* widget : sheet.findChildren<QWidget*>()) {
                if (widget->inherits(className) && widget->isVisible() && (widget->focusPolicy() & Qt::TabFocus)) {
                    return widget;
                }
            }
            return nullptr;
        };
    };

    // A case names its sheet and focused control for the trace. It holds its opener by reference,
    // which is valid because the openers are declared above in the same scope and outlive the case
    // list.
    struct Case {
        const char* sheet;
        const char* focused;
        const Opener& open;
        Control control;
        QString pressed; // the push button Return presses; empty for none
        std::function<bool()> acted = {}; // what Return did instead, when it pressed no push button
    };
    // The multi-line text's block count just before Return; its acted check wants a count above
    // this.
    int lines = 0;
    const std::vector<Case> cases {
        {"New Recognizer", "Cancel", newRecognizer, push(QStringLiteral("Cancel")), QStringLiteral("Cancel")},
        {"New Recognizer", "Save", newRecognizer, push(QStringLiteral("Save")), QStringLiteral("Save")},
        {"New Recognizer", "a text field", newRecognizer, named(QStringLiteral("name")), QStringLiteral("Save")},
        {"New Recognizer", "a choice", newRecognizer, first("QRadioButton"), QStringLiteral("Save")},
        {"New Recognizer", "a picker", newRecognizer, named(QStringLiteral("category")), QStringLiteral("Save")},
        {"New Recognizer", "a multi-line text", newRecognizer, first("QPlainTextEdit"), {},
            [&] {
                // Return in the plain text edit added a block, which is a new line; the edit keeps
                // the keyboard.
                auto* text = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
                return text != nullptr && text->blockCount() > lines;
            }},
        {"details", "Copy", details, push(QStringLiteral("Copy")), QStringLiteral("Copy")},
        {"details", "Done", details, push(QStringLiteral("Done")), QStringLiteral("Done")},
        {"details", "its texts", details, first("bytemere::ReadableRegion"), QStringLiteral("Done")},
        {"unreadable folders", "Copy Paths", unreadable, push(QStringLiteral("Copy Paths")),
            QStringLiteral("Copy Paths")},
        {"unreadable folders", "Done", unreadable, push(QStringLiteral("Done")), QStringLiteral("Done")},
        {"unreadable folders", "the list", unreadable, first("QListWidget"), QStringLiteral("Done")},
        {"recognizer detail", "Done", recognizerDetail, push(QStringLiteral("Done")), QStringLiteral("Done")},
        {"recognizer detail", "its body", recognizerDetail, first("QScrollArea"), QStringLiteral("Done")},
        {"removal confirmation", "Move to Trash", confirmation, push(QStringLiteral("Move to Trash")),
            QStringLiteral("Move to Trash")},
        {"removal confirmation", "Cancel", confirmation, push(QStringLiteral("Cancel")), QStringLiteral("Cancel")},
        {"replace question", "Replace", replaceQuestion, named(QStringLiteral("replaceScript")),
            QStringLiteral("Replace")},
        {"replace question", "Cancel", replaceQuestion, push(QStringLiteral("Cancel")), QStringLiteral("Cancel")},
        {"warning", "OK", warning, push(QStringLiteral("OK")), QStringLiteral("OK")},
    };
    for (const Case& c : cases) {
        // The trace names the sheet and the focused control, for example "details, Copy".
        SCOPED_TRACE(std::string(c.sheet) + ", " + c.focused);
        // A QPointer turns null if closing deletes the sheet, which the checks at the end of the
        // round rely on.
        const QPointer<QWidget> sheet = c.open();
        ASSERT_FALSE(sheet.isNull());
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet->isVisible(); }));
        QApplication::setActiveWindow(sheet);
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet));
        // The removal confirmation's default button is Cancel, so its "Move to Trash" case shows
        // Return pressing the focused button and not the default.
        if (auto* box = qobject_cast<QMessageBox*>(sheet.data());
            box != nullptr && box->objectName() == QStringLiteral("removalConfirmation")) {
            ASSERT_NE(box->defaultButton(), nullptr);
            EXPECT_EQ(box->defaultButton()->text(), QStringLiteral("Cancel"));
        }
        QWidget* control = c.control(*sheet);
        ASSERT_NE(control, nullptr);
        QStringList pressed;
        // The connections use this object as their context, so they end when it is destroyed at
        // the end of the round; a later sheet's clicks then cannot write into a list that is gone.
        QObject listening;
        for (auto* button : sheet->findChildren<QPushButton*>()) {
            QObject::connect(button, &QPushButton::clicked, &listening,
                [&pressed, button] { pressed << button->text().remove(u'&'); });
        }
        control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == control; }));
        // The count is recorded after focusing and before Return, so only the line Return adds is
        // counted.
        if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
            lines = text->blockCount();
        }
        QTest::keyClick(control, Qt::Key_Return);
        // A case that presses nothing waits for its own effect, then lets events run so a late
        // click would still be recorded before the list is checked.
        if (c.pressed.isEmpty()) {
            EXPECT_TRUE(QTest::qWaitFor(c.acted));
            QCoreApplication::processEvents();
            EXPECT_TRUE(pressed.isEmpty()) << pressed.join(u',').toStdString();
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return !pressed.isEmpty(); }));
            // Exactly one press of the expected button: Return pressed neither a second button nor
            // the same one twice.
            EXPECT_EQ(pressed, QStringList {c.pressed});
        }
        // Pressing a button may already have closed the sheet; only a sheet still shown is closed
        // here.
        if (!sheet.isNull() && sheet->isVisible()) {
            sheet->close();
        }
        // The sheet may take up to ten seconds to go; the deferred deletes then free it before the
        // next case opens another.
        ASSERT_TRUE(QTest::qWaitFor([&] { return sheet.isNull() || !sheet->isVisible(); }, 10000));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::setActiveWindow(window);
        // The next case starts from the active main window again.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }
}

// A lone UnreadableFoldersView, with no application launched, checks its list's context menu.
TEST(KeysInSheetsTest, ShiftF10OpensAnUnreadableFoldersMenu)
{
    // Makes sure a QApplication exists before any widget is built.
    testing::widgetApplication();
    const KeyboardConventions keys;
    UnreadableFoldersView sheet("/home/me");
    // Two folders, with a count of two, so that row 1 below exists.
    sheet.setFolders({"/home/me/private", "/srv/locked"}, 2);
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    QListWidget* list = sheet.list();
    list->setFocus(Qt::TabFocusReason);
    // Row 1 is made current, so the menu opens for the second folder.
    list->setCurrentRow(1);
    const testing::PopupCatcher catcher;
    QTest::keyClick(list, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return catcher.opened() == 1; }));
    // The menu has exactly one entry, "Copy Path".
    EXPECT_EQ(catcher.titles(), QStringList {QStringLiteral("Copy Path")});
}

} // namespace
} // namespace bytemere
