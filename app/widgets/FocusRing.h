// The ring that shows which control holds the keyboard: a dark line in the highlight's hue with a white
// one inside it, which stand out from whatever they are drawn over (a selected row, a plain one, the
// window, a map's cells). It shows while a control holds the focus, unless a click gave it.
#pragma once

#include <QtGlobal>

class QFocusEvent;
class QPainter;
class QPalette;
class QRectF;
class QScrollArea;
class QStyleOptionViewItem;
class QWidget;

namespace bytemere {

// `control` shows the ring around its whole rect while it shows its focus: for controls the style draws
// the same with the keyboard and without it (a default button, a flat button, a list, a map).
void showFocusRing(QWidget& control);

// Notes how `control` got the focus, from its focus-in event: a click shows no ring; the keyboard and the
// program (a window's first focus, a list taking the keyboard after a scan) do.
void noteFocusIn(QWidget& control, const QFocusEvent& event);

// Whether `control` shows its focus now: it holds the focus and a click did not give it.
[[nodiscard]] bool showsFocus(const QWidget& control);

// Scrolls `area` to each control inside it that takes the focus, however it came (Tab from a control
// outside the area, the program, a window's first focus), so that the control holding the keyboard is
// in view with its ring.
void keepFocusInView(QScrollArea& area);

// Puts the stops of Tab inside `container` (made after the controls around it, as a list rebuilt) in the
// order they were made, after `before` and before `after` (either may be nullptr: left where it is).
void orderTabStops(QWidget* before, QWidget& container, QWidget* after);

// Strokes the ring just inside `rect`, its corners rounded by `radius`, in `palette`'s highlight hue.
void paintFocusRing(QPainter& painter, const QRectF& rect, const QPalette& palette, qreal radius);

// The ring around `option`'s row when it is the current row of a view that shows its focus.
void paintRowFocusRing(QPainter& painter, const QStyleOptionViewItem& option);

} // namespace bytemere
