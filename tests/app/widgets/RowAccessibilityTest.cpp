#include "app/widgets/RowAccessibility.h"

#include "app/widgets/ElidingLabel.h"
#include "tests/support/QtWidgets.h"

#include <QAccessible>
#include <QFrame>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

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
            read.parts.push_back({QAccessible::Button, open ? QStringLiteral("Collapse") : QStringLiteral("Expand"),
                [this] {
                    open = !open;
                    ++toggles;
                }});
        } else if (row == 1) {
            read.name = QStringLiteral("b, 3 KB");
            read.level = 2;
            read.description = QStringLiteral("Scanning");
            read.parts.push_back({QAccessible::Animation, QStringLiteral("Scanning"), {}});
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
        EXPECT_EQ(a->child(0)->text(QAccessible::Name), QStringLiteral("Collapse"));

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

} // namespace
} // namespace bytemere
