#include "app/maps/MapLabels.h"

#include <cmath>

namespace bytemere {

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Relative luminance of an sRGB colour, 0 for black to 1 for white.
double luminance(double red, double green, double blue)
{
    return 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
}

// Above this luminance white text, even with its shadow, stands out less than dark text does.
constexpr double darkLabelLuminance = 0.45;

} // namespace

QColor mapCanvasBackground(const QPalette& palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor window = palette.color(QPalette::Window);
    const auto mix = [](double top, double bottom) { return static_cast<float>(top * 0.4 + bottom * 0.6); };
    return QColor::fromRgbF(mix(base.redF(), window.redF()), mix(base.greenF(), window.greenF()),
        mix(base.blueF(), window.blueF()));
}

bool wantsDarkLabel(const QColor& fill, const QColor& background)
{
    const double alpha = fill.alphaF();
    const auto over = [alpha](double top, double bottom) { return top * alpha + bottom * (1 - alpha); };
    return luminance(over(fill.redF(), background.redF()), over(fill.greenF(), background.greenF()),
               over(fill.blueF(), background.blueF()))
        > darkLabelLuminance;
}

std::vector<std::size_t> labelsWithoutOverlap(const std::vector<QRectF>& rects, const std::vector<std::size_t>& order)
{
    std::vector<std::size_t> kept;
    for (const std::size_t index : order) {
        if (index >= rects.size()) {
            continue;
        }
        bool overlaps = false;
        for (const std::size_t other : kept) {
            if (rects[index].intersects(rects[other])) {
                overlaps = true;
                break;
            }
        }
        if (!overlaps) {
            kept.push_back(index);
        }
    }
    return kept;
}

} // namespace bytemere
