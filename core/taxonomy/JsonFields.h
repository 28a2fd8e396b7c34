// Reading and writing the fields of stored records that every JSON form shares.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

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

// An integer, or a floating-point number with a whole value inside the signed 64-bit range (1.0 is an
// integer written with a fraction); nullopt for anything else.
[[nodiscard]] inline std::optional<std::int64_t> int64Value(const nlohmann::json& value) noexcept
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
    }
    if (value.is_number_integer()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_float()) {
        const double number = value.get<double>();
        // 2^63 is exactly representable; every whole double below it fits.
        if (std::isfinite(number) && number == std::trunc(number) && number >= -0x1p63 && number < 0x1p63) {
            return static_cast<std::int64_t>(number);
        }
    }
    return std::nullopt;
}

// Writes the key only when the text is present.
inline void setOptionalText(nlohmann::json& object, const char* key, const std::optional<std::string>& text)
{
    if (text) {
        object[key] = *text;
    }
}

} // namespace bytemere
