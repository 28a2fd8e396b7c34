// What one cell of the Voronoi map shows: a folder, or the cell that gathers the remaining folders.
#pragma once

#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/SafetyClass.h"

#include <cstdint>
#include <optional>
#include <string>

namespace bytemere {

struct VoronoiMapCellInfo {
    std::string name; // the folder's name, or "…and N more" for the gathering cell
    FileCategory category = FileCategory::other;
    SafetyClass safety = SafetyClass::unknown;
    std::int64_t bytes = 0;
    std::optional<std::uint32_t> nodeID; // absent for the gathering cell
    std::optional<std::string> path; // absent for the gathering cell
    bool isOther = false; // true only for the gathering cell

    bool operator==(const VoronoiMapCellInfo&) const = default;
};

} // namespace bytemere
