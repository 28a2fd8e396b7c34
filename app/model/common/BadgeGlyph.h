// The reviewed and staged marks as badge glyphs: a symbol, its tint and opacity, and its hover help.
// The outline rows, the lists and the inspectors show the same badges.
#pragma once

#include "core/decisions/ReviewState.h"
#include "core/decisions/StagedState.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace bytemere {

enum class BadgeTint : std::uint8_t { green, orange };

// One badge glyph with its hover help. A neutral state has no glyph at all and takes no room.
struct BadgeGlyph {
    QString symbol;
    BadgeTint tint = BadgeTint::green;
    double opacity = 1;
    QString helpText;

    bool operator==(const BadgeGlyph&) const = default;
};

[[nodiscard]] std::optional<BadgeGlyph> reviewBadge(ReviewState state);
[[nodiscard]] std::optional<BadgeGlyph> stagedBadge(StagedState state);

} // namespace bytemere
