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

} // namespace bytemere
