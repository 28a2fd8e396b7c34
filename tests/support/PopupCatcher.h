// The next popup menu to open, caught: a context menu or a button's menu runs a loop of its own until it
// closes, so a test that opens one with a key has it read, and closed or a command chosen, from within that loop.
#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QStringList>
#include <QTimer>

#include <utility>

namespace bytemere::testing {

class PopupCatcher {
public:
    // Reads the menu and closes it, choosing nothing.
    PopupCatcher()
        : PopupCatcher(QString())
    {
    }

    // Reads the menu and chooses the command titled `choice` as the keyboard does (the command made active,
    // then Return); closes the menu when it has no such command.
    explicit PopupCatcher(QString choice)
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, choice = std::move(choice)] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return;
            }
            timer_.stop();
            ++opened_;
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions()) {
                if (!action->isSeparator()) {
                    titles_.append(action->text());
                    if (!choice.isEmpty() && action->text() == choice) {
                        chosen = action;
                    }
                }
            }
            if (chosen == nullptr) {
                menu->close();
                return;
            }
            menu->setActiveAction(chosen);
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &press);
        });
        timer_.start();
    }

    // How many menus opened (at most one: the catcher stops at the first).
    [[nodiscard]] int opened() const { return opened_; }
    // The titles of the caught menu's commands.
    [[nodiscard]] const QStringList& titles() const { return titles_; }

private:
    QTimer timer_;
    int opened_ = 0;
    QStringList titles_;
};

} // namespace bytemere::testing
