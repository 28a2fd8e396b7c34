// Which ink a label takes on a coloured fill, one rule for every map: light ink wherever it reaches the
// contrast text needs, else whichever of dark and light ink stands out more from the fill.
#pragma once

#include "app/model/common/HsbColor.h"

namespace bytemere {

enum class LabelInk { dark, light };

// Dark ink is black at this opacity; light ink is plain white.
inline constexpr double darkInkOpacity = 0.85;
// The contrast ratio text needs to be read easily.
inline constexpr double minimumTextContrast = 4.5;

// Relative luminance of the sRGB colour (its opacity ignored), 0 for black to 1 for white.
[[nodiscard]] double relativeLuminance(const RgbColor& color) noexcept;

// (lighter + 0.05) / (darker + 0.05) of the two colours' luminances: 1 for equal ones, 21 for black on
// white. Text wants at least 4.5.
[[nodiscard]] double contrastRatio(const RgbColor& first, const RgbColor& second) noexcept;

// `top` laid over the opaque `bottom` at `top`'s opacity.
[[nodiscard]] RgbColor composited(const RgbColor& top, const RgbColor& bottom) noexcept;

// The ink for a label on `fill`, which is painted over the opaque `background`: light when it reaches
// minimumTextContrast, else the one with the higher contrast ratio, so a label reaches 4.5:1 wherever
// either ink can.
[[nodiscard]] LabelInk labelInk(const RgbColor& fill, const RgbColor& background) noexcept;

// The opaque colour `ink` shows on the opaque `surface`.
[[nodiscard]] RgbColor inkOn(LabelInk ink, const RgbColor& surface) noexcept;

} // namespace bytemere
