/*
 * Converts the model's colours to QColor through floating-point sRGB channels, and turns
 * hatchPath's lines into one QPainterPath.
 */
#include "app/platform/PaletteColors.h"

#include "app/model/common/CategoryPalette.h"

namespace bytemere {

QColor toQColor(const HsbColor& color)
{
    const RgbColor rgb = color.rgb();
    return QColor::fromRgbF(static_cast<float>(rgb.red), static_cast<float>(rgb.green), static_cast<float>(rgb.blue),
        static_cast<float>(rgb.opacity));
}

QColor toQColor(const RgbColor& color)
{
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
        static_cast<float>(color.blue), static_cast<float>(color.opacity));
}

QColor toQColor(NamedColor color, double opacity)
{
    RgbColor rgb = namedColor(color);
    // The argument replaces the named colour's own opacity rather than scaling it.
    rgb.opacity = opacity;
    return toQColor(rgb);
}

QColor withOpacity(QColor color, double opacity)
{
    // Here the opacity multiplies: an alpha of 0.8 with opacity 0.5 gives 0.4.
    color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
    return color;
}

QPainterPath hatchPainterPath(const QRectF& rect)
{
    QPainterPath path;
    for (const QLineF& line : hatchPath(rect)) {
        // Each line starts its own subpath, so the stroke never joins neighbouring hatch lines.
        path.moveTo(line.p1());
        path.lineTo(line.p2());
    }
    return path;
}

} // namespace bytemere
