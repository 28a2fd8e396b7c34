/*
 * Mutes accessibility news by installing an update handler that drops every event and putting back
 * the one it replaced on destruction, so nested mutes unwind in order. showOrHideToldOnce runs a
 * change under one mute and then sends at most one event.
 */
#include "app/widgets/AccessibilityMute.h"

#include <QWidget>

namespace bytemere {

namespace {

void dropEvent(QAccessibleEvent*)
{
}

} // namespace

AccessibilityMute::AccessibilityMute()
    : previous_(QAccessible::installUpdateHandler(dropEvent))
{
}

AccessibilityMute::~AccessibilityMute()
{
    QAccessible::installUpdateHandler(previous_);
}

void tellShown(QWidget& widget, bool shown)
{
    QAccessibleEvent event(&widget, shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
    QAccessible::updateAccessibility(&event);
}

void showOrHideToldOnce(QWidget& widget, const std::function<void()>& change)
{
    const bool was = widget.isVisible();
    {
        const AccessibilityMute mute;
        change();
    }
    // No event is sent when the widget ends as shown or hidden as it began.
    if (widget.isVisible() != was) {
        tellShown(widget, widget.isVisible());
    }
}

} // namespace bytemere
