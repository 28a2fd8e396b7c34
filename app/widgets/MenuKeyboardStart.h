// A menu opened from the keyboard starts on its first item, as a desktop's menus do: the item taking the
// keyboard is what tells a screen reader that a menu opened and where it stands in it. Qt does so for a menu
// bar's menus only; a button's menu and a row's context menu opened by keyboard start with nothing current,
// and a reader hears nothing of them. A menu opened by the mouse starts as Qt opens it.
#pragma once

#include <QObject>

class QEvent;

namespace bytemere {

class MenuKeyboardStart final : public QObject {
    Q_OBJECT

public:
    // Watches every menu of the application from now on (once: a second call does nothing).
    static void install();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;

    bool mouseLast_ = false; // the last input came from the mouse
};

} // namespace bytemere
