// The category and the safety class that every map shows for a folder cell.
#pragma once

#include "app/model/session/DirNode.h"
#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/HeuristicsDatabase.h"
#include "core/taxonomy/SafetyClass.h"

namespace bytemere {

// The category holding most of the folder's bytes (the first of equal largest; `buildArtifacts` for a
// folder without bytes), by which maps and lists colour and class it.
[[nodiscard]] FileCategory nodeDominantCategory(const DirNode& node) noexcept;

// The safety of the rule the folder's own recognizer id names; without an id, or for an id the database
// no longer holds, the default safety of the folder's dominant category. Ancestors are never consulted.
[[nodiscard]] SafetyClass mapCellSafety(const DirNode& node, const HeuristicsDatabase& heuristics);

} // namespace bytemere
