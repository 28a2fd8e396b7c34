// Small non-throwing readers for the fields of the explanation records' JSON forms.
#pragma once

#include "core/taxonomy/JsonFields.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace bytemere::jsonvalues {

// The member `key` of an object, or nullptr when `object` is no object or has no such member.
// A null member counts as missing.
[[nodiscard]] inline const nlohmann::json* member(const nlohmann::json& object, const char* key) noexcept
{
    if (!object.is_object()) {
        return nullptr;
    }
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

[[nodiscard]] inline std::optional<std::string> text(const nlohmann::json& value)
{
    if (!value.is_string()) {
        return std::nullopt;
    }
    return value.get_ref<const nlohmann::json::string_t&>();
}

[[nodiscard]] inline std::optional<double> number(const nlohmann::json& value) noexcept
{
    if (!value.is_number()) {
        return std::nullopt;
    }
    return value.get<double>();
}

} // namespace bytemere::jsonvalues
