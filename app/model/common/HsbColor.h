// A colour as hue, saturation and brightness in sRGB, each from 0 to 1, with its opacity; and its sRGB
// components, so that views can turn it into a QColor without the model knowing QtGui.
#pragma once

namespace bytemere {

struct RgbColor {
    double red = 0;
    double green = 0;
    double blue = 0;
    double opacity = 1;

    bool operator==(const RgbColor&) const = default;
};

struct HsbColor {
    double hue = 0; // 0 to 1; 1 is the same hue as 0
    double saturation = 0;
    double brightness = 0;
    double opacity = 1;

    // The sRGB components of this colour (the usual hexcone conversion); components outside 0 to 1 are
    // clamped first, so a caller's arithmetic slip never yields a component out of range.
    [[nodiscard]] RgbColor rgb() const noexcept;

    bool operator==(const HsbColor&) const = default;
};

} // namespace bytemere
