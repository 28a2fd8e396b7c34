// How a safety class is named on screen: the phrase of the recommendation capsules and the label,
// symbol and colour of the safety badge. Colours are the desktop's standard named colours in sRGB.
#pragma once

#include "app/model/common/HsbColor.h"
#include "core/taxonomy/SafetyClass.h"

#include <QString>

#include <cstdint>

namespace bytemere {

enum class NamedColor : std::uint8_t { red, green, teal, orange, yellow, gray };

// The sRGB value of a named colour, opaque.
[[nodiscard]] RgbColor namedColor(NamedColor color) noexcept;

// "Can be regenerated", "Safe to delete", ... as the recommendation panes' capsules say it.
[[nodiscard]] QString safetyPhrase(SafetyClass safety);
// The capsule colour that goes with the phrase.
[[nodiscard]] NamedColor safetyColor(SafetyClass safety) noexcept;

struct SafetyBadgeStyle {
    QString label; // "Regenerable"
    QString symbol; // symbol name
    NamedColor color = NamedColor::gray;

    bool operator==(const SafetyBadgeStyle&) const = default;
};

// The safety badge's own label, symbol and colour.
[[nodiscard]] SafetyBadgeStyle safetyBadgeStyle(SafetyClass safety);

} // namespace bytemere
