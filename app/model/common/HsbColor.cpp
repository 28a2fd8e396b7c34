/*
 * Converts hue, saturation and brightness to sRGB by the hexcone formula, after clamping every
 * input to 0..1.
 */
#include "app/model/common/HsbColor.h"

#include <algorithm>
#include <cmath>

namespace bytemere {

namespace {

double unit(double value) noexcept
{
    // NaN compares false both ways: it becomes 0 rather than passing through.
    return value > 0 ? std::min(value, 1.0) : 0.0;
}

} // namespace

RgbColor HsbColor::rgb() const noexcept
{
    const double s = unit(saturation);
    const double v = unit(brightness);
    const double alpha = unit(opacity);
    // Hue spans six sectors. For example, hue 0.5 gives h 3, sector 3 and f 0, so q equals v and
    // the result {p, v, v} is cyan at full saturation.
    const double h = unit(hue) * 6.0;
    const double sector = std::floor(h);
    const double f = h - sector;
    const double p = v * (1 - s);
    const double q = v * (1 - s * f);
    const double t = v * (1 - s * (1 - f));
    // Hue 1 gives sector 6, which % 6 folds onto case 0, the same colour as hue 0.
    switch (static_cast<int>(sector) % 6) {
    case 0: return {v, t, p, alpha};
    case 1: return {q, v, p, alpha};
    case 2: return {p, v, t, alpha};
    case 3: return {p, q, v, alpha};
    case 4: return {t, p, v, alpha};
    default: return {v, p, q, alpha};
    }
}

} // namespace bytemere
