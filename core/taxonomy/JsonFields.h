// Reading and writing the optional text fields of stored records.
#pragma once

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace bytemere {

// A missing key or null is absent; any other non-text throws nlohmann::json::type_error.
[[nodiscard]] inline std::optional<std::string> optionalText(const nlohmann::json& object, const char* key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

// Writes the key only when the text is present.
inline void setOptionalText(nlohmann::json& object, const char* key, const std::optional<std::string>& text)
{
    if (text) {
        object[key] = *text;
    }
}

} // namespace bytemere
