// The colours of the ring that shows which control holds the keyboard. It has to stand out by at least
// 3:1 from what it is drawn on, and that is not one colour: a list's ring crosses selected and plain
// rows, a map's crosses cells of every colour. So the ring is two lines side by side, a dark one in the
// accent's hue and a white one, such that against any colour one of them reaches that contrast.
#pragma once

#include "app/model/common/HsbColor.h"

namespace bytemere {

// The contrast ratio a focus indicator needs against what is around it.
inline constexpr double minimumFocusContrast = 3.0;

struct FocusRingColors {
    RgbColor outer; // the dark line, on the control's edge
    RgbColor inner; // the white line inside it

    bool operator==(const FocusRingColors&) const = default;
};

// The accent darkened (its hue kept) until, against any opaque colour, it or white reaches the focus
// contrast; and white.
[[nodiscard]] FocusRingColors focusRingColors(const RgbColor& accent) noexcept;

// The higher of the contrasts the ring's two lines reach against the opaque `surface`.
[[nodiscard]] double focusRingContrast(const FocusRingColors& ring, const RgbColor& surface) noexcept;

} // namespace bytemere
