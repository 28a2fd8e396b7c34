// Return presses a button that holds the keyboard, as Space does.
#pragma once

class QAbstractButton;
class QKeyEvent;

namespace bytemere {

// Clicks `button` when `event` is Return or Enter with no modifier other than the keypad's; answers
// whether it did (the event is then accepted).
bool clickOnReturn(QAbstractButton& button, QKeyEvent& event);

} // namespace bytemere
