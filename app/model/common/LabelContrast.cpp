/*
 * Computes relative luminance and contrast ratios of sRGB colours and blends translucent colours
 * over opaque ones. labelInk builds on these: it composites the fill, makes each ink's colour with
 * inkOn, and compares their contrast ratios against the surface.
 */
#include "app/model/common/LabelContrast.h"

#include <algorithm>
#include <cmath>

namespace bytemere {

namespace {

double linear(double channel)
{
    const double clamped = std::clamp(channel, 0.0, 1.0);
    // Undoes the sRGB transfer curve: linear below 0.04045 and a 2.4 power above it. Out-of-range
    // channels are clamped first.
    return clamped <= 0.04045 ? clamped / 12.92 : std::pow((clamped + 0.055) / 1.055, 2.4);
}

} // namespace

double relativeLuminance(const RgbColor& color) noexcept
{
    return 0.2126 * linear(color.red) + 0.7152 * linear(color.green) + 0.0722 * linear(color.blue);
}

double contrastRatio(const RgbColor& first, const RgbColor& second) noexcept
{
    const double a = relativeLuminance(first);
    const double b = relativeLuminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

RgbColor composited(const RgbColor& top, const RgbColor& bottom) noexcept
{
    // Opacity is clamped, so values outside 0..1 act as fully opaque or fully clear. The result
    // always has opacity 1.
    const double alpha = std::clamp(top.opacity, 0.0, 1.0);
    const auto over = [alpha](double upper, double lower) { return upper * alpha + lower * (1 - alpha); };
    return {over(top.red, bottom.red), over(top.green, bottom.green), over(top.blue, bottom.blue), 1};
}

RgbColor inkOn(LabelInk ink, const RgbColor& surface) noexcept
{
    return ink == LabelInk::light ? RgbColor {1, 1, 1, 1} : composited({0, 0, 0, darkInkOpacity}, surface);
}

LabelInk labelInk(const RgbColor& fill, const RgbColor& background) noexcept
{
    const RgbColor surface = composited(fill, background);
    const double light = contrastRatio(inkOn(LabelInk::light, surface), surface);
    if (light >= minimumTextContrast) {
        return LabelInk::light;
    }
    // A tie between the two inks goes to light ink.
    return contrastRatio(inkOn(LabelInk::dark, surface), surface) > light ? LabelInk::dark : LabelInk::light;
}

} // namespace bytemere
