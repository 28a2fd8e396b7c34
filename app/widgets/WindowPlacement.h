// Where a window opens and how large it may be: never more than the screen it opens on offers, so that
// on a small or scaled display (1920×1080 at 200% leaves 960×540) every part of it can be reached.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

namespace bytemere::windowPlacement {

// What a window's frame (title bar and borders) may add around its content: the frame is known only
// once the window is on screen, so room is kept for a usual one.
inline constexpr QSize frameAllowance {16, 40};

// The room for a window's content on `screen`'s available area, its frame's allowance taken off.
[[nodiscard]] QSize room(const QRect& available);

// `wanted`, no larger than the room on the available area.
[[nodiscard]] QSize bounded(const QSize& wanted, const QRect& available);

// The top-left point of a window of `size` centred on the available area; a window larger than the
// area starts at its top-left corner, so its title bar and top edge stay on screen.
[[nodiscard]] QPoint centred(const QSize& size, const QRect& available);

// The top-left point of a window of `size` centred over the window at `over`, moved onto the available
// area where it would stand past an edge (its frame's allowance kept inside too).
[[nodiscard]] QPoint centredOver(const QSize& size, const QRect& over, const QRect& available);

// The available area of the screen `window` opens on (the primary screen before it has one); an empty
// rectangle when there is no screen.
[[nodiscard]] QRect availableArea(const QWidget& window);

// `wanted`, no larger than the room on the screen `sheet` opens on: its parent's window's screen, or
// its own without a parent.
[[nodiscard]] QSize boundedOnScreen(const QSize& wanted, const QWidget& sheet);

} // namespace bytemere::windowPlacement
