/*
 * Tests the application's shell widgets through their public accessors. It covers the window
 * manager's one window per identifier and the order in which it tears windows down, and the scan
 * status footer during and after a scan, including how often it is told to a screen reader. It
 * also covers the bounded text of the eliding label, the unreadable folders sheet with its
 * copying, menus, focus ring and announcements, and the welcome window's targets, drops, folder
 * dialog and background workers. Every fixture test pins the locale so counts and sizes compare as
 * fixed strings. WorkGate holds a worker inside a callback, so a test can check that the window
 * neither blocks on that worker nor acts on a superseded result.
 */
#include "app/model/common/PlainText.h"
#include "app/widgets/ElidingLabel.h"
#include "app/widgets/KeyboardConventions.h"
#include "app/widgets/RowAccessibility.h"
#include "app/windows/ScanStatusFooter.h"
#include "app/windows/ScanTargetButton.h"
#include "app/windows/UnreadableFoldersView.h"
#include "app/windows/WelcomeWindow.h"
#include "app/windows/WindowManager.h"

#include "tests/support/HeardAccessibility.h"
#include "tests/support/PopupCatcher.h"
#include "tests/support/QtEvents.h"
#include "tests/support/QtWidgets.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/WorkGate.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Counts a signal's emissions.
template <typename Object, typename Signal>
std::shared_ptr<int> counter(Object* object, Signal signal)
{
    // The count is shared between the connected lambda and the caller, so it outlives this
    // function and can still be read after the signal fires.
    auto count = std::make_shared<int>(0);
    QObject::connect(object, signal, [count] { ++*count; });
    return count;
}

// Fixture for the widget tests below that need no launched application.
class ShellWidgets : public ::testing::Test {
protected:
    // Runs before each test; later tests rely on both steps having happened.
    void SetUp() override
    {
        testing::widgetApplication();
        // Pinned so that counts such as 12,345 and sizes such as 1 KB come out in one format;
        // another default locale would change the separators the expectations spell out.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
};

TEST_F(ShellWidgets, WindowManagerKeepsOneWindowPerIdentifier)
{
    WindowManager windows;
    // Counts how many times the factory builds a window, so a reused window can be told from a
    // rebuilt one.
    int built = 0;
    windows.registerWindow(WindowID::welcome, [&] {
        ++built;
        return new QWidget;
    });
    // Both opens of one identifier return the same widget and the factory runs once; an identifier
    // never registered gives null instead of a window.
    QWidget* first = windows.open(WindowID::welcome);
    QWidget* again = windows.open(WindowID::welcome);
    EXPECT_EQ(first, again);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(windows.openWindows(), QStringList {WindowID::welcome});
    EXPECT_EQ(windows.open(QStringLiteral("unknown")), nullptr);

    // Minimised is still open; closed is gone at once, and the next open builds a new window.
    first->showMinimized();
    EXPECT_EQ(windows.window(WindowID::welcome), first);
    // Dismissing removes the window from the manager at once, even though its widget may still
    // exist until deferred deletes run.
    windows.dismiss(WindowID::welcome);
    EXPECT_EQ(windows.window(WindowID::welcome), nullptr);
    QWidget* second = windows.open(WindowID::welcome);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(built, 2);
    windows.dismiss(WindowID::welcome);
    // Deferred deletions are run so the second dismissed window is freed before the list of open
    // windows is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(windows.openWindows().isEmpty());
}

// A window type of its own, so a child can tell whether the window is still whole when it is hidden.
class WholeWindow final : public QWidget { };

// Records, on each hide, whether its top-level window is still a WholeWindow; once the WholeWindow
// destructor has run, the dynamic_cast fails, so false means the hide came only during
// destruction.
class HideWatcher final : public QWidget {
public:
    using QWidget::QWidget;
    // Empty until the first hide event; afterwards holds the result of the latest one.
    std::optional<bool> windowWholeWhenHidden;

protected:
    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        // Inside QWidget's destructor the window is a plain QWidget again.
        windowWholeWhenHidden = dynamic_cast<WholeWindow*>(window()) != nullptr;
    }
};

// destroyAll must hide each window while it is still a complete WholeWindow, before freeing it.
TEST_F(ShellWidgets, WindowsAreHiddenWhileWholeBeforeTheyAreFreedAtTheEnd)
{
    WindowManager windows;
    std::optional<bool> whole;
    windows.registerWindow(WindowID::main, [&] {
        auto* window = new WholeWindow;
        auto* watcher = new HideWatcher(window);
        // The watcher's last recorded value is copied out when the watcher is destroyed, the last
        // moment the test can reach it.
        QObject::connect(watcher, &QObject::destroyed, [&whole, watcher] { whole = watcher->windowWholeWhenHidden; });
        return window;
    });
    windows.open(WindowID::main);
    windows.destroyAll();
    // True means the last hide came while the window was whole; false would mean only the
    // destructor hid it; empty means the watcher was never hidden or never destroyed.
    EXPECT_EQ(whole, std::optional<bool>(true));
}

TEST_F(ShellWidgets, QuitRequestMarksTerminatingBeforeWindowsClose)
{
    WindowManager windows;
    EXPECT_FALSE(windows.isTerminating());
    // Handing the Quit event straight to the filter shows that seeing it is enough to set the
    // flag, with no window closed first.
    QEvent quit(QEvent::Quit);
    // What every quit path sends to the application; the manager sees it before anything closes.
    windows.eventFilter(QCoreApplication::instance(), &quit);
    EXPECT_TRUE(windows.isTerminating());
}

TEST_F(ShellWidgets, FooterWhileScanning)
{
    ScanStatusFooter footer("/home/me");
    footer.show();
    // A scanning state with no progress yet shows the placeholder text, with Stop offered instead
    // of Rescan and no path or unreadable line.
    footer.setState({.isScanning = true});
    EXPECT_TRUE(footer.stopButton()->isVisible());
    EXPECT_FALSE(footer.rescanButton()->isVisible());
    EXPECT_EQ(footer.progressLabel()->text(), QStringLiteral("Scanning…"));
    EXPECT_FALSE(footer.pathLabel()->isVisible());
    EXPECT_FALSE(footer.unreadableButton()->isVisible());

    // The current path carries markup, to check that it is shown as literal text rather than
    // rendered.
    footer.setState({.isScanning = true,
        .progress = ScanProgress {.entriesSeen = 12345,
            .bytesSeen = 1000,
            .currentPath = "/home/me/<b>x</b>",
            .recentBasePath = "/home/me/src"},
        .inaccessibleCount = 1});
    // 12345 entries show with the US grouping set in SetUp, and 1000 bytes show as 1 KB.
    EXPECT_EQ(footer.progressLabel()->text(), QStringLiteral("12,345 items · 1 KB"));
    EXPECT_TRUE(footer.pathLabel()->isVisible());
    // The label is read through ElidingLabel::fullText because its displayed text may be
    // shortened.
    EXPECT_EQ(static_cast<ElidingLabel*>(footer.pathLabel())->fullText(), QStringLiteral("/home/me/<b>x</b>"));
    EXPECT_EQ(footer.pathLabel()->textFormat(), Qt::PlainText);
    EXPECT_TRUE(footer.unreadableButton()->isVisible());
    EXPECT_EQ(footer.unreadableButton()->text(), QStringLiteral("1 folder couldn't be read"));

    const auto stop = counter(&footer, &ScanStatusFooter::stopRequested);
    footer.stopButton()->click();
    EXPECT_EQ(*stop, 1);
}

// A scan changes the counts, the folder being read and the totals many times a second: the footer shows
// each at once, and a screen reader is told a few of them, the last always.
TEST_F(ShellWidgets, FooterCountsAreToldAFewTimesASecondOnTheBus)
{
    if (!testing::accessibilityActive()) {
        GTEST_SKIP() << "no accessibility bus: tests/scripts/with-accessibility-bus runs this";
    }
    ScanStatusFooter footer("/home/me");
    footer.show();
    footer.setState({.isScanning = true});
    // The listener is made after the first state, so only the forty updates below are counted.
    const testing::HeardAccessibility heard;
    ScanStatusFooter::State state;
    // Forty states in a tight loop, each changing the counts, the current folder, the totals and
    // the unreadable count.
    for (int step = 1; step <= 40; ++step) {
        state = {.isScanning = true,
            .progress = ScanProgress {.entriesSeen = step * 1000,
                .bytesSeen = step * 4096,
                .currentPath = "/home/me/src/" + std::to_string(step),
                .recentBasePath = "/home/me/src"},
            .root = ScanStatusTexts::Totals {.count = step * 1000, .bytes = step * 4096},
            .inaccessibleCount = step};
        footer.setState(state);
    }
    // After step 40 the counts are 40 × 1000 = 40,000 entries and 40 × 4096 = 163,840 bytes, shown
    // as 164 KB, so the label holds the latest state at once.
    EXPECT_EQ(footer.progressLabel()->text(), QStringLiteral("40,000 items · 164 KB"));
    const std::vector<QWidget*> changing {
        footer.progressLabel(), footer.pathLabel(), footer.summaryLabel(), footer.unreadableButton()};
    for (QWidget* widget : changing) {
        // At most one name change is told per widget for all forty updates, so rapid updates are
        // not each announced.
        EXPECT_LE(testing::HeardAccessibility::count(widget, QAccessible::NameChanged), 1)
            << widget->metaObject()->className();
    }
    // The last counts follow, once.
    const int told = testing::HeardAccessibility::count(footer.progressLabel(), QAccessible::NameChanged);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return testing::HeardAccessibility::count(footer.progressLabel(), QAccessible::NameChanged) > told; }));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(footer.progressLabel())->text(QAccessible::Name),
        QStringLiteral("40,000 items · 164 KB"));
}

// ElidingLabel::bounded cuts a text to a limit in UTF-16 units, with a single ellipsis placed by
// the elide mode.
TEST(ElidingLabelBounds, AVeryLongTextKeepsTheEndsItsLabelWouldShow)
{
    // A path thousands of folders deep: "/" then 3,000 names, with a character outside the basic plane.
    QString deep;
    for (int level = 0; level < 3000; ++level) {
        deep += QStringLiteral("/folder-%1").arg(level);
    }
    deep += QStringLiteral("/\U0001F600end");
    const QString ellipsis = QStringLiteral("…");
    struct Case {
        Qt::TextElideMode mode;
        bool keepsHead;
        bool keepsTail;
    };
    // Middle keeps both ends, Left keeps only the tail and Right keeps only the head.
    for (const Case& c :
        {Case {Qt::ElideMiddle, true, true}, Case {Qt::ElideLeft, false, true}, Case {Qt::ElideRight, true, false}}) {
        const QString shown = ElidingLabel::bounded(deep, c.mode, 100);
        EXPECT_LE(shown.size(), 100) << c.mode;
        EXPECT_EQ(shown.count(ellipsis), 1) << c.mode;
        EXPECT_EQ(shown.startsWith(QStringLiteral("/folder-0/folder-1/")), c.keepsHead) << c.mode;
        EXPECT_EQ(shown.endsWith(QStringLiteral("/\U0001F600end")), c.keepsTail) << c.mode;
        // No lone surrogate may remain: each high surrogate must be followed by a low one and each
        // low one preceded by a high one, so no cut split the pair.
        for (qsizetype at = 0; at < shown.size(); ++at) {
            EXPECT_FALSE(
                shown.at(at).isHighSurrogate() && (at + 1 == shown.size() || !shown.at(at + 1).isLowSurrogate()));
            EXPECT_FALSE(shown.at(at).isLowSurrogate() && (at == 0 || !shown.at(at - 1).isHighSurrogate()));
        }
    }
    // A cut that would fall inside the pair keeps the pair whole or leaves it out.
    const QString pair = QStringLiteral("ab\U0001F600cd");
    // "ab", the pair and "cd" make 6 UTF-16 units; a limit of 4 leaves 3 units beside the
    // ellipsis, and "ab" plus half the pair would split it, so the pair is dropped and "ab…"
    // results. ElideLeft gives "…cd" the same way.
    EXPECT_EQ(ElidingLabel::bounded(pair, Qt::ElideRight, 4), QStringLiteral("ab…"));
    EXPECT_EQ(ElidingLabel::bounded(pair, Qt::ElideLeft, 4), QStringLiteral("…cd"));
    // A text already within the limit comes back unchanged, with no ellipsis.
    EXPECT_EQ(ElidingLabel::bounded(pair, Qt::ElideMiddle, 100), pair);

    ElidingLabel label;
    label.setFullText(deep);
    EXPECT_EQ(label.fullText(), deep);
    // The label keeps the whole text for fullText while what it displays is held to at most 2048
    // units.
    EXPECT_LE(label.text().size(), 2048);
}

TEST_F(ShellWidgets, PathPopoverShowsTheRecentFolderWithHomeAsTilde)
{
    ScanStatusFooter footer("/home/me");
    footer.show();
    footer.setState({.isScanning = true,
        .progress = ScanProgress {.currentPath = "/home/me/src/a", .recentBasePath = "/home/me/src"}});
    // An Enter event on the path label shows the popover, with the recent base folder under home
    // written from "~".
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(footer.pathLabel(), &enter);
    ASSERT_TRUE(footer.pathPopover()->isVisible());
    const auto* shown = footer.pathPopover()->findChild<QLabel*>();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), QStringLiteral("~/src"));
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(footer.pathLabel(), &leave);
    EXPECT_FALSE(footer.pathPopover()->isVisible());

    // The line goes when the scan ends, and the popover with it.
    QCoreApplication::sendEvent(footer.pathLabel(), &enter);
    // A state with only a summary ends the scan; the popover hides even though no Leave came.
    footer.setState({.summary = ScanSummary {}});
    EXPECT_FALSE(footer.pathPopover()->isVisible());

    // However deep the folder, the popover shows its whole path.
    std::string deep = "/home/me";
    // A path over 3,000 characters long: the popover still shows all of it, only the home prefix
    // turned into "~".
    while (deep.size() < 3000) {
        deep += "/a-folder-name";
    }
    footer.setState({.isScanning = true, .progress = ScanProgress {.currentPath = deep, .recentBasePath = deep}});
    QCoreApplication::sendEvent(footer.pathLabel(), &enter);
    ASSERT_TRUE(footer.pathPopover()->isVisible());
    // The same QLabel found before is checked, so the popover reuses its label for the new path.
    EXPECT_EQ(shown->text(), QString::fromStdString("~" + deep.substr(std::string("/home/me").size())));
}

TEST_F(ShellWidgets, FooterAfterTheScan)
{
    ScanStatusFooter footer("/home/me");
    footer.show();
    // 2,000,000 bytes show as 2 MB; wasCancelled shows the stopped label.
    footer.setState({.summary = ScanSummary {.totalBytes = 2'000'000, .totalCount = 3, .wasCancelled = true},
        .inaccessibleCount = 2});
    EXPECT_FALSE(footer.stopButton()->isVisible());
    EXPECT_TRUE(footer.rescanButton()->isVisible());
    EXPECT_EQ(footer.summaryLabel()->text(), QStringLiteral("3 items · 2 MB"));
    EXPECT_TRUE(footer.stoppedLabel()->isVisible());
    EXPECT_EQ(footer.unreadableButton()->text(), QStringLiteral("2 folders couldn't be read"));

    // A state with root totals and no cancelled summary replaces the summary text and hides the
    // stopped label again.
    footer.setState({.root = ScanStatusTexts::Totals {.count = 4, .bytes = 4000}});
    EXPECT_EQ(footer.summaryLabel()->text(), QStringLiteral("4 items · 4 KB"));
    EXPECT_FALSE(footer.stoppedLabel()->isVisible());

    // A scan that could not start says why.
    footer.setState({.failureMessage = std::string("Cannot stat root: /gone")});
    // The failure message is not shown as given; the footer names the missing folder by its last
    // component in curly quotes.
    EXPECT_EQ(footer.summaryLabel()->text(), QStringLiteral("\u201Cgone\u201D is no longer on disk"));

    const auto rescan = counter(&footer, &ScanStatusFooter::rescanRequested);
    const auto unreadable = counter(&footer, &ScanStatusFooter::unreadableRequested);
    footer.rescanButton()->click();
    // The unreadable button is given a count before it is clicked, as in a state where it is
    // shown.
    footer.setState({.inaccessibleCount = 1});
    footer.unreadableButton()->click();
    EXPECT_EQ(*rescan, 1);
    EXPECT_EQ(*unreadable, 1);
}

TEST_F(ShellWidgets, UnreadableSheetListsAndCopiesPaths)
{
    UnreadableFoldersView sheet("/home/me");
    // The sheet opens at a fixed size of 640 by 480.
    EXPECT_EQ(sheet.size(), QSize(640, 480));
    // The count is passed apart from the list, and the header is built from it.
    sheet.setFolders({"/etc/secret", "/home/me/<img src=x>", "/var/lib/private"}, 3);
    EXPECT_EQ(sheet.headerLabel()->text(), QStringLiteral("3 folders couldn't be read"));
    ASSERT_EQ(sheet.list()->count(), 3);
    EXPECT_EQ(sheet.list()->item(0)->text(), QStringLiteral("/etc/secret"));
    // A path under home is shown from "~", while its tooltip carries the markup escaped.
    EXPECT_EQ(sheet.list()->item(1)->text(), QStringLiteral("~/<img src=x>"));
    EXPECT_TRUE(sheet.list()->item(1)->toolTip().contains(QStringLiteral("&lt;img src=x&gt;")));
    sheet.copyButton()->click();
    // Copy gives the full paths, not the "~" forms, one per line in the order given, with no
    // trailing newline.
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("/etc/secret\n/home/me/<img src=x>\n/var/lib/private"));
    EXPECT_TRUE(sheet.doneButton()->isDefault());

    sheet.setFolders({"/only"}, 1);
    EXPECT_EQ(sheet.headerLabel()->text(), QStringLiteral("1 folder couldn't be read"));
    sheet.setFolders({}, 0);
    // With no folders, Copy sets the clipboard to empty text rather than leaving it as it was.
    sheet.copyButton()->click();
    EXPECT_EQ(QApplication::clipboard()->text(), QString());
}

TEST_F(ShellWidgets, UnreadableSheetCopiesTheFullPathOfTheSelectedRow)
{
    UnreadableFoldersView sheet("/home/me");
    sheet.setFolders({"/etc/secret", "/home/me/<img src=x>"}, 2);
    // The clipboard is filled first so that an untouched clipboard can be told from a copied one.
    QApplication::clipboard()->setText(QStringLiteral("before"));
    // With no current row there is no menu to open and nothing to copy.
    EXPECT_EQ(sheet.makeRowMenu(), nullptr);
    sheet.copySelectedPath();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("before"));

    // The row shows "~/<img src=x>"; both ways of copying give the full path.
    sheet.list()->setCurrentRow(1);
    EXPECT_EQ(sheet.selectedPath(), std::optional<std::string>("/home/me/<img src=x>"));
    // The menu is owned by the test from here, and is freed at the end of the test.
    const std::unique_ptr<QMenu> menu(sheet.makeRowMenu());
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().front()->text(), QStringLiteral("Copy Path"));
    menu->actions().front()->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("/home/me/<img src=x>"));

    sheet.list()->setCurrentRow(0);
    // Ctrl+C delivered to the list copies the current row's full path, as the menu's Copy Path
    // does.
    QKeyEvent copy(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
    QApplication::sendEvent(sheet.list(), &copy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("/etc/secret"));
}

// The row that takes the keyboard with the list is current and selected, so that its menu opens from the
// keyboard (Shift+F10, the Menu key) and Ctrl+C copies it; each arrow moves the selection with it.
TEST_F(ShellWidgets, UnreadableSheetSelectsTheRowHoldingTheKeyboardAndOpensItsMenuByKey)
{
    // Held for the whole test so the application's keyboard conventions are in force while keys
    // are sent.
    const KeyboardConventions keys;
    UnreadableFoldersView sheet("/home/me");
    sheet.setFolders({"/etc/secret", "/home/me/private"}, 2);
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    QListWidget* list = sheet.list();
    // Taking focus by Tab makes the first row current and selected, so there is a path to act on
    // straight away.
    list->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(list->hasFocus());
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(sheet.selectedPath(), std::optional<std::string>("/etc/secret"));
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(sheet.selectedPath(), std::optional<std::string>("/home/me/private"));
    // Leaving the list and coming back keeps the row, selected.
    sheet.doneButton()->setFocus(Qt::TabFocusReason);
    // The selection is cleared while the keyboard is elsewhere; coming back by Backtab selects the
    // current row again.
    list->selectionModel()->clearSelection();
    list->setFocus(Qt::BacktabFocusReason);
    EXPECT_EQ(sheet.selectedPath(), std::optional<std::string>("/home/me/private"));
    for (const bool menuKey : {false, true}) {
        SCOPED_TRACE(menuKey ? "Menu key" : "Shift+F10");
        // The catcher counts the menus that open and records their action titles.
        const testing::PopupCatcher catcher;
        if (menuKey) {
            // What the display's Menu key gives the window: a request from the keyboard, which Qt hands to
            // the widget holding it.
            QContextMenuEvent request(QContextMenuEvent::Keyboard, QPoint(), QPoint());
            // The request goes to the window handle rather than the list, so the test depends on
            // Qt routing it to the focused widget.
            QCoreApplication::sendEvent(sheet.windowHandle(), &request);
        } else {
            QTest::keyClick(sheet.windowHandle(), Qt::Key_F10, Qt::ShiftModifier);
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return catcher.opened() == 1; }));
        EXPECT_EQ(catcher.titles(), QStringList {QStringLiteral("Copy Path")});
    }
}

// The focus ring around the current row keeps clear of the row's text (ctest runs this at 200% too).
TEST_F(ShellWidgets, UnreadableSheetRingKeepsClearOfTheRowsText)
{
    UnreadableFoldersView sheet("/home/me");
    sheet.setFolders({"/var/lib/docker/volumes/a-rather-long-name/_data"}, 1);
    sheet.show();
    QApplication::setActiveWindow(&sheet);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
    QListWidget* list = sheet.list();
    list->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(list->currentRow(), 0);
    // The row's rectangle is taken while the list holds the keyboard.
    const QRect row = list->visualRect(list->currentIndex());
    // The row as drawn without the ring (the keyboard elsewhere, the row still selected): where its text is.
    sheet.doneButton()->setFocus(Qt::TabFocusReason);
    const QImage plain = list->viewport()->grab(row).toImage();
    const qreal ratio = plain.devicePixelRatio();
    // The background is sampled at the top middle of the row, a pixel the ring covers when drawn.
    const QRgb background = plain.pixel(plain.width() / 2, 0);
    QRect text;
    // The text's bounds are the union of every pixel that differs from that background.
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            if (plain.pixel(x, y) != background) {
                text |= QRect(x, y, 1, 1);
            }
        }
    }
    ASSERT_FALSE(text.isEmpty());
    // The ring takes 3 pixels scaled by the device ratio and rounded up, 6 at 200%, and the text
    // must stay at least that far inside on every side.
    const int ring = static_cast<int>(std::ceil(3 * ratio));
    EXPECT_GE(text.left(), ring);
    EXPECT_GE(text.top(), ring);
    EXPECT_LT(text.right(), plain.width() - ring);
    EXPECT_LT(text.bottom(), plain.height() - ring);
    // With the keyboard back, the ring is drawn in those outer pixels.
    list->setFocus(Qt::TabFocusReason);
    const QImage ringed = list->viewport()->grab(row).toImage();
    // With focus back on the list, the top middle pixel differs from the plain background, so the
    // ring is drawn there.
    EXPECT_NE(ringed.pixel(ringed.width() / 2, 0), background);
}

// A screen reader hears the row that holds the keyboard when the list takes it (after the list itself),
// by its path, selected; and each row the arrows reach.
TEST_F(ShellWidgets, UnreadableSheetTellsItsRowOnTheBus)
{
    if (!testing::accessibilityActive()) {
        GTEST_SKIP() << "no accessibility bus: tests/scripts/with-accessibility-bus runs this";
    }
    UnreadableFoldersView sheet("/home/me");
    sheet.setFolders({"/etc/secret", "/home/me/private"}, 2);
    QListWidget* list = sheet.list();
    QAccessibleInterface* read = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(read, nullptr);
    // The sheet opens with the keyboard in the list; later it comes back by Tab. Each time the last focus
    // told of the list names its row, not the list alone.
    for (const bool opening : {true, false}) {
        SCOPED_TRACE(opening ? "opening" : "Tab");
        // A fresh listener for each pass, so only that pass's events are counted.
        const testing::HeardAccessibility heard;
        if (opening) {
            sheet.show();
            QApplication::setActiveWindow(&sheet);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&sheet));
        } else {
            sheet.doneButton()->setFocus(Qt::TabFocusReason);
            list->setFocus(Qt::BacktabFocusReason);
        }
        ASSERT_TRUE(list->hasFocus());
        ASSERT_TRUE(QTest::qWaitFor([&] { return accessibleFocusedRow(*list) == 0; }));
        // Nothing after it takes the row's place: no other row, and the list itself no later than its row.
        QCoreApplication::processEvents();
        EXPECT_EQ(accessibleFocusedRow(*list), std::optional(0));
        EXPECT_EQ(testing::HeardAccessibility::lastChild(list, QAccessible::Focus).value_or(-1), -1);
    }
    QAccessibleInterface* focused = read->focusChild();
    ASSERT_NE(focused, nullptr);
    // The first row is told by its full path, focused and selected.
    EXPECT_EQ(focused->text(QAccessible::Name), QStringLiteral("/etc/secret"));
    EXPECT_TRUE(focused->state().focused);
    EXPECT_TRUE(focused->state().selected);
    QTest::keyClick(list, Qt::Key_Down);
    ASSERT_TRUE(QTest::qWaitFor([&] { return accessibleFocusedRow(*list) == 1; }));
    focused = read->focusChild();
    ASSERT_NE(focused, nullptr);
    // The second row is told by the text it shows, the home part written as "~".
    EXPECT_EQ(focused->text(QAccessible::Name), QStringLiteral("~/private"));
    EXPECT_TRUE(focused->state().selected);
}

TEST_F(ShellWidgets, WelcomeShowsHomeAtOnceAndVolumesWhenListed)
{
    testing::TemporaryFolder folder;
    std::filesystem::create_directories(folder / "home");
    std::filesystem::create_directories(folder / "volume");
    // The folders are made canonical so they compare equal to the paths the window requests.
    const std::string home = std::filesystem::canonical(folder / "home").string();
    const std::string volume = std::filesystem::canonical(folder / "volume").string();

    int chooserRuns = 0;
    std::string chooserStart;
    WelcomeWindow welcome(
        home,
        [volume] {
            // The volume's name carries markup, to check that it is shown literally on its button.
            return std::vector<platform::MountedVolume> {
                {.rootPath = volume, .name = "<b>USB</b>", .availableBytes = 1000, .totalBytes = 2000},
                {.rootPath = "/", .name = "System", .isRoot = true},
            };
        },
        [&](QWidget*, const std::string& startFolder, const std::function<void(std::optional<std::string>)>& chosen) {
            ++chooserRuns;
            chooserStart = startFolder;
            chosen(std::nullopt);
        });
    EXPECT_EQ(welcome.windowTitle(), QStringLiteral("Welcome to Bytemere"));
    welcome.show();
    // The home folder is a target as soon as the window shows; volumes come later, announced by
    // targetsChanged unless they are listed already.
    ASSERT_GE(welcome.targets().size(), 1U);
    EXPECT_EQ(welcome.targets().front().name, "Home Folder");
    if (welcome.targets().size() == 1) {
        ASSERT_TRUE(testing::waitForSignal(&welcome, &WelcomeWindow::targetsChanged));
    }
    ASSERT_EQ(welcome.targets().size(), 3U);
    // The root volume comes second and the other volume last, which is not the order the lister
    // gave.
    EXPECT_EQ(welcome.targets()[1].name, "System");
    EXPECT_EQ(welcome.targets()[2].name, "<b>USB</b>");
    const std::vector<ScanTargetButton*> buttons = welcome.targetButtons();
    ASSERT_EQ(buttons.size(), 3U);
    EXPECT_EQ(buttons[2]->nameLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(buttons[2]->nameLabel()->text(), QStringLiteral("<b>USB</b>"));
    // A screen reader hears what the row shows under its name (a volume's free space), not its path.
    EXPECT_EQ(buttons[2]->accessibleDescription(), QString::fromStdString(welcome.targets()[2].detail));
    EXPECT_NE(buttons[2]->accessibleDescription(), QString::fromStdString(volume));
    EXPECT_EQ(welcome.width(), 480);

    std::vector<std::string> requested;
    QObject::connect(
        &welcome, &WelcomeWindow::scanRequested, [&](const std::string& path) { requested.push_back(path); });
    buttons[2]->click();
    // Opening runs in the background, so the request is only checked after openingFinished.
    ASSERT_TRUE(testing::waitForSignal(&welcome, &WelcomeWindow::openingFinished));
    EXPECT_EQ(requested, std::vector<std::string> {volume});

    // Dropping: a file alone is refused; a file with a folder scans the folder; what is not a local
    // path is refused. The disk is asked while the drag hovers, and the drag shows it is refused.
    const std::string file = folder.write("notes.txt", "x");
    // Sends the events of a drag over the window and returns whether the drop was accepted.
    const auto drop = [&welcome](const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        // As a real drag does: enter, move, then drop.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&welcome, &enter);
        EXPECT_TRUE(welcome.isDropTargeted());
        // dragHoldsFolder stays empty until the disk has been asked about the dragged items; the
        // test then waits for dragChecked.
        if (!welcome.dragHoldsFolder()) {
            EXPECT_TRUE(testing::waitForSignal(&welcome, &WelcomeWindow::dragChecked));
        }
        QDragMoveEvent move(QPoint(12, 12), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&welcome, &move);
        // The move is accepted only when the check found a folder among the dragged items, so the
        // drag shows a refusal otherwise.
        EXPECT_EQ(move.isAccepted(), welcome.dragHoldsFolder() == true);
        QDropEvent event(QPointF(12, 12), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&welcome, &event);
        return event.isAccepted();
    };
    // A URL that is not a local file is refused and starts no opening.
    EXPECT_FALSE(drop({QUrl(QStringLiteral("https://example.com/folder/"))}));
    EXPECT_FALSE(welcome.isOpening());
    // A file alone is refused, and the drop-target highlight is cleared after the refused drop.
    EXPECT_FALSE(drop({QUrl::fromLocalFile(QString::fromStdString(file))}));
    EXPECT_FALSE(welcome.isOpening());
    EXPECT_FALSE(welcome.isDropTargeted());
    EXPECT_EQ(requested.size(), 1U);
    // A file together with a folder is accepted and the folder is scanned, the file ignored.
    EXPECT_TRUE(
        drop({QUrl::fromLocalFile(QString::fromStdString(file)), QUrl::fromLocalFile(QString::fromStdString(home))}));
    ASSERT_TRUE(testing::waitForSignal(&welcome, &WelcomeWindow::openingFinished));
    EXPECT_EQ(requested, (std::vector<std::string> {volume, home}));
    EXPECT_FALSE(welcome.isDropTargeted());

    // Cancelling the folder dialog does nothing.
    welcome.chooseButton()->click();
    // The dialog runs once, starting in the home folder; its cancelled answer requests no scan.
    EXPECT_EQ(chooserRuns, 1);
    EXPECT_EQ(chooserStart, home) << "the folder dialog opens in the home folder";
    EXPECT_EQ(requested.size(), 2U);
}

TEST_F(ShellWidgets, ClosingTheWelcomeWindowNeverWaitsForAStalledVolumeListing)
{
    // The gate holds the volume lister inside its call until the test opens it.
    testing::WorkGate stalledMount;
    {
        WelcomeWindow welcome(
            "/home/me",
            [pass = stalledMount.pass()] {
                pass.wait();
                return std::vector<platform::MountedVolume> {{.rootPath = "/", .name = "System", .isRoot = true}};
            },
            [](QWidget*, const std::string&, const std::function<void(std::optional<std::string>)>&) {});
        welcome.show();
        // The lister is now blocked on its worker, while the window still offers the home folder
        // alone.
        ASSERT_TRUE(stalledMount.waitUntilReached());
        ASSERT_EQ(welcome.targets().size(), 1U);
        EXPECT_EQ(welcome.targets().front().name, "Home Folder");
    }
    // The window has been destroyed without waiting for the lister; the gate is then opened and
    // the worker is waited for until it leaves.
    EXPECT_TRUE(stalledMount.openAndWaitUntilReleased());
    // Runs whatever the released worker queued after the window is gone, so no late result reaches
    // a freed window.
    QCoreApplication::processEvents();
}

TEST_F(ShellWidgets, APickedFolderIsResolvedOnAWorkerAndTheLatestPickWins)
{
    testing::WorkGate stalledMount;
    // Set if the resolver, the fourth callback, runs on the interface thread, which it must not.
    std::atomic<bool> resolvedOnTheInterfaceThread = false;
    std::function<void(std::optional<std::string>)> answerChooser;
    WelcomeWindow welcome(
        "/home/me", [] { return std::vector<platform::MountedVolume> {{.rootPath = "/media/usb", .name = "USB"}}; },
        [&](QWidget*, const std::string&, std::function<void(std::optional<std::string>)> chosen) { answerChooser = std::move(chosen); },
        [pass = stalledMount.pass(), &resolvedOnTheInterfaceThread](const std::vector<std::string>& paths) {
            if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
                resolvedOnTheInterfaceThread = true;
            }
            pass.wait();
            return std::optional<std::string>("/resolved" + paths.front());
        });
    welcome.show();
    if (welcome.targets().size() == 1) {
        ASSERT_TRUE(testing::waitForSignal(&welcome, &WelcomeWindow::targetsChanged));
    }
    std::vector<std::string> requested;
    QObject::connect(
        &welcome, &WelcomeWindow::scanRequested, [&](const std::string& path) { requested.push_back(path); });
    std::vector<ScanTargetButton*> buttons = welcome.targetButtons();
    ASSERT_EQ(buttons.size(), 2U);

    // The home folder hangs: the window shows it is opening, and a second click asks nothing more.
    buttons[0]->click();
    ASSERT_TRUE(stalledMount.waitUntilReached());
    EXPECT_TRUE(welcome.isOpening());
    EXPECT_FALSE(buttons[0]->isEnabled());
    EXPECT_EQ(welcome.cursor().shape(), Qt::BusyCursor);
    // A second click on the busy button asks for nothing more and requests no scan.
    buttons[0]->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(requested.empty());

    // Another pick supersedes it: only that one is scanned.
    buttons[1]->click();
    EXPECT_TRUE(buttons[0]->isEnabled());
    EXPECT_FALSE(buttons[1]->isEnabled());
    // Both resolutions are now inside the gate; opening it releases both, but only the latest pick
    // is requested.
    ASSERT_TRUE(stalledMount.waitUntilReached(2));
    stalledMount.open();
    ASSERT_TRUE(testing::waitForSignal(&welcome, &WelcomeWindow::openingFinished));
    QCoreApplication::processEvents();
    EXPECT_EQ(requested, std::vector<std::string> {"/resolved/media/usb"});
    EXPECT_FALSE(welcome.isOpening());
    EXPECT_TRUE(buttons[1]->isEnabled());
    EXPECT_EQ(welcome.cursor().shape(), Qt::ArrowCursor);

    // The folder dialog: open once at a time; its choice is resolved the same way.
    welcome.chooseButton()->click();
    // The first answer is kept and the slot cleared, so a second dialog would show as a newly
    // stored answer.
    const auto firstAnswer = answerChooser;
    answerChooser = nullptr;
    welcome.chooseButton()->click();
    // The second click while the dialog is open does not open another.
    EXPECT_FALSE(answerChooser);
    // The chosen folder goes through the resolver too, giving "/resolved/picked".
    firstAnswer(std::string("/picked"));
    ASSERT_TRUE(testing::waitForSignal(&welcome, &WelcomeWindow::openingFinished));
    EXPECT_EQ(requested, (std::vector<std::string> {"/resolved/media/usb", "/resolved/picked"}));
    EXPECT_FALSE(resolvedOnTheInterfaceThread);
}

// Return on the focused row starts its scan, as Space and a click do; a row whose folder is missing,
// or a folder chosen in the dialog that is gone by the time it is opened, says why instead of doing nothing.
TEST_F(ShellWidgets, WelcomeRowsTakeReturnAndSayWhyTheirFolderCannotBeScanned)
{
    // Return on a button is the application's convention, as it runs.
    const KeyboardConventions keys;
    testing::TemporaryFolder folder;
    std::filesystem::create_directories(folder / "volume");
    // This home folder is never created, so its row must report it missing.
    const std::string missingHome = folder / "alex";
    const std::string volume = std::filesystem::canonical(folder / "volume").string();
    // A volume whose root is a file, so its row must report that it is not a folder.
    const std::string file = folder.write("disk.img", "x");
    std::function<void(std::optional<std::string>)> answerChooser;
    WelcomeWindow welcome(
        missingHome,
        [volume, file] {
            return std::vector<platform::MountedVolume> {
                {.rootPath = volume, .name = "USB"}, {.rootPath = file, .name = "Image"}};
        },
        [&answerChooser](QWidget*, const std::string&, const std::function<void(std::optional<std::string>)>& answer) {
            answerChooser = answer;
        });
    welcome.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&welcome));
    if (welcome.targets().size() == 1) {
        ASSERT_TRUE(testing::waitForSignal(&welcome, &WelcomeWindow::targetsChanged));
    }
    std::vector<std::string> requested;
    QObject::connect(
        &welcome, &WelcomeWindow::scanRequested, [&](const std::string& path) { requested.push_back(path); });
    const std::vector<ScanTargetButton*> buttons = welcome.targetButtons();
    ASSERT_EQ(buttons.size(), 3U);
    ASSERT_EQ(buttons[0]->target().name, "Home Folder");
    ASSERT_EQ(buttons[2]->target().name, "USB");

    buttons[2]->setFocus();
    QTest::keyClick(buttons[2], Qt::Key_Return);
    ASSERT_TRUE(testing::waitForSignal(&welcome, &WelcomeWindow::openingFinished));
    EXPECT_EQ(requested, std::vector<std::string> {volume});
    // Keypad Enter starts the same scan as Return.
    QTest::keyClick(buttons[2], Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_TRUE(testing::waitForSignal(&welcome, &WelcomeWindow::openingFinished));
    EXPECT_EQ(requested, (std::vector<std::string> {volume, volume}));

    // Row 0 is the missing home and row 1 the volume whose root is a file; each opens an alert
    // naming the target and the reason instead of scanning.
    const struct {
        std::size_t row;
        QString title;
        QString message;
    } cases[] = {
        {0, QStringLiteral("Can\u2019t scan \u201CHome Folder\u201D"),
            QStringLiteral("\u201C%1\u201D doesn\u2019t exist.").arg(QString::fromStdString(missingHome))},
        {1, QStringLiteral("Can\u2019t scan \u201CImage\u201D"),
            QStringLiteral("\u201C%1\u201D isn\u2019t a folder.").arg(QString::fromStdString(file))},
    };
    for (const auto& [row, title, message] : cases) {
        buttons[row]->setFocus();
        QTest::keyClick(buttons[row], Qt::Key_Return);
        ASSERT_TRUE(testing::waitForSignal(&welcome, &WelcomeWindow::openingFinished));
        QMessageBox* alert = welcome.problemAlert();
        ASSERT_NE(alert, nullptr) << row;
        EXPECT_TRUE(alert->isVisible());
        EXPECT_EQ(alert->text(), title);
        // The body is compared through plainText::messageBody, the same formatting the window
        // applies to its message.
        EXPECT_EQ(alert->informativeText(), plainText::messageBody(message));
        // Each alert is closed before the next case, so the next problemAlert is a new one.
        alert->button(QMessageBox::Ok)->click();
        QCoreApplication::processEvents();
    }

    // A path never created, so the folder the dialog returns is gone by the time it is opened.
    const std::string chosenThenGone = folder / "chosen";
    welcome.chooseButton()->click();
    ASSERT_TRUE(answerChooser);
    answerChooser(chosenThenGone);
    ASSERT_TRUE(testing::waitForSignal(&welcome, &WelcomeWindow::openingFinished));
    QMessageBox* alert = welcome.problemAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    // A chosen folder has no target name, so the title names its full path.
    EXPECT_EQ(alert->text(), QStringLiteral("Can\u2019t scan \u201C%1\u201D").arg(QString::fromStdString(chosenThenGone)));
    EXPECT_EQ(alert->informativeText(),
        plainText::messageBody(
            QStringLiteral("\u201C%1\u201D doesn\u2019t exist.").arg(QString::fromStdString(chosenThenGone))));
    alert->button(QMessageBox::Ok)->click();
    // Neither the failed rows nor the vanished folder added a request; only the two volume scans
    // stand.
    EXPECT_EQ(requested.size(), 2U);
}

// The window opens with the keyboard on "Choose Folder…": Return and Enter press it, as Space does.
TEST_F(ShellWidgets, ReturnPressesTheWelcomeWindowsFocusedButton)
{
    const KeyboardConventions keys;
    testing::TemporaryFolder folder;
    int chooserOpened = 0;
    WelcomeWindow welcome(
        folder.path(), [] { return std::vector<platform::MountedVolume> {}; },
        [&chooserOpened](QWidget*, const std::string&, const std::function<void(std::optional<std::string>)>& answer) {
            ++chooserOpened;
            // The dialog answers at once with no choice, leaving the button free for the next key.
            answer(std::nullopt);
        });
    welcome.show();
    welcome.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&welcome));
    QPushButton* choose = welcome.chooseButton();
    choose->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(choose->hasFocus());
    int expected = 0;
    // Return, keypad Enter and Space each open the dialog once more.
    for (const auto& [key, modifiers] : {std::pair {Qt::Key_Return, Qt::KeyboardModifiers()},
             std::pair {Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)},
             std::pair {Qt::Key_Space, Qt::KeyboardModifiers()}}) {
        SCOPED_TRACE(key);
        QTest::keyClick(choose, key, modifiers);
        ++expected;
        EXPECT_TRUE(QTest::qWaitFor([&] { return chooserOpened == expected; }));
    }
}

TEST_F(ShellWidgets, ClosingTheWelcomeWindowNeverWaitsForAStalledTarget)
{
    testing::WorkGate stalledMount;
    {
        WelcomeWindow welcome(
            "/home/me", {}, [](QWidget*, const std::string&, const std::function<void(std::optional<std::string>)>&) {},
            [pass = stalledMount.pass()](const std::vector<std::string>& paths) {
                pass.wait();
                return std::optional<std::string>(paths.front());
            });
        welcome.show();
        // The first target is clicked, so its folder is being resolved when the window is
        // destroyed.
        welcome.targetButtons().front()->click();
        ASSERT_TRUE(stalledMount.waitUntilReached());
    }
    // The window closed without waiting for the resolver; opening the gate lets the worker finish
    // after it.
    EXPECT_TRUE(stalledMount.openAndWaitUntilReleased());
    QCoreApplication::processEvents();
}

} // namespace
} // namespace bytemere
