#pragma once

#include <QPointF>
#include <QRect>

#include <optional>

class QMouseEvent;

namespace bytemere {

// A click on a map acts when the button is released inside the map, so a press that is dragged off
// does nothing; the second release of a double click zooms.
class MapTap {
public:
    struct Tap {
        QPointF point;
        bool isDoubleClick = false;
    };

    void press(const QMouseEvent& event);
    void doubleClick(const QMouseEvent& event);
    // The tap a release ends, when it ends one inside `area`.
    [[nodiscard]] std::optional<Tap> release(const QMouseEvent& event, const QRect& area);

private:
    bool pressed_ = false;
    bool doubleClick_ = false;
};

} // namespace bytemere
