/*
 * Each test drives the launched program and checks what its widgets show, read out or do in
 * answer. A `TEST_F` test starts the program with `launch()`, takes its `MainWindow` and then
 * changes the `AppModel` returned by `app->app()` or sends keys and signals, checking the window's
 * widgets, accessibility interfaces and actions against what the model says. The shortcut test
 * instead runs on the shortcut table alone, and some tests build their own list, menu or scope bar
 * on a bare widget rather than using the window. `press` delivers a key at once, without the event
 * queue. `LayoutRequests` counts layout requests inside one widget, so a test can show that a
 * signal changed nothing visible.
 */
#include "app/browse/PeekPanel.h"
#include "app/browse/PeekView.h"
#include "app/browse/QuickLookController.h"
#include "app/model/app/AppCommands.h"
#include "app/model/app/AppModel.h"
#include "app/model/app/Settings.h"
#include "app/model/app/StagingModel.h"
#include "app/model/common/FocusRingColors.h"
#include "app/model/common/LabelContrast.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/widgets/ElidingLabel.h"
#include "app/windows/BytemereApp.h"
#include "app/windows/CommandShortcuts.h"
#include "app/windows/MainWindow.h"
#include "app/windows/MenuCommands.h"
#include "app/windows/ScopeBar.h"
#include "app/windows/SidebarView.h"
#include "app/windows/WindowManager.h"

#include "tests/app/windows/LaunchedApp.h"
#include "tests/support/QtEvents.h"
#include "tests/support/QtWidgets.h"
#include "tests/support/TemporaryFolder.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <filesystem>
#include <functional>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Delivers only a key press, no release, through `sendEvent`, so the widget's handler has run
// before this returns and no event loop turn is needed; the widget needs neither focus nor a
// visible window.
void press(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(widget, &event);
}

// Looks an action up by object name among all of the window's descendants; it returns null when no
// action has that name, which is why callers assert on the result.
class CommandsTest : public testing::LaunchedApp {
protected:
    static QAction* command(const MainWindow& window, const QString& name) { return window.findChild<QAction*>(name); }
};

// Needs no launched program, only a widget application for the key sequences; each table entry
// must have keys, keys seen once only, and none may equal Shift+Delete.
TEST(CommandShortcutsTest, NoTwoCommandsShareAShortcutAndNothingIsOnShiftDelete)
{
    testing::widgetApplication();
    QSet<QString> seen;
    for (const CommandShortcut& shortcut : commandShortcuts()) {
        // Portable text spells a sequence the same way on every platform (for example "Ctrl+N"),
        // so two entries with the same keys meet in the set as equal strings.
        const QString keys = shortcut.keys.toString(QKeySequence::PortableText);
        EXPECT_FALSE(keys.isEmpty()) << shortcut.command.toStdString();
        EXPECT_FALSE(seen.contains(keys)) << keys.toStdString();
        seen.insert(keys);
        EXPECT_NE(shortcut.keys, QKeySequence(Qt::SHIFT | Qt::Key_Delete));
    }
}

// What a screen reader reads of the window's controls: the sidebar named after its sections, whose
// titles are headings and whose rows say their sizes; the view picker a group "View" of radio buttons,
// one checked, none saying its name again as its description; the toolbar's toggles say whether they are
// on, as check boxes do (whose change a screen reader speaks).
TEST_F(CommandsTest, TheSidebarAndTheToolbarReadAsWhatTheyAre)
{
    const auto app = launch();
    MainWindow* window = mainWindow(*app);
    ASSERT_NE(window, nullptr);
    auto* sidebar = window->sidebarColumn()->findChild<SidebarView*>();
    ASSERT_NE(sidebar, nullptr);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(sidebar);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->text(QAccessible::Name), QStringLiteral("Places, Recommendations, Categories"));
    QStringList headings;
    int sized = 0;
    // Headings must not be selectable, and every other child must be a selectable list item;
    // `sized` counts the rows with any description, and the test asks for at least one rather than
    // all.
    for (int i = 0; i < list->childCount(); ++i) {
        QAccessibleInterface* row = list->child(i);
        if (row->role() == QAccessible::Heading) {
            headings << row->text(QAccessible::Name);
            EXPECT_FALSE(row->state().selectable);
        } else {
            EXPECT_EQ(row->role(), QAccessible::ListItem);
            EXPECT_TRUE(row->state().selectable);
            sized += row->text(QAccessible::Description).isEmpty() ? 0 : 1;
        }
    }
    const QStringList sections {
        QStringLiteral("Places"), QStringLiteral("Recommendations"), QStringLiteral("Categories")};
    EXPECT_EQ(headings, sections);
    EXPECT_GT(sized, 0);

    // The view picker must be one group named "View" whose children are all radio buttons, with
    // exactly one checked, so a screen reader announces it as a single choice.
    QAccessibleInterface* picker = QAccessible::queryAccessibleInterface(window->modePicker());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->role(), QAccessible::Grouping);
    EXPECT_EQ(picker->text(QAccessible::Name), QStringLiteral("View"));
    int checked = 0;
    ASSERT_GT(picker->childCount(), 0);
    for (int i = 0; i < picker->childCount(); ++i) {
        QAccessibleInterface* segment = picker->child(i);
        EXPECT_EQ(segment->role(), QAccessible::RadioButton) << segment->text(QAccessible::Name).toStdString();
        EXPECT_NE(segment->text(QAccessible::Description), segment->text(QAccessible::Name));
        checked += segment->state().checked ? 1 : 0;
    }
    EXPECT_EQ(checked, 1);

    // Finds each toggle by the text of its default action; if several buttons matched, the last
    // one found would be checked.
    for (const char* toggle : {"Sidebar", "Inspector"}) {
        QToolButton* button = nullptr;
        for (QToolButton* candidate : window->findChildren<QToolButton*>()) {
            if (candidate->defaultAction() != nullptr && candidate->defaultAction()->text() == QLatin1String(toggle)) {
                button = candidate;
            }
        }
        ASSERT_NE(button, nullptr) << toggle;
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        EXPECT_EQ(accessible->role(), QAccessible::CheckBox) << toggle;
        EXPECT_EQ(accessible->text(QAccessible::Name), QLatin1String(toggle));
        EXPECT_TRUE(accessible->state().checkable) << toggle;
        EXPECT_EQ(accessible->state().checked, button->isChecked()) << toggle;
    }
}

// When two categories change places (one loses its largest files), each row widget shows the row now
// at its place, and the selection follows its category.
TEST_F(CommandsTest, SidebarRowsThatChangePlacesShowTheirNewRows)
{
    const auto app = launch();
    MainWindow* window = mainWindow(*app);
    ASSERT_NE(window, nullptr);
    auto* sidebar = window->sidebarColumn()->findChild<SidebarView*>();
    ASSERT_NE(sidebar, nullptr);
    // Copies the rows of the section titled "Categories", or returns none if no such section
    // exists; it is called before and after the removals so the two orders can be compared.
    const auto categories = [&] {
        for (const SidebarSection& section : sidebar->sections()) {
            if (section.title == QStringLiteral("Categories")) {
                return section.rows;
            }
        }
        return std::vector<SidebarRow> {};
    };
    const std::vector<SidebarRow> before = categories();
    ASSERT_GE(before.size(), 2U);
    // A category that falls below the next once its files but the smallest go, largest first.
    ScanSessionModel& session = app->app().session();
    // `moving` starts at `before.size()` to mean "none found", and the loop stops at the first
    // category that qualifies, so `files` still holds that category's list, sorted largest first.
    // Example: totals of 100 and 60 with files of 50, 40 and 10 leave 100 - 50 - 40 = 10, which is
    // below 60, so that index is chosen.
    std::size_t moving = before.size();
    std::vector<CategoryInstance> files;
    for (std::size_t i = 0; i + 1 < before.size() && moving == before.size(); ++i) {
        files = session.instancesInCategory(*before[i].category);
        std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.bytes > b.bytes; });
        std::int64_t left = *before[i].bytes;
        for (std::size_t j = 0; j + 1 < files.size(); ++j) {
            left -= files[j].bytes;
        }
        if (files.size() >= 2 && left < *before[i + 1].bytes) {
            moving = i;
        }
    }
    ASSERT_LT(moving, before.size());
    // The row just below the moving category is selected before anything changes; once the two
    // swap, it should sit at index `moving`, as checked further down.
    const SidebarItem selected = before[moving + 1].item;
    app->app().setSidebarSelection(selected);
    const FileCategory category = *before[moving].category;
    // Removes files largest first and stops as soon as the session ranks the next category larger,
    // so no more are removed than the swap needs.
    for (const CategoryInstance& file : files) {
        if (session.isLargerCategory(*before[moving + 1].category, category)) {
            break;
        }
        ASSERT_TRUE(session.removePath(file.path)) << file.path;
    }

    const std::vector<SidebarRow> after = categories();
    ASSERT_EQ(after.size(), before.size()) << "the same rows, in another order";
    ASSERT_EQ(after[moving].item, selected);
    EXPECT_EQ(sidebar->sections(), sidebarSections(app->app()));
    // Every row widget must show the title of the row now at its place, through both its visible
    // label and its accessible text, so no widget keeps a stale title after the reorder.
    for (const SidebarRow& row : after) {
        QListWidgetItem* listItem = sidebar->rowItem(row.item);
        ASSERT_NE(listItem, nullptr);
        auto* title = sidebar->itemWidget(listItem)->findChild<ElidingLabel*>(QStringLiteral("title"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->fullText(), row.title);
        EXPECT_EQ(listItem->data(Qt::AccessibleTextRole).toString(), row.title);
    }
    EXPECT_EQ(sidebar->currentItem(), sidebar->rowItem(selected));
}

// A row that comes in (Staged, once chosen) is added in its place: the other rows and the section
// headers keep their widgets, and every row still shows its own title at its place.
TEST_F(CommandsTest, SidebarRowThatComesInLeavesTheOtherRowWidgetsInPlace)
{
    const auto app = launch();
    MainWindow* window = mainWindow(*app);
    ASSERT_NE(window, nullptr);
    auto* sidebar = window->sidebarColumn()->findChild<SidebarView*>();
    ASSERT_NE(sidebar, nullptr);
    // The Staged row only comes in once it is chosen, so it must be absent at the start for the
    // test to add it.
    ASSERT_EQ(sidebar->rowItem(SidebarItem::staged()), nullptr) << "nothing staged yet";
    // Keeps each row's widget pointer; finding the same pointer afterwards proves the widget was
    // reused and not built again.
    std::vector<std::pair<SidebarItem, QWidget*>> rowsBefore;
    for (const SidebarSection& section : sidebar->sections()) {
        for (const SidebarRow& row : section.rows) {
            rowsBefore.emplace_back(row.item, sidebar->itemWidget(sidebar->rowItem(row.item)));
        }
    }
    std::vector<QWidget*> headersBefore;
    for (int i = 0; i < sidebar->count(); ++i) {
        // Section headers are told apart from rows by having no selectable flag.
        if (!(sidebar->item(i)->flags() & Qt::ItemIsSelectable)) {
            headersBefore.push_back(sidebar->itemWidget(sidebar->item(i)));
        }
    }
    ASSERT_GE(rowsBefore.size(), 3U);

    // Choosing Staged brings its row into the sidebar, which is the one change this test makes.
    app->app().setSidebarSelection(SidebarItem::staged());

    EXPECT_EQ(sidebar->sections(), sidebarSections(app->app()));
    for (const auto& [item, widget] : rowsBefore) {
        QListWidgetItem* listItem = sidebar->rowItem(item);
        ASSERT_NE(listItem, nullptr);
        EXPECT_EQ(sidebar->itemWidget(listItem), widget)
            << listItem->data(Qt::AccessibleTextRole).toString().toStdString();
    }
    std::vector<QWidget*> headersAfter;
    int rows = 0;
    for (int i = 0; i < sidebar->count(); ++i) {
        if (!(sidebar->item(i)->flags() & Qt::ItemIsSelectable)) {
            headersAfter.push_back(sidebar->itemWidget(sidebar->item(i)));
        } else {
            ++rows;
        }
    }
    EXPECT_EQ(headersAfter, headersBefore);
    // Exactly one selectable row more than before, namely the Staged row.
    EXPECT_EQ(rows, static_cast<int>(rowsBefore.size()) + 1);
    for (const SidebarSection& section : sidebar->sections()) {
        for (const SidebarRow& row : section.rows) {
            QListWidgetItem* listItem = sidebar->rowItem(row.item);
            ASSERT_NE(listItem, nullptr);
            auto* title = sidebar->itemWidget(listItem)->findChild<ElidingLabel*>(QStringLiteral("title"));
            ASSERT_NE(title, nullptr);
            EXPECT_EQ(title->fullText(), row.title);
            EXPECT_EQ(listItem->data(Qt::AccessibleTextRole).toString(), row.title);
        }
    }
    EXPECT_EQ(sidebar->currentItem(), sidebar->rowItem(SidebarItem::staged()));
}

// Counts the layouts asked of the widgets inside `within`.
class LayoutRequests final : public QObject {
public:
    // Installs itself as an application-wide filter, so it sees events sent to every object; only
    // layout requests for widgets within `within` are counted. It returns the base result, so no
    // event is stopped.
    explicit LayoutRequests(const QWidget& within)
        : within_(within)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    [[nodiscard]] int count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest && watched->isWidgetType()
            && within_.isAncestorOf(static_cast<QWidget*>(watched))) {
            ++count_;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Held by reference, so the watched widget must outlive this counter.
    const QWidget& within_;
    int count_ = 0;
};

// While a scan streams in, the totals change with every batch of its events: rows that show the same
// symbol, colour and size are not laid out again, and a new selection still recolours its row.
TEST_F(CommandsTest, SidebarRowsThatStayAsTheyAreAreNotLaidOutAgain)
{
    const auto app = launch();
    MainWindow* window = mainWindow(*app);
    ASSERT_NE(window, nullptr);
    window->show();
    auto* sidebar = window->sidebarColumn()->findChild<SidebarView*>();
    ASSERT_NE(sidebar, nullptr);
    // Each pass lays out one more level of the window, from its rows up.
    for (int pass = 0; pass < 8; ++pass) {
        QCoreApplication::processEvents();
    }

    // Counting starts only after the settling passes, so earlier layouts of the window are not
    // counted.
    const LayoutRequests layouts(*sidebar);
    ScanSessionModel& session = app->app().session();
    // The session's change signals are emitted directly, as a batch of scan events would emit
    // them, with no data changed; every row keeps its content and so should ask for no layout.
    emit session.categoryTotalsChanged();
    emit session.versionChanged();
    emit session.instancesVersionChanged();
    QCoreApplication::processEvents();
    EXPECT_EQ(layouts.count(), 0);

    const SidebarItem chosen = SidebarItem::recommendations();
    QListWidgetItem* row = sidebar->rowItem(chosen);
    ASSERT_NE(row, nullptr);
    auto* symbol = sidebar->itemWidget(row)->findChild<QLabel*>(QStringLiteral("symbol"));
    ASSERT_NE(symbol, nullptr);
    // A pixmap's cache key changes when the label is given a new pixmap, which shows that the
    // symbol was drawn again for the selection.
    const qint64 before = symbol->pixmap().cacheKey();
    app->app().setSidebarSelection(chosen);
    EXPECT_NE(symbol->pixmap().cacheKey(), before) << "drawn in the highlight's text colour";
    window->close();
}

// Given the keyboard by the program (a view chosen from the menu), the sidebar's selected row shows the
// focus ring: on its edge a dark line, inside it a white one, one of them 3:1 or more against the row.
TEST_F(CommandsTest, TheSidebarsSelectedRowShowsTheFocusRing)
{
    const auto app = launch();
    MainWindow* window = mainWindow(*app);
    ASSERT_NE(window, nullptr);
    auto* sidebar = window->sidebarColumn()->findChild<SidebarView*>();
    ASSERT_NE(sidebar, nullptr);
    window->show();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    const SidebarItem chosen = SidebarItem::recommendations();
    // A selection made through the model is expected to give the sidebar the keyboard, as a
    // selection chosen from the menu does, and that is what makes the ring appear.
    app->app().setSidebarSelection(chosen);
    ASSERT_TRUE(QTest::qWaitFor([&] { return sidebar->hasFocus(); }));
    QListWidgetItem* row = sidebar->rowItem(chosen);
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(row->isSelected());

    // The row's rectangle is in viewport coordinates, so it is matched against a grab of the
    // viewport rather than of the whole list.
    const QRect rect = sidebar->visualItemRect(row);
    const QImage picture = sidebar->viewport()->grab().toImage();
    const auto rgb = [](const QColor& color) { return RgbColor {color.redF(), color.greenF(), color.blueF(), 1}; };
    const RgbColor fill = rgb(sidebar->palette().color(QPalette::Active, QPalette::Highlight));
    ASSERT_EQ(rgb(picture.pixelColor(rect.left() + 4, rect.center().y())), fill) << "the selected row";
    // Twelve pixels in from the row's left edge, clear of the ring's corners; the top pixel lies
    // on the dark outer line and the pixel two rows down on the white inner one.
    const int x = rect.left() + 12;
    const double outer = contrastRatio(rgb(picture.pixelColor(x, rect.top())), fill);
    const double inner = contrastRatio(rgb(picture.pixelColor(x, rect.top() + 2)), fill);
    EXPECT_GE(std::max(outer, inner), minimumFocusContrast);
    EXPECT_GE(inner, minimumFocusContrast) << "the white line on the selected row";
    // The dark line only has to stand out from the selected row a little (above 1.5:1); the 3:1
    // rule is met by the white line.
    EXPECT_GT(outer, 1.5) << "the dark line";

    // A click gives the focus without the ring.
    sidebar->clearFocus();
    // Focus given by a click must draw no ring, so the pixel where the white line was must now be
    // the plain highlight fill.
    sidebar->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(sidebar->hasFocus());
    const QImage clicked = sidebar->viewport()->grab().toImage();
    EXPECT_EQ(rgb(clicked.pixelColor(x, rect.top() + 2)), fill);
    window->close();
}

TEST_F(CommandsTest, TheSidebarFollowsTheModelAndItsRowsAreReachableWithTheArrowKeys)
{
    const auto app = launch();
    MainWindow* window = mainWindow(*app);
    ASSERT_NE(window, nullptr);
    auto* sidebar = window->sidebarColumn()->findChild<SidebarView*>();
    ASSERT_NE(sidebar, nullptr);
    window->show();
    // The list needs the keyboard for the arrow key presses below to move its selection.
    sidebar->setFocus();

    const std::vector<SidebarSection> sections = sidebarSections(app->app());
    EXPECT_EQ(sidebar->sections(), sections);
    std::vector<SidebarItem> rows;
    for (const SidebarSection& section : sections) {
        for (const SidebarRow& row : section.rows) {
            rows.push_back(row.item);
        }
    }
    ASSERT_GE(rows.size(), 3U);
    EXPECT_EQ(app->app().sidebarSelection(), rows.front());
    // Down visits every row in order, skipping the section headers; Up comes back.
    for (std::size_t i = 1; i < rows.size(); ++i) {
        press(sidebar, Qt::Key_Down);
        EXPECT_EQ(app->app().sidebarSelection(), rows[i]) << i;
    }
    // Down on the last row keeps the selection there rather than wrapping round, and Home goes
    // back to the first row.
    press(sidebar, Qt::Key_Down);
    EXPECT_EQ(app->app().sidebarSelection(), rows.back());
    press(sidebar, Qt::Key_Home);
    EXPECT_EQ(app->app().sidebarSelection(), rows.front());

    // A selection made elsewhere highlights its row.
    app->app().setSidebarSelection(SidebarItem::recommendations());
    EXPECT_EQ(sidebar->currentItem(), sidebar->rowItem(SidebarItem::recommendations()));

    // With no selection no row is highlighted, also once the list has the keyboard; Down then
    // starts at the first row.
    app->app().setSidebarSelection(std::nullopt);
    sidebar->clearFocus();
    sidebar->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(app->app().sidebarSelection(), std::nullopt);
    EXPECT_TRUE(sidebar->selectedItems().isEmpty());
    press(sidebar, Qt::Key_Down);
    EXPECT_EQ(app->app().sidebarSelection(), rows.front());

    // Tab leaves the sidebar column for the view it chose, before the inspector.
    app->app().setSidebarSelection(SidebarItem::forCategory(FileCategory::appCaches));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    sidebar->setFocus(Qt::TabFocusReason);
    QWidget* next = sidebar;
    // Presses Tab at most ten times, stopping once focus leaves the sidebar column, so the loop
    // ends even if focus never moves on.
    for (int press = 0; press < 10 && window->sidebarColumn()->isAncestorOf(next); ++press) {
        QTest::keyClick(next, Qt::Key_Tab);
        next = window->focusWidget();
    }
    EXPECT_TRUE(window->detailView()->isAncestorOf(next)) << next->metaObject()->className();
    window->close();
}

TEST_F(CommandsTest, MenuCommandsHaveTheirShortcutsAndFollowTheModel)
{
    const auto app = launch();
    MainWindow* window = mainWindow(*app);
    ASSERT_NE(window, nullptr);
    AppModel& model = app->app();

    // Commands are found by object name; each must exist and have a shortcut before the menu
    // placement is checked.
    QAction* home = command(*window, QStringLiteral("homeCommand"));
    QAction* recommendations = command(*window, QStringLiteral("recommendationsCommand"));
    QAction* newScan = command(*window, QStringLiteral("newScanCommand"));
    QAction* preview = command(*window, QStringLiteral("previewCommand"));
    QAction* stage = command(*window, QStringLiteral("stagingCommand"));
    for (QAction* action : {home, recommendations, newScan, preview, stage}) {
        ASSERT_NE(action, nullptr);
        EXPECT_FALSE(action->shortcut().isEmpty()) << action->text().toStdString();
    }
    EXPECT_EQ(preview->text(), QStringLiteral("Preview"));
    EXPECT_TRUE(window->menu(MainWindow::Menu::file)->actions().contains(newScan));
    EXPECT_TRUE(window->menu(MainWindow::Menu::view)->actions().contains(home));
    EXPECT_TRUE(window->menu(MainWindow::Menu::edit)->actions().contains(stage));

    EXPECT_TRUE(home->isEnabled());
    EXPECT_TRUE(recommendations->isEnabled());
    // Home is the selection at launch, so its command starts checked, and choosing another view
    // unchecks it.
    EXPECT_TRUE(home->isChecked());
    recommendations->trigger();
    EXPECT_EQ(model.sidebarSelection(), SidebarItem::recommendations());
    EXPECT_TRUE(recommendations->isChecked());
    EXPECT_FALSE(home->isChecked());
    // The sidebar takes the keyboard after a selection made from the menu.
    EXPECT_EQ(window->focusWidget(), window->sidebarColumn()->findChild<SidebarView*>());
    recommendations->trigger(); // choosing it again keeps it
    EXPECT_EQ(model.sidebarSelection(), SidebarItem::recommendations());
    EXPECT_TRUE(recommendations->isChecked());

    // With no target, Preview and Stage are off; setting the root folder as the target turns both
    // on.
    EXPECT_FALSE(preview->isEnabled());
    EXPECT_FALSE(stage->isEnabled());
    EXPECT_EQ(stage->text(), QStringLiteral("Stage for Deletion"));
    InspectorTarget target;
    target.path = model.session().root()->path();
    target.name = model.session().root()->name();
    target.isDirectory = true;
    model.setSidebarSelection(SidebarItem::places());
    model.setTarget(target);
    EXPECT_TRUE(preview->isEnabled());
    EXPECT_TRUE(stage->isEnabled());

    // Every key of the window's actions comes from the one table, and no two actions share one.
    // Views replaced on a selection change go at the next turn of the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QSet<QString> used;
    // Every action in the window that has keys must use keys no other action uses, and those keys
    // must appear in the shortcut table.
    for (const QAction* action : window->findChildren<QAction*>()) {
        if (action->shortcut().isEmpty()) {
            continue;
        }
        const QString keys = action->shortcut().toString(QKeySequence::PortableText);
        EXPECT_FALSE(used.contains(keys)) << keys.toStdString();
        used.insert(keys);
        EXPECT_TRUE(std::ranges::any_of(commandShortcuts(), [&](const CommandShortcut& shortcut) {
            return shortcut.keys == action->shortcut();
        })) << action->text().toStdString();
    }
    // These are portable-text spellings, compared against the strings collected in `used`.
    for (const char* keys :
        {"Ctrl+N", "Ctrl+Y", "Ctrl+1", "Ctrl+2", "Ctrl+Del", "Alt+Up", "Ctrl+W", "Ctrl+Q", "F9", "Ctrl+I"}) {
        EXPECT_TRUE(used.contains(QString::fromLatin1(keys))) << keys;
    }
    // Every command of the menu bar has its keys, but the one that only opens a web page.
    for (const QAction* menu : window->menuBar()->actions()) {
        for (const QAction* action : menu->menu()->actions()) {
            if (!action->isSeparator() && action->text() != QStringLiteral("Check for Updates…")) {
                EXPECT_FALSE(action->shortcut().isEmpty()) << action->text().toStdString();
            }
        }
    }

    // A new scan drops the loaded root, opens the welcome window and closes the main window.
    newScan->trigger();
    EXPECT_FALSE(model.session().hasRoot());
    EXPECT_TRUE(app->windows().openWindows().contains(WindowID::welcome));
    EXPECT_FALSE(app->windows().openWindows().contains(WindowID::main));
    // With no scan loaded and none running, the scan's commands are off (the window goes on the next turn).
    for (QAction* action : {newScan, home, recommendations, preview, stage}) {
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();
    }
    EXPECT_FALSE(home->isChecked());
}

TEST_F(CommandsTest, DeleteAndBackspaceOfAnItemViewStageAndSpaceWithNothingIsIgnored)
{
    const auto app = launch();
    AppModel& model = app->app();
    // A bare list with the staging keys installed, so the keys are tested apart from the main
    // window's own views.
    QListWidget view;
    stagesOnDelete(&view, model);
    view.show();

    // With no target, toggling the preview opens nothing and returns false.
    model.setTarget(std::nullopt);
    EXPECT_FALSE(toggleQuickLook(previewController(view, model), model));

    // A recommended item, so nothing refuses to stage it.
    const std::vector<Recommendation>& recommendations = model.recommendations(false);
    ASSERT_FALSE(recommendations.empty());
    model.selectInstance(recommendations.front().instances.front());
    ASSERT_TRUE(model.target().has_value());
    const InspectorTarget target = *model.target();
    // Delete stages the target, Backspace on the staged target returns it to not staged, and
    // Shift+Delete leaves it as it is.
    press(&view, Qt::Key_Delete);
    EXPECT_EQ(model.staging().index().state(target.path), StagedState::staged);
    press(&view, Qt::Key_Backspace);
    EXPECT_EQ(model.staging().index().state(target.path), StagedState::notStaged);
    press(&view, Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(model.staging().index().state(target.path), StagedState::notStaged);
}

TEST_F(CommandsTest, TheContextMenuPreviewItemIsAbsentWithoutItemsAndCountsThem)
{
    const auto app = launch();
    AppModel& model = app->app();
    QWidget window;
    const std::string root = model.session().root()->path();
    std::vector<std::string> folders;
    for (const DirNode* child : model.session().root()->children()) {
        folders.push_back(child->path());
    }
    ASSERT_GE(folders.size(), 3U);

    QMenu none;
    // A path that is not in the scan adds no item, so a menu over only such paths has no Preview
    // entry at all.
    addPreviewMenuItem(none, window, model, {"/nothing/here"});
    EXPECT_TRUE(none.actions().isEmpty());

    QMenu three;
    // The unknown path is skipped, so four paths count as three items.
    addPreviewMenuItem(three, window, model, {folders[0], folders[1], "/nothing/here", folders[2]});
    ASSERT_EQ(three.actions().size(), 1);
    EXPECT_EQ(three.actions().front()->text(), QStringLiteral("Preview 3 Items"));

    QMenu one;
    addPreviewMenuItem(one, window, model, {root});
    ASSERT_EQ(one.actions().size(), 1);
    EXPECT_EQ(one.actions().front()->text(), QStringLiteral("Preview"));
    // Choosing it opens the preview; the Space key of a list then closes it whatever the selection.
    QuickLookController& controller = previewController(window, model);
    // Once the preview is shown, with no target a toggle closes it (true) and the next toggle has
    // nothing to open (false).
    one.actions().front()->trigger();
    ASSERT_TRUE(testing::waitForSignal(&controller, &QuickLookController::presented));
    EXPECT_TRUE(controller.isPeekPanelVisible());
    model.setTarget(std::nullopt);
    EXPECT_TRUE(toggleQuickLook(controller, model));
    EXPECT_FALSE(toggleQuickLook(controller, model));
}

TEST_F(CommandsTest, AnOpenPreviewFollowsTheWindowsSelectionAndKeepsItsSize)
{
    const auto app = launch();
    MainWindow* window = mainWindow(*app);
    ASSERT_NE(window, nullptr);
    AppModel& model = app->app();
    const std::vector<DirNode*>& children = model.session().root()->children();
    ASSERT_GE(children.size(), 2U);
    const InspectorTarget first = model.targetForNode(*children[0]);
    const InspectorTarget second = model.targetForNode(*children[1]);

    // A selection change before any preview opens nothing.
    model.setTarget(second);
    model.setTarget(first);
    QCoreApplication::processEvents();
    EXPECT_EQ(window->findChild<QuickLookController*>(), nullptr);

    command(*window, QStringLiteral("previewCommand"))->trigger();
    QuickLookController& controller = previewController(*window, model);
    ASSERT_TRUE(testing::waitForSignal(&controller, &QuickLookController::presented));
    ASSERT_TRUE(controller.isPeekPanelVisible());
    EXPECT_EQ(controller.peekPanel()->view()->state().item.path, first.path);

    // While the panel is open, a new selection is presented in it without a further command.
    model.setTarget(second);
    ASSERT_TRUE(testing::waitForSignal(&controller, &QuickLookController::presented));
    EXPECT_EQ(controller.peekPanel()->view()->state().item.path, second.path);

    // The panel's size outlives the window; a closed panel is never opened by the selection.
    const QSize size(640, 590);
    controller.peekPanel()->resize(size);
    QCoreApplication::processEvents();
    EXPECT_TRUE(toggleQuickLook(controller, model));
    model.setTarget(first);
    QCoreApplication::processEvents();
    EXPECT_FALSE(controller.isPeekPanelVisible());
    EXPECT_EQ(controller.peekPanel()->view()->state().item.path, second.path);
    EXPECT_TRUE(app->settings().value(QString::fromLatin1(PeekPanel::autosaveName)).isValid());

    // Closed while shown, with the window: kept all the same.
    controller.peekPanel()->resize(PeekPanel::initialSize);
    command(*window, QStringLiteral("previewCommand"))->trigger();
    ASSERT_TRUE(testing::waitForSignal(&controller, &QuickLookController::presented));
    controller.peekPanel()->resize(size);
    QCoreApplication::processEvents();
    window->close();
    // Pending deletions are sent so the closed window and its panel are destroyed before the next
    // window is made.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The scan may still be running, so the test waits for it to finish before targeting the new
    // root.
    app->startScan(model.paths().home);
    MainWindow* next = mainWindow(*app);
    ASSERT_NE(next, nullptr);
    if (!model.session().hasRoot()) {
        ASSERT_TRUE(testing::waitForSignal(&model.session(), &ScanSessionModel::scanFinished));
    }
    model.setTarget(model.targetForNode(*model.session().root()));
    // The new window's controller must open its panel at the size stored from the panel that was
    // closed while shown.
    QuickLookController& again = previewController(*next, model);
    EXPECT_TRUE(toggleQuickLook(again, model));
    ASSERT_TRUE(testing::waitForSignal(&again, &QuickLookController::presented));
    EXPECT_EQ(again.peekPanel()->size(), size);
}

TEST_F(CommandsTest, TheScopeBarFoldsTheMiddleFoldersWhenNarrowAndGoesUp)
{
    const auto app = launch();
    AppModel& model = app->app();
    QWidget host;
    // Wide enough that every crumb fits, so no middle folder is folded into a menu.
    host.resize(2000, 40);
    auto& bar = *new ScopeBar(model, &host);
    bar.resize(2000, 40);
    host.show();
    // At the root, one crumb is shown, with no menu and no up button.
    EXPECT_EQ(bar.shownCrumbs().size(), 1U);
    EXPECT_FALSE(bar.row().hasMenu());
    EXPECT_TRUE(bar.upButton()->isHidden());

    // The deepest folder of the demonstration.
    const DirNode* deepest = model.session().root();
    std::size_t depth = 1;
    // Walks the tree depth first with the root at level 1, keeping the first node found at the
    // greatest depth; `std::function` lets the lambda call itself.
    std::function<void(const DirNode*, std::size_t)> walk = [&](const DirNode* node, std::size_t level) {
        if (level > depth) {
            depth = level;
            deepest = node;
        }
        for (const DirNode* child : node->children()) {
            walk(child, level + 1);
        }
    };
    walk(model.session().root(), 1);
    ASSERT_GE(depth, 4U);
    // Scoping to the deepest folder shows one crumb for each level and brings up the up button.
    model.setScopeNodeID(deepest->id());
    EXPECT_FALSE(bar.upButton()->isHidden());
    EXPECT_EQ(bar.shownCrumbs().size(), depth);

    // When narrow, the row keeps one crumb beside the menu, showing two crumbs, and the menu holds
    // the rest: for a depth of 5, two crumbs are shown and 3 folders go in the menu.
    bar.resize(60, 40);
    EXPECT_TRUE(bar.row().hasMenu());
    EXPECT_EQ(bar.row().keep, 1U);
    EXPECT_EQ(bar.shownCrumbs().size(), 2U);
    EXPECT_EQ(bar.menuButton()->menu()->actions().size(), static_cast<qsizetype>(depth - 2));

    // The first crumb returns the scope to the whole scan (no scope node), and the up button goes
    // to the parent of the current scope.
    bar.shownCrumbs().front()->click();
    EXPECT_EQ(model.scopeNodeID(), std::nullopt);
    model.setScopeNodeID(deepest->id());
    bar.upButton()->defaultAction()->trigger();
    EXPECT_EQ(model.scopeNodeID(), deepest->parentID());
}

} // namespace
} // namespace bytemere
