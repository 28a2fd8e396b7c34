#include "app/widgets/Announcer.h"
#include "app/widgets/ButtonAccessible.h"
#include "app/widgets/ElidingLabel.h"
#include "app/widgets/RowAccessibility.h"

#include "tests/support/QtWidgets.h"

#include <QAccessible>
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QFrame>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStringListModel>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

class RowAccessibilityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::widgetApplication();
        installAccessibility();
    }
};

// Rows "a", "b", "c": "a" opens and closes through its chevron and is at the top level, "b" inside it
// carries a mark; "c" says nothing of its own, so its model's name stands.
struct Outline {
    QStringListModel model {QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}};
    bool open = false;
    int toggles = 0;

    AccessibleRow read(int row)
    {
        AccessibleRow read;
        if (row == 0) {
            read.name = QStringLiteral("a, 12 KB");
            read.level = 1;
            read.expandable = true;
            read.expanded = open;
            read.actions.push_back({open ? QStringLiteral("Collapse") : QStringLiteral("Expand"), [this] {
                                        open = !open;
                                        ++toggles;
                                    }});
        } else if (row == 1) {
            read.name = QStringLiteral("b, 3 KB");
            read.level = 2;
            read.description = QStringLiteral("Scanning");
        }
        return read;
    }
};

// An outline is a tree of tree items that say their name and size, their level and marks, their open
// state, and offer their buttons as their own actions; a list stays a list of list items.
TEST_F(RowAccessibilityTest, RowsSayWhatTheyShowAndOfferTheirButtons)
{
    for (const AccessibleListShape shape : {AccessibleListShape::outline, AccessibleListShape::list}) {
        const bool outline = shape == AccessibleListShape::outline;
        Outline rows;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* list = new QListView(&window);
        auto* other = new QPushButton(QStringLiteral("Other"), &window);
        layout->addWidget(list);
        layout->addWidget(other);
        list->setModel(&rows.model);
        setAccessibleRows(*list, shape, [&rows](int row) { return rows.read(row); });
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

        QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(list);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->role(), outline ? QAccessible::Tree : QAccessible::List);
        ASSERT_EQ(tree->childCount(), 3);
        QAccessibleInterface* a = tree->child(0);
        EXPECT_EQ(a->role(), outline ? QAccessible::TreeItem : QAccessible::ListItem);
        EXPECT_EQ(a->text(QAccessible::Name), QStringLiteral("a, 12 KB"));
        EXPECT_EQ(a->text(QAccessible::Description), QStringLiteral("Level 1"));
        EXPECT_TRUE(a->state().expandable);
        EXPECT_TRUE(a->state().collapsed);
        EXPECT_FALSE(a->state().expanded);
        EXPECT_EQ(tree->child(1)->text(QAccessible::Description), QStringLiteral("Level 2, Scanning"));
        EXPECT_FALSE(tree->child(1)->state().expandable);
        EXPECT_EQ(tree->child(2)->text(QAccessible::Name), QStringLiteral("c"));
        EXPECT_TRUE(tree->child(2)->text(QAccessible::Description).isEmpty());

        // The chevron is the row's action, named as the button is, and pressing it follows the row.
        ASSERT_NE(a->actionInterface(), nullptr);
        EXPECT_EQ(a->actionInterface()->actionNames(), QStringList {QStringLiteral("Expand")});
        EXPECT_TRUE(tree->child(1)->actionInterface()->actionNames().isEmpty());
        a->actionInterface()->doAction(QStringLiteral("Collapse")); // not what the row offers now
        EXPECT_EQ(rows.toggles, 0);
        a->actionInterface()->doAction(QStringLiteral("Expand"));
        EXPECT_EQ(rows.toggles, 1);
        EXPECT_TRUE(a->state().expanded);
        EXPECT_FALSE(a->state().collapsed);
        EXPECT_EQ(a->actionInterface()->actionNames(), QStringList {QStringLiteral("Collapse")});
        // A row holds no objects: a screen reader would read them in its place.
        for (int row = 0; row < tree->childCount(); ++row) {
            EXPECT_EQ(tree->child(row)->childCount(), 0);
            EXPECT_EQ(tree->child(row)->child(0), nullptr);
        }

        // The current row holds the focus only while its list does.
        list->setCurrentIndex(rows.model.index(0));
        other->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }));
        EXPECT_FALSE(a->state().focused);
        list->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }));
        EXPECT_TRUE(a->state().focused);
        EXPECT_EQ(tree->focusChild(), a);
    }
}

// What plain widgets are to a screen reader: an own window is a window named by its title, a plain frame
// inside it a pane, and a container that hands its focus to a child never claims the focus itself.
TEST_F(RowAccessibilityTest, WindowsFramesAndFocusProxies)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Welcome"));
    auto* layout = new QVBoxLayout(&window);
    auto* frame = new QFrame(&window);
    auto* container = new QWidget(&window);
    auto* inner = new QPushButton(QStringLiteral("Inner"), container);
    container->setFocusProxy(inner);
    auto* tabs = new QTabWidget(&window);
    tabs->addTab(new QWidget(tabs), QStringLiteral("General"));
    layout->addWidget(frame);
    layout->addWidget(container);
    layout->addWidget(tabs);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QAccessibleInterface* top = QAccessible::queryAccessibleInterface(&window);
    EXPECT_EQ(top->role(), QAccessible::Window);
    EXPECT_EQ(top->text(QAccessible::Name), QStringLiteral("Welcome"));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(frame)->role(), QAccessible::Grouping);

    for (QWidget* proxied : {container, static_cast<QWidget*>(tabs)}) {
        proxied->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return proxied->focusProxy()->hasFocus(); }));
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(proxied)->state().focused);
        EXPECT_TRUE(QAccessible::queryAccessibleInterface(proxied->focusProxy())->state().focused);
    }
}

// The current tab is selected always, and focused only while its tab bar has the keyboard: with the focus
// elsewhere (a sheet over the tabs), one object holds it. Pressing a tab shows its page.
TEST_F(RowAccessibilityTest, TabsHoldTheFocusOnlyWithTheirBar)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* tabs = new QTabWidget(&window);
    tabs->addTab(new QWidget(tabs), QStringLiteral("General"));
    tabs->addTab(new QWidget(tabs), QStringLiteral("&Recognizers"));
    auto* other = new QPushButton(QStringLiteral("Other"), &window);
    layout->addWidget(tabs);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(tabs->tabBar());
    ASSERT_EQ(bar->role(), QAccessible::PageTabList);
    ASSERT_GE(bar->childCount(), 2);
    QAccessibleInterface* second = bar->child(1);
    EXPECT_EQ(second->role(), QAccessible::PageTab);
    EXPECT_EQ(second->text(QAccessible::Name), QStringLiteral("Recognizers"));
    EXPECT_EQ(bar->indexOfChild(second), 1);
    ASSERT_NE(second->actionInterface(), nullptr);
    second->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(tabs->currentIndex(), 1);

    tabs->tabBar()->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return tabs->tabBar()->hasFocus(); }));
    EXPECT_TRUE(second->state().focused);
    EXPECT_TRUE(second->state().selected);
    EXPECT_FALSE(bar->child(0)->state().focused);
    EXPECT_EQ(bar->focusChild(), second);

    other->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return other->hasFocus(); }));
    EXPECT_FALSE(second->state().focused);
    EXPECT_TRUE(second->state().selected);
    EXPECT_EQ(bar->focusChild(), nullptr);
}

// A tooltip shows the text exactly, and a screen reader hears it without the tooltip's markup; a label
// cut short on screen is read whole.
TEST_F(RowAccessibilityTest, DescriptionsArePlainAndNamesWhole)
{
    QWidget window;
    auto* button = new QPushButton(QStringLiteral("dev"), &window);
    const QString path = QStringLiteral("/home/<b>dev</b> & co");
    setPlainToolTip(*button, path);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description), path);
    EXPECT_TRUE(button->toolTip().contains(path.toHtmlEscaped()));
    setPlainToolTip(*button, {});
    EXPECT_TRUE(button->toolTip().isEmpty());
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description).isEmpty());

    auto* label = new ElidingLabel(&window);
    const QString name = QStringLiteral("node_modules-2977-with-a-long-name");
    label->setFullText(name);
    label->setFixedWidth(40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_NE(label->text(), name); // cut on screen
    EXPECT_EQ(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), name);
}

// A screen reader already listening asks for a list as soon as it is given a model, before the list says
// how its rows read: what Qt made then is let go, and the list reads its rows from then on. A button
// asked for before it is made checkable reads as what it is now.
TEST_F(RowAccessibilityTest, WhatWasAskedForEarlyReadsAsItIsNow)
{
    Outline rows;
    QWidget window;
    auto* list = new QListView(&window);
    list->setModel(&rows.model);
    QAccessibleInterface* early = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(early, nullptr);
    EXPECT_NE(early->role(), QAccessible::Tree);

    setAccessibleRows(*list, AccessibleListShape::outline, [&rows](int row) { return rows.read(row); });
    QAccessibleInterface* tree = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->role(), QAccessible::Tree);
    ASSERT_EQ(tree->childCount(), 3);
    EXPECT_EQ(tree->child(0)->role(), QAccessible::TreeItem);
    EXPECT_EQ(tree->child(0)->text(QAccessible::Name), QStringLiteral("a, 12 KB"));
    EXPECT_EQ(tree->child(0)->actionInterface()->actionNames(), QStringList {QStringLiteral("Expand")});
    // Registered again (a list refilled with a reader of its own), it keeps its rows.
    setAccessibleRows(*list, AccessibleListShape::list, [&rows](int row) { return rows.read(row); });
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(list)->child(0)->text(QAccessible::Name), QStringLiteral("a, 12 KB"));

    auto* toggle = new QToolButton(&window);
    toggle->setText(QStringLiteral("All &Details"));
    ASSERT_NE(QAccessible::queryAccessibleInterface(toggle), nullptr);
    toggle->setCheckable(true);
    toggle->setArrowType(Qt::RightArrow);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(toggle);
    EXPECT_EQ(button->role(), QAccessible::Button);
    EXPECT_EQ(button->text(QAccessible::Name), QStringLiteral("All Details"));
    EXPECT_TRUE(button->state().checkable);
    EXPECT_FALSE(button->state().checked);
    EXPECT_TRUE(button->state().expandable);
    EXPECT_TRUE(button->state().collapsed);
    toggle->setChecked(true);
    EXPECT_TRUE(button->state().expanded);

    // Check boxes stay Qt's.
    auto* box = new QCheckBox(QStringLiteral("Show experimental views"), &window);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->role(), QAccessible::CheckBox);
}

// Only news is told: a row rebuilt for the item told last (in another place, with new figures) says
// nothing; another item, or the same one after it was left, is told.
TEST_F(RowAccessibilityTest, OnlyNewsIsTold)
{
    QStringListModel model {QStringList {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}};
    int bytes = 1;
    QListView list;
    list.setModel(&model);
    setAccessibleRows(list, AccessibleListShape::list, [&](int row) {
        AccessibleRow read;
        const QString item = model.index(row).data().toString();
        read.name = accessiblePhrase(item, {QStringLiteral("%1 KB").arg(bytes)});
        read.identity = item == QStringLiteral("c") ? QString() : item; // "c" is known by its name
        return read;
    });
    const auto rowOf = [&](const char* item) { return model.stringList().indexOf(QLatin1String(item)); };

    EXPECT_TRUE(announceRow(list, QAccessible::SelectionAdd, rowOf("a")));
    EXPECT_FALSE(announceRow(list, QAccessible::SelectionAdd, rowOf("a")));
    bytes = 2; // a scan's new totals
    model.setStringList({QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("a")});
    EXPECT_FALSE(announceRow(list, QAccessible::SelectionAdd, rowOf("a")));
    EXPECT_TRUE(announceRow(list, QAccessible::SelectionAdd, rowOf("c")));
    bytes = 3; // "c" is known by its name, which holds its size
    EXPECT_TRUE(announceRow(list, QAccessible::SelectionAdd, rowOf("c")));

    // A row left is told only when it is the one told selected and is no longer selected.
    list.selectionModel()->select(model.index(rowOf("c")), QItemSelectionModel::ClearAndSelect);
    EXPECT_FALSE(announceRow(list, QAccessible::SelectionRemove, rowOf("a")));
    EXPECT_FALSE(announceRow(list, QAccessible::SelectionRemove, rowOf("c")));
    list.selectionModel()->clearSelection();
    EXPECT_TRUE(announceRow(list, QAccessible::SelectionRemove, rowOf("c")));
    EXPECT_FALSE(announceRow(list, QAccessible::SelectionRemove, rowOf("c")));
    EXPECT_TRUE(announceRow(list, QAccessible::SelectionAdd, rowOf("c")));

    // The focus likewise, until the list lets go of the keyboard.
    EXPECT_TRUE(announceRow(list, QAccessible::Focus, rowOf("b")));
    EXPECT_FALSE(announceRow(list, QAccessible::Focus, rowOf("b")));
    forgetAccessibleFocus(list);
    EXPECT_TRUE(announceRow(list, QAccessible::Focus, rowOf("b")));
    EXPECT_FALSE(announceRow(list, QAccessible::Focus, 7)); // no such row
}

// A section's title among the rows is a heading that is never selected or focused.
TEST_F(RowAccessibilityTest, SectionTitlesAreHeadings)
{
    QStringListModel model {QStringList {QStringLiteral("Places"), QStringLiteral("Home")}};
    QListView list;
    list.setModel(&model);
    setAccessibleRows(list, AccessibleListShape::list, [](int row) {
        AccessibleRow read;
        read.heading = row == 0;
        return read;
    });
    list.selectionModel()->select(model.index(0), QItemSelectionModel::Select);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&list);
    QAccessibleInterface* title = accessible->child(0);
    EXPECT_EQ(title->role(), QAccessible::Heading);
    EXPECT_EQ(title->text(QAccessible::Name), QStringLiteral("Places"));
    EXPECT_FALSE(title->state().selectable);
    EXPECT_FALSE(title->state().selected);
    EXPECT_FALSE(title->state().focusable);
    EXPECT_EQ(accessible->child(1)->role(), QAccessible::ListItem);
    EXPECT_TRUE(accessible->child(1)->state().selectable);
}

// Buttons read as what they do: a toggle says whether it is on (as a check box, whose change a screen
// reader speaks), the segments of a picker whose choices exclude each other are radio buttons in the group
// its name makes and don't say their name twice, a button with a menu says so; each does its action.
TEST_F(RowAccessibilityTest, ButtonsReadAsWhatTheyDo)
{
    QWidget window;
    auto* toggle = new QToolButton(&window);
    toggle->setText(QStringLiteral("Show reviewed"));
    // Asked for before it is made checkable, as a screen reader listening asks.
    ASSERT_NE(QAccessible::queryAccessibleInterface(toggle), nullptr);
    toggle->setCheckable(true);
    QAccessibleInterface* toggled = QAccessible::queryAccessibleInterface(toggle);
    EXPECT_EQ(toggled->role(), QAccessible::CheckBox);
    EXPECT_EQ(toggled->text(QAccessible::Name), QStringLiteral("Show reviewed"));
    EXPECT_TRUE(toggled->state().checkable);
    EXPECT_FALSE(toggled->state().checked);
    ASSERT_TRUE(toggled->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    toggled->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    EXPECT_TRUE(toggle->isChecked());
    EXPECT_TRUE(toggled->state().checked);

    auto* picker = new QWidget(&window);
    picker->setAccessibleName(QStringLiteral("View"));
    auto* group = new QActionGroup(picker);
    group->setExclusive(true);
    QList<QToolButton*> segments;
    for (const QString& title : {QStringLiteral("Tree"), QStringLiteral("Treemap")}) {
        auto* action = new QAction(title, group);
        action->setCheckable(true);
        auto* segment = new QToolButton(picker);
        segment->setDefaultAction(action);
        segment->setToolTip(title);
        segments.append(segment);
    }
    segments[0]->defaultAction()->setChecked(true);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(picker)->role(), QAccessible::Grouping);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(new QWidget(&window))->role(), QAccessible::Client);
    QAccessibleInterface* treemap = QAccessible::queryAccessibleInterface(segments[1]);
    EXPECT_EQ(treemap->role(), QAccessible::RadioButton);
    EXPECT_EQ(treemap->text(QAccessible::Name), QStringLiteral("Treemap"));
    EXPECT_TRUE(treemap->text(QAccessible::Description).isEmpty()); // its tooltip says only its name
    EXPECT_TRUE(QAccessible::queryAccessibleInterface(segments[0])->state().checked);
    treemap->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(treemap->state().checked);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(segments[0])->state().checked);

    auto* plain = new QPushButton(QStringLiteral("Rescan"), &window);
    int presses = 0;
    QObject::connect(plain, &QPushButton::clicked, [&presses] { ++presses; });
    QAccessibleInterface* pressed = QAccessible::queryAccessibleInterface(plain);
    EXPECT_EQ(pressed->role(), QAccessible::Button);
    EXPECT_FALSE(pressed->state().checkable);
    pressed->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(presses, 1);

    auto* withMenu = new QToolButton(&window);
    withMenu->setToolTip(QStringLiteral("<b>Scan</b> target"));
    QMenu menu;
    withMenu->setMenu(&menu);
    withMenu->setPopupMode(QToolButton::InstantPopup);
    QAccessibleInterface* menuButton = QAccessible::queryAccessibleInterface(withMenu);
    EXPECT_EQ(menuButton->role(), QAccessible::ButtonMenu);
    EXPECT_EQ(menuButton->text(QAccessible::Name), QStringLiteral("Scan target")); // from its tooltip
    EXPECT_TRUE(menuButton->state().hasPopup);
    auto* more = new QPushButton(QStringLiteral("More"), &window);
    more->setMenu(&menu);
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(more)->text(QAccessible::Description), QStringLiteral("Opens a menu"));
    // A tooltip that repeats the name says nothing more, and the menu is still told.
    auto* named = new QToolButton(&window);
    named->setText(QStringLiteral("More"));
    named->setToolTip(QStringLiteral("More"));
    named->setMenu(&menu);
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(named)->text(QAccessible::Description), QStringLiteral("Opens a menu"));
    EXPECT_EQ(menuButton->actionInterface()->actionNames().value(0), QAccessibleActionInterface::showMenuAction());
    // A button that pops up its menu itself says so before its tooltip, and its action opens the menu.
    auto* popsUp = new QToolButton(&window);
    popsUp->setAccessibleName(QStringLiteral("More"));
    popsUp->setToolTip(QStringLiteral("Create a recognizer for this location"));
    int popups = 0;
    QObject::connect(popsUp, &QToolButton::clicked, [&popups] { ++popups; });
    setOpensMenu(*popsUp, menu);
    QAccessibleInterface* own = QAccessible::queryAccessibleInterface(popsUp);
    EXPECT_EQ(own->role(), QAccessible::ButtonMenu);
    EXPECT_TRUE(own->state().hasPopup);
    EXPECT_EQ(
        own->text(QAccessible::Description), QStringLiteral("Opens a menu. Create a recognizer for this location"));
    ASSERT_EQ(own->actionInterface()->actionNames().value(0), QAccessibleActionInterface::showMenuAction());
    own->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    EXPECT_EQ(popups, 1);
}

// What is told of a change the focus doesn't show is a notification named by the message, there once it
// has one.
TEST_F(RowAccessibilityTest, TheAnnouncerIsANotificationNamedByItsMessage)
{
    QWidget window;
    auto* announcer = new Announcer(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_FALSE(announcer->isVisible());
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(announcer);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Notification);
    EXPECT_TRUE(accessible->state().invisible);
    announcer->announce(QStringLiteral("Staged “node_modules”"));
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Staged “node_modules”"));
    EXPECT_FALSE(accessible->state().invisible);
    EXPECT_GE(QAccessible::queryAccessibleInterface(&window)->indexOfChild(accessible), 0);
}

} // namespace
} // namespace bytemere
