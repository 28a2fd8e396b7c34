// While one lives, the program tells the accessibility bus nothing. For changes a screen reader has no use
// for one by one: a list of hundreds of rows built or shown at once would send an event for every label
// and switch in it, and a reader reads every event it is sent before the user's next key. What is muted
// can still be read; only the news of it is dropped. Main thread only; mutes may nest.
#pragma once

#include <QAccessible>

#include <functional>

namespace bytemere {

class AccessibilityMute {
public:
    AccessibilityMute();
    ~AccessibilityMute();
    AccessibilityMute(const AccessibilityMute&) = delete;
    AccessibilityMute& operator=(const AccessibilityMute&) = delete;

private:
    QAccessible::UpdateHandler previous_;
};

// Tells the bus once that `widget` was shown or hidden, for a change made under a mute.
void tellShown(QWidget& widget, bool shown);

// Runs `change`, which shows or hides `widget` (its class's own setVisible), under a mute, then tells the
// bus once if whether it shows changed: a window of hundreds of widgets would otherwise tell each one's show.
void showOrHideToldOnce(QWidget& widget, const std::function<void()>& change);

} // namespace bytemere
