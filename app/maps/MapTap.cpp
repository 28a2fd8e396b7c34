/*
 * Holds a left-button press or double click until its release, and reports a tap only when that
 * release lands inside the given area.
 */
#include "app/maps/MapTap.h"

#include <QMouseEvent>

namespace bytemere {

void MapTap::press(const QMouseEvent& event)
{
    if (event.button() == Qt::LeftButton) {
        pressed_ = true;
        doubleClick_ = false;
    }
}

void MapTap::doubleClick(const QMouseEvent& event)
{
    if (event.button() == Qt::LeftButton) {
        pressed_ = true;
        doubleClick_ = true;
    }
}

std::optional<MapTap::Tap> MapTap::release(const QMouseEvent& event, const QRect& area)
{
    // Other buttons are ignored, and so is a release with no press before it.
    if (event.button() != Qt::LeftButton || !pressed_) {
        return std::nullopt;
    }
    // The press is cleared before the area test, so a release outside still ends it.
    pressed_ = false;
    if (!area.contains(event.position().toPoint())) {
        return std::nullopt;
    }
    return Tap {event.position(), doubleClick_};
}

} // namespace bytemere
