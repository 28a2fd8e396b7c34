/*
 * Turns an unmodified Return or Enter press into an animated click of the button, and accepts it.
 */
#include "app/widgets/ReturnClick.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace bytemere {

bool clickOnReturn(QAbstractButton& button, QKeyEvent& event)
{
    if ((event.key() != Qt::Key_Return && event.key() != Qt::Key_Enter)
        || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
        return false;
    }
    button.animateClick();
    event.accept();
    return true;
}

} // namespace bytemere
