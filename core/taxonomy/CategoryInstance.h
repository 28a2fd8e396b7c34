// One path that the application lists under a category or a recommendation.
#pragma once

#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/SafetyClass.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace bytemere {

struct CategoryInstance {
    std::string path; // absolute; also the instance's id
    std::string name; // shown for it
    std::int64_t bytes = 0; // allocated bytes
    FileCategory category = FileCategory::other;
    SafetyClass safety = SafetyClass::unknown;
    std::optional<std::string> ruleID;
    bool isDirectory = false;

    [[nodiscard]] const std::string& id() const noexcept { return path; }

    bool operator==(const CategoryInstance&) const = default;
};

} // namespace bytemere

// Combines all seven fields, so equal instances hash equally.
template <>
struct std::hash<bytemere::CategoryInstance> {
    [[nodiscard]] std::size_t operator()(const bytemere::CategoryInstance& instance) const noexcept;
};
