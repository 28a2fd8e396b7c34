/*
 * Presents an Announcer as a notification whose name is its current message. It reads as invisible
 * while that message is empty.
 */
#include "app/widgets/AnnouncerAccessible.h"

#include "app/widgets/Announcer.h"

namespace bytemere {

AnnouncerAccessible::AnnouncerAccessible(Announcer* announcer)
    : QAccessibleWidget(announcer, QAccessible::Notification)
{
}

QString AnnouncerAccessible::text(QAccessible::Text t) const
{
    return t == QAccessible::Name ? announcer().message() : QString();
}

QAccessible::State AnnouncerAccessible::state() const
{
    QAccessible::State state;
    // Empty before the first announce, or after an empty message is announced.
    state.invisible = announcer().message().isEmpty();
    return state;
}

const Announcer& AnnouncerAccessible::announcer() const
{
    return *static_cast<const Announcer*>(widget());
}

} // namespace bytemere
