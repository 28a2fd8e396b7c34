// A ring in the highlight colour over a control while the keyboard is on it, for controls the style
// draws the same with the keyboard and without it (a default button, a flat button, a list with no
// current row).
#pragma once

class QWidget;

namespace bytemere {

// `control` shows the ring while it has the focus and the window was last moved around by keyboard.
void showFocusRing(QWidget& control);

} // namespace bytemere
