/*
 * Watches the whole application's input to remember whether the keyboard or the mouse was used
 * last; when a menu is shown with no current item after keyboard input and with no mouse button
 * held, it makes the menu's first visible, enabled item that is not a separator current.
 */
#include "app/widgets/MenuKeyboardStart.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>

namespace bytemere {

void MenuKeyboardStart::install()
{
    // Made again for an application made anew (the filter goes with the one it watched).
    static QPointer<MenuKeyboardStart> installed;
    // Without an application there is nothing to watch, and the filter is parented to it below so
    // that both go together.
    if (!installed.isNull() || QCoreApplication::instance() == nullptr) {
        return;
    }
    installed = new MenuKeyboardStart(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed);
}

bool MenuKeyboardStart::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: mouseLast_ = false; break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: mouseLast_ = true; break;
    case QEvent::Show:
        if (auto* menu = qobject_cast<QMenu*>(watched); menu != nullptr && menu->activeAction() == nullptr
            && !mouseLast_ && QGuiApplication::mouseButtons() == Qt::NoButton) {
            for (QAction* action : menu->actions()) {
                if (action->isVisible() && action->isEnabled() && !action->isSeparator()) {
                    menu->setActiveAction(action);
                    break;
                }
            }
        }
        break;
    default: break;
    }
    return false;
}

} // namespace bytemere
