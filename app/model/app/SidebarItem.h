// What the sidebar selects: the scan's folders, the recommendations, one recommendation, one
// category, or the staged items.
#pragma once

#include "core/taxonomy/FileCategory.h"

#include <cstdint>
#include <string>

namespace bytemere {

struct SidebarItem {
    enum class Kind : std::uint8_t { places, recommendations, recommendation, category, staged };

    Kind kind = Kind::places;
    std::string ruleID; // recommendation only; empty otherwise
    FileCategory category = FileCategory::other; // category only; `other` otherwise

    // Built only through these, so the payload of other cases never differs and equality is by case
    // and payload.
    [[nodiscard]] static SidebarItem places() { return {}; }
    [[nodiscard]] static SidebarItem recommendations() { return {Kind::recommendations, {}, FileCategory::other}; }
    [[nodiscard]] static SidebarItem forRecommendation(std::string ruleID)
    {
        return {Kind::recommendation, std::move(ruleID), FileCategory::other};
    }
    [[nodiscard]] static SidebarItem forCategory(FileCategory category) { return {Kind::category, {}, category}; }
    [[nodiscard]] static SidebarItem staged() { return {Kind::staged, {}, FileCategory::other}; }

    bool operator==(const SidebarItem&) const = default;
};

} // namespace bytemere
