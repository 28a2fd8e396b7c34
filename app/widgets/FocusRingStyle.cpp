#include "app/widgets/FocusRingStyle.h"

#include "app/widgets/FocusRing.h"

#include <QAbstractButton>
#include <QPainter>
#include <QStyleOption>

namespace bytemere {

FocusRingStyle::FocusRingStyle()
    : QProxyStyle(nullptr)
{
}

void FocusRingStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (element != PE_FrameFocusRect || option == nullptr || painter == nullptr) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // As the style does: the frame shows once the keyboard has moved the focus in this window.
    if (!option->state.testFlag(State_KeyboardFocusChange)) {
        return;
    }
    // A button's frame comes inset around its label; the ring goes around the whole button, as the
    // rings drawn over other controls do.
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    const QRectF ring = button != nullptr ? QRectF(button->rect()) : QRectF(option->rect);
    paintFocusRing(*painter, ring, option->palette, button != nullptr ? 4 : 3);
}

} // namespace bytemere
