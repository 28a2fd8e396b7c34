#include "app/widgets/FocusRingStyle.h"

#include "app/widgets/FocusRing.h"

#include <QAbstractButton>
#include <QFocusEvent>
#include <QPainter>
#include <QStyleOption>
#include <QWidget>

namespace bytemere {

namespace {

// The ring around a whole button that holds the focus, once the keyboard (or the program) has moved the
// focus in its window, as the style shows its frames (see FocusRingStyle::eventFilter).
void drawButtonRing(const QStyleOption& button, QPainter& painter)
{
    if (button.state.testFlag(QStyle::State_KeyboardFocusChange)) {
        paintFocusRing(painter, QRectF(button.rect), button.palette, 4);
    }
}

} // namespace

FocusRingStyle::FocusRingStyle()
    : QProxyStyle(nullptr)
{
}

void FocusRingStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    if (widget != nullptr && widget->focusPolicy() != Qt::NoFocus) {
        widget->installEventFilter(this);
    }
}

void FocusRingStyle::unpolish(QWidget* widget)
{
    if (widget != nullptr) {
        widget->removeEventFilter(this);
    }
    QProxyStyle::unpolish(widget);
}

bool FocusRingStyle::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched->isWidgetType()) {
        auto* widget = static_cast<QWidget*>(watched);
        const auto* focus = static_cast<QFocusEvent*>(event);
        noteFocusIn(*widget, *focus);
        // The style shows its frames in a window where the keyboard moved the focus; here also where the
        // program gave it (a window's first focus), and no longer once a click has.
        switch (focus->reason()) {
        case Qt::MouseFocusReason: widget->window()->setAttribute(Qt::WA_KeyboardFocusChange, false); break;
        case Qt::PopupFocusReason:
        case Qt::MenuBarFocusReason: break;
        default: widget->window()->setAttribute(Qt::WA_KeyboardFocusChange, true); break;
        }
    }
    return QProxyStyle::eventFilter(watched, event);
}

void FocusRingStyle::drawPrimitive(
    PrimitiveElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (element != PE_FrameFocusRect || option == nullptr || painter == nullptr) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // As the style does: the frame shows once the keyboard (or the program) has moved the focus in this
    // window, and until a click moves it (see eventFilter).
    if (!option->state.testFlag(State_KeyboardFocusChange)) {
        return;
    }
    // A button's frame comes inset around its label; the ring goes around the whole button, as the
    // rings drawn over other controls do.
    const auto* button = qobject_cast<const QAbstractButton*>(widget);
    const QRectF ring = button != nullptr ? QRectF(button->rect()) : QRectF(option->rect);
    paintFocusRing(*painter, ring, option->palette, button != nullptr ? 4 : 3);
}

void FocusRingStyle::drawControl(
    ControlElement element, const QStyleOption* option, QPainter* painter, const QWidget* widget) const
{
    if (element == CE_PushButton && option != nullptr && painter != nullptr && option->state.testFlag(State_HasFocus)) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option)) {
            QStyleOptionButton unfocused = *button;
            unfocused.state.setFlag(State_HasFocus, false);
            QProxyStyle::drawControl(element, &unfocused, painter, widget);
            drawButtonRing(*option, *painter);
            return;
        }
    }
    const auto* tab = element == CE_TabBarTabLabel ? qstyleoption_cast<const QStyleOptionTab*>(option) : nullptr;
    if (tab == nullptr || painter == nullptr || !tab->state.testFlag(State_HasFocus)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    QStyleOptionTab label = *tab;
    label.state.setFlag(State_HasFocus, false);
    QProxyStyle::drawControl(element, &label, painter, widget);
    QStyleOptionFocusRect frame;
    frame.QStyleOption::operator=(*tab);
    drawPrimitive(PE_FrameFocusRect, &frame, painter, widget);
}

void FocusRingStyle::drawComplexControl(
    ComplexControl control, const QStyleOptionComplex* option, QPainter* painter, const QWidget* widget) const
{
    if (control == CC_ToolButton && option != nullptr && painter != nullptr && option->state.testFlag(State_HasFocus)) {
        if (const auto* button = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
            QStyleOptionToolButton unfocused = *button;
            unfocused.state.setFlag(State_HasFocus, false);
            QProxyStyle::drawComplexControl(control, &unfocused, painter, widget);
            drawButtonRing(*option, *painter);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

} // namespace bytemere
