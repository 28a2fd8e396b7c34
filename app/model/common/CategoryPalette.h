// The colour and symbol of every file category, and the map palette built on them: a per-folder
// variation of a category's colour that stays the same for the same folder, the colour of aggregate
// cells and the hatching of required items. Plain functions of their arguments, callable from any thread.
#pragma once

#include "app/model/common/HsbColor.h"
#include "core/taxonomy/FileCategory.h"

#include <QLineF>
#include <QList>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>

namespace bytemere {

// Categories whose base saturation is below this are greys: their folders get a hue of their own.
inline constexpr double greySaturationLimit = 0.14;
inline constexpr double hatchSpacing = 7.0;

// The category's colour at opacity 1.
[[nodiscard]] HsbColor categoryColor(FileCategory category) noexcept;

// The category's symbol name ("hammer"); symbolIcon (app/platform) draws it.
[[nodiscard]] QString categorySymbol(FileCategory category);

// The colour of map cells that stand for many small items together: a dark grey.
[[nodiscard]] HsbColor aggregateColor() noexcept;

// Hue, saturation and brightness of categoryColor in sRGB, at opacity 1. The table is already sRGB, so
// no colour-space conversion (and no cache of one) is needed.
[[nodiscard]] HsbColor baseHSB(FileCategory category) noexcept;

// The jitter of a folder, from -1 to 1, always the same for the same id. An absent id and id 0 share it.
[[nodiscard]] double nodeJitter(std::optional<std::uint32_t> nodeID) noexcept;

// The hue a grey category's folder is tinted with, from 0 to 1.
[[nodiscard]] double greyNodeHue(std::optional<std::uint32_t> nodeID) noexcept;

// The category's colour varied for one folder: brightness within 0.3 to 0.95; the category's hue with
// saturation within 0.12 to 1, or for greys a hue from the id at saturation 0.16. Opacity 1.
[[nodiscard]] HsbColor nodeColor(FileCategory category, std::optional<std::uint32_t> nodeID) noexcept;

// Parallel lines rising at 45 degrees from the bottom edge to the top edge of `rect` (y grows downwards),
// hatchSpacing apart, starting one height left of the rect and running past both sides; callers clip
// them to the cell and stroke them. An empty list for a rect that is empty or not finite.
[[nodiscard]] QList<QLineF> hatchPath(const QRectF& rect);

} // namespace bytemere
