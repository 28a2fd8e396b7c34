/*
 * Gives a folder cell its colour category (the one holding most bytes, else other) and its safety:
 * its own rule's safety, else that category's default.
 */
#include "app/model/maps/MapCellSafety.h"

#include "app/model/common/CategorySafety.h"

namespace bytemere {

FileCategory nodeDominantCategory(const DirNode& node) noexcept
{
    return dominantCategory(node.bytesByCategory()).value_or(FileCategory::other);
}

SafetyClass mapCellSafety(const DirNode& node, const HeuristicsDatabase& heuristics)
{
    if (node.ruleID()) {
        if (const HeuristicRule* rule = heuristics.rule(*node.ruleID())) {
            return rule->safety;
        }
    }
    return defaultSafety(nodeDominantCategory(node));
}

} // namespace bytemere
