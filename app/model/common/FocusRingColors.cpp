#include "app/model/common/FocusRingColors.h"

#include "app/model/common/LabelContrast.h"

#include <algorithm>

namespace bytemere {

namespace {

constexpr RgbColor white {1, 1, 1, 1};

// Against the colour where a dark line and white do worst at once, both reach (1.05 / (L + 0.05))^½
// for a dark line of luminance L; at or below this luminance that is at least the focus contrast.
constexpr double darkestWorstCase = 1.05 / (minimumFocusContrast * minimumFocusContrast) - 0.05;

} // namespace

FocusRingColors focusRingColors(const RgbColor& accent) noexcept
{
    // Scaling the components keeps the accent's hue; in twentieths, black at worst.
    RgbColor dark {accent.red, accent.green, accent.blue, 1};
    for (int twentieths = 20; twentieths > 0 && relativeLuminance(dark) > darkestWorstCase; --twentieths) {
        const double factor = (twentieths - 1) / 20.0;
        dark = {accent.red * factor, accent.green * factor, accent.blue * factor, 1};
    }
    return {dark, white};
}

double focusRingContrast(const FocusRingColors& ring, const RgbColor& surface) noexcept
{
    const RgbColor ground {surface.red, surface.green, surface.blue, 1};
    return std::max(contrastRatio(ring.outer, ground), contrastRatio(ring.inner, ground));
}

} // namespace bytemere
