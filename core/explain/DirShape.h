// A summary of a folder's contents, handed to the explanation sources.
#pragma once

#include "core/taxonomy/FileCategory.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace bytemere {

struct CategoryShare {
    FileCategory category = FileCategory::other;
    std::int64_t bytes = 0; // allocated bytes of that category inside the folder

    bool operator==(const CategoryShare&) const = default;
};

struct DirShape {
    std::int64_t fileCount = 0;
    std::int64_t childDirectoryCount = 0;
    std::optional<std::string> largestChildName;
    std::int64_t largestChildBytes = 0;
    std::int64_t newestModifiedSec = 0; // whole seconds since 1970
    std::vector<CategoryShare> categories; // largest first, as the caller orders them

    bool operator==(const DirShape&) const = default;
};

// JSON: keys are the field names; "largestChildName" only when present; categories by case name.
// The readers answer nullopt for a missing key, a value of the wrong type or an unknown category.
void to_json(nlohmann::json& json, const CategoryShare& share);
void to_json(nlohmann::json& json, const DirShape& shape);
[[nodiscard]] std::optional<CategoryShare> categoryShareFromJson(const nlohmann::json& json) noexcept;
[[nodiscard]] std::optional<DirShape> dirShapeFromJson(const nlohmann::json& json);

} // namespace bytemere
