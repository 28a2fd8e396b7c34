/*
 * Shared label helpers for the maps: a canvas background blended from two palette colours, a
 * dark-or-light ink choice that defers to labelInk, and a greedy pass that drops any label
 * colliding with one already kept.
 */
#include "app/maps/MapLabels.h"

#include "app/model/common/LabelContrast.h"

namespace bytemere {

QColor mapCanvasBackground(const QPalette& palette)
{
    const QColor base = palette.color(QPalette::Base);
    const QColor window = palette.color(QPalette::Window);
    // Each channel is Base weighted 0.4 plus Window weighted 0.6, which is Base at opacity 0.4
    // over an opaque Window. For example, Base 1.0 over Window 0.8 gives 0.4 + 0.48 = 0.88.
    const auto mix = [](double top, double bottom) { return static_cast<float>(top * 0.4 + bottom * 0.6); };
    return QColor::fromRgbF(
        mix(base.redF(), window.redF()), mix(base.greenF(), window.greenF()), mix(base.blueF(), window.blueF()));
}

bool wantsDarkLabel(const QColor& fill, const QColor& background)
{
    // Alpha is passed along too, so labelInk sees a translucent fill as translucent.
    const auto rgb = [](const QColor& color) {
        return RgbColor {color.redF(), color.greenF(), color.blueF(), color.alphaF()};
    };
    return labelInk(rgb(fill), rgb(background)) == LabelInk::dark;
}

std::vector<std::size_t> labelsWithoutOverlap(
    const std::vector<QRectF>& rects, const std::vector<std::size_t>& order, double clearance)
{
    std::vector<std::size_t> kept;
    // The scan is greedy: a candidate that comes earlier in `order` always wins over a later one
    // it collides with. Each candidate is tested against every label kept so far.
    for (const std::size_t index : order) {
        // Indices outside `rects` are skipped without any error.
        if (index >= rects.size()) {
            continue;
        }
        bool overlaps = false;
        for (const std::size_t other : kept) {
            // Only the candidate is grown. With a clearance of 4, two rectangles 3 apart count as
            // overlapping, and two 5 apart do not.
            if (rects[index].adjusted(-clearance, -clearance, clearance, clearance).intersects(rects[other])) {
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
