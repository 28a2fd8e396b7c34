// The safety assumed for a scanned folder that no resolvable recognizer speaks for, decided by the
// category holding most of its bytes.
#pragma once

#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/SafetyClass.h"

#include <cstdint>
#include <optional>
#include <span>

namespace bytemere {

// The category of the largest entry of a per-category byte list (the lowest index among equal
// largest entries). An empty or all-zero list gives `buildArtifacts`, index 0; an index beyond the
// categories gives nullopt.
[[nodiscard]] std::optional<FileCategory> dominantCategory(std::span<const std::int64_t> bytesByCategory) noexcept;

// For a folder whose recognizer id names no rule (a deleted user recognizer): the category's default
// safety; `unknown` without a category.
[[nodiscard]] SafetyClass safetyForUnresolvedRule(std::optional<FileCategory> category) noexcept;

// For a folder with no recognizer id on its whole path: the default safety, except that mail and
// system data count as `unknown`, so that a folder is never refused as required on its category alone.
[[nodiscard]] SafetyClass safetyWithoutRule(std::optional<FileCategory> category) noexcept;

} // namespace bytemere
