// The next popup menu to open, caught: a context menu or a button's menu runs a loop of its own until it
// closes, so a test that opens one with a key has it read and closed from within that loop.
#pragma once

#include <QApplication>
#include <QMenu>
#include <QStringList>
#include <QTimer>

namespace bytemere::testing {

class PopupCatcher {
public:
    PopupCatcher()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) {
                return;
            }
            timer_.stop();
            ++opened_;
            for (const QAction* action : menu->actions()) {
                if (!action->isSeparator()) {
                    titles_.append(action->text());
                }
            }
            menu->close();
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
