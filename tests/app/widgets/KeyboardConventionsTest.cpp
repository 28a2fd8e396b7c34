// The keys every window answers alike: Return on buttons, the arrows in a toolbar, Shift+F10.
#include "app/widgets/KeyboardConventions.h"

#include "tests/support/PopupCatcher.h"
#include "tests/support/QtWidgets.h"

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

class KeyboardConventionsTest : public ::testing::Test {
protected:
    static void showActive(QWidget& window)
    {
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    QApplication& application_ = testing::widgetApplication();
    KeyboardConventions keys_;
};

// Return and Enter press a focused button a screen reader calls a push button, in a window and in a dialog
// alike; in a dialog, a check box or a toggle leaves them to the dialog's default button.
TEST_F(KeyboardConventionsTest, ReturnPressesTheFocusedButton)
{
    struct Case {
        const char* name;
        std::function<QAbstractButton*(QWidget&)> make;
        bool inDialog;
        bool pressed; // by Return and Enter
    };
    const std::vector<Case> cases {
        {"tool button", [](QWidget& parent) { return new QToolButton(&parent); }, false, true},
        {"push button in a window", [](QWidget& parent) { return new QPushButton(QStringLiteral("Go"), &parent); },
            false, true},
        {"tool button in a dialog", [](QWidget& parent) { return new QToolButton(&parent); }, true, true},
        {"push button in a dialog, not its default",
            [](QWidget& parent) {
                auto* copy = new QPushButton(QStringLiteral("Copy"), &parent);
                copy->setAutoDefault(false);
                return copy;
            },
            true, true},
        {"push button in a dialog", [](QWidget& parent) { return new QPushButton(QStringLiteral("Cancel"), &parent); },
            true, true},
        {"checkable tool button",
            [](QWidget& parent) {
                auto* toggle = new QToolButton(&parent);
                toggle->setCheckable(true);
                return toggle;
            },
            false, true},
        {"toggle in a dialog",
            [](QWidget& parent) {
                auto* toggle = new QToolButton(&parent);
                toggle->setCheckable(true);
                return toggle;
            },
            true, false},
        {"disclosure in a dialog",
            [](QWidget& parent) {
                auto* disclosure = new QToolButton(&parent);
                disclosure->setCheckable(true);
                disclosure->setArrowType(Qt::RightArrow);
                return disclosure;
            },
            true, true},
        {"check box in a dialog", [](QWidget& parent) { return new QCheckBox(QStringLiteral("On"), &parent); }, true,
            false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> window(c.inDialog ? new QDialog : new QWidget);
        auto* layout = new QVBoxLayout(window.get());
        QAbstractButton* button = c.make(*window);
        button->setFocusPolicy(Qt::StrongFocus);
        layout->addWidget(button);
        int accepted = 0;
        if (auto* dialog = qobject_cast<QDialog*>(window.get())) {
            auto* done = new QPushButton(QStringLiteral("Done"), dialog);
            done->setDefault(true);
            layout->addWidget(done);
            QObject::connect(done, &QPushButton::clicked, [&accepted] { ++accepted; });
        }
        int clicks = 0;
        QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        showActive(*window);
        button->setFocus(Qt::TabFocusReason);
        int presses = 0;
        for (const auto& [key, modifiers] : {std::pair {Qt::Key_Return, Qt::KeyboardModifiers()},
                 std::pair {Qt::Key_Enter, Qt::KeyboardModifiers(Qt::KeypadModifier)}}) {
            QTest::keyClick(button, key, modifiers);
            ++presses;
            EXPECT_TRUE(QTest::qWaitFor([&] { return clicks == (c.pressed ? presses : 0); })) << clicks;
        }
        // Where the button takes Return, the dialog's default button does not.
        EXPECT_EQ(accepted, c.inDialog && !c.pressed ? 2 : 0);
    }
}

// Return opens a menu button's menu, as Space does.
TEST_F(KeyboardConventionsTest, ReturnOpensAMenuButtonsMenu)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* more = new QToolButton(&window);
    more->setFocusPolicy(Qt::StrongFocus);
    more->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(more);
    menu->addAction(QStringLiteral("Copy Paths"));
    more->setMenu(menu);
    layout->addWidget(more);
    showActive(window);
    more->setFocus(Qt::TabFocusReason);
    const testing::PopupCatcher catcher;
    QTest::keyClick(more, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return catcher.opened() == 1; }));
    EXPECT_EQ(catcher.titles(), QStringList {QStringLiteral("Copy Paths")});
    // The keyboard comes back to the button once the closed menu has let go of it. The offscreen platform
    // may leave the closed menu as the active window, where a window manager would activate the window
    // again: the test does that itself.
    if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == more; }, 1000)) {
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == more; }));
}

// The arrow keys move between a toolbar's controls, left to right, and stop at its ends: they never carry
// the keyboard out into the list beside it, where the next arrow would change the selection.
TEST_F(KeyboardConventionsTest, TheArrowsStayInTheToolbar)
{
    QMainWindow window;
    QToolBar* toolbar = window.addToolBar(QStringLiteral("Toolbar"));
    std::vector<QToolButton*> buttons;
    for (const QString& name : {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("last")}) {
        auto* button = new QToolButton(toolbar);
        button->setObjectName(name);
        button->setText(name);
        button->setFocusPolicy(Qt::TabFocus);
        toolbar->addWidget(button);
        buttons.push_back(button);
    }
    auto* list = new QListWidget(&window);
    list->addItems({QStringLiteral("Home"), QStringLiteral("Staged")});
    list->setCurrentRow(0);
    window.setCentralWidget(list);
    showActive(window);

    struct Step {
        Qt::Key key;
        QString focused;
    };
    const Step steps[] = {
        {Qt::Key_Right, QStringLiteral("last")},
        {Qt::Key_Down, QStringLiteral("last")},
        {Qt::Key_Right, QStringLiteral("last")},
        {Qt::Key_Left, QStringLiteral("second")},
        {Qt::Key_Up, QStringLiteral("first")},
        {Qt::Key_Left, QStringLiteral("first")},
        {Qt::Key_Down, QStringLiteral("second")},
    };
    buttons[1]->setFocus(Qt::TabFocusReason);
    for (const Step& step : steps) {
        QWidget* focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr);
        QTest::keyClick(focused, step.key);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), step.focused) << step.key;
    }
    EXPECT_EQ(list->currentRow(), 0);
}

class MenuRecorder final : public QWidget {
public:
    [[nodiscard]] QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        return query == Qt::ImCursorRectangle ? QVariant(QRect(10, 20, 30, 4)) : QWidget::inputMethodQuery(query);
    }

    std::vector<std::pair<QContextMenuEvent::Reason, QPoint>> requests;

protected:
    void contextMenuEvent(QContextMenuEvent* event) override { requests.emplace_back(event->reason(), event->pos()); }
};

// Shift+F10 asks for the context menu of what holds the keyboard, where and as the Menu key does: from the
// keyboard, at its cursor (a list's current row).
TEST_F(KeyboardConventionsTest, ShiftF10AsksForTheContextMenu)
{
    MenuRecorder recorder;
    recorder.setFocusPolicy(Qt::StrongFocus);
    recorder.resize(100, 100);
    showActive(recorder);
    recorder.setFocus();
    QTest::keyClick(&recorder, Qt::Key_F10);
    QTest::keyClick(&recorder, Qt::Key_F10, Qt::ControlModifier);
    EXPECT_TRUE(recorder.requests.empty());
    QTest::keyClick(&recorder, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_EQ(recorder.requests.size(), 1U);
    EXPECT_EQ(recorder.requests.front().first, QContextMenuEvent::Keyboard);
    EXPECT_EQ(recorder.requests.front().second, QRect(10, 20, 30, 4).center());
}

} // namespace
} // namespace bytemere
