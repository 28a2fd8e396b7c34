// Small non-throwing readers for the fields of the explanation records' JSON forms.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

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

// An integer, or a floating-point number with a whole value inside the signed 64-bit range.
[[nodiscard]] inline std::optional<std::int64_t> int64(const nlohmann::json& value) noexcept
{
    if (value.is_number_integer() && !value.is_number_unsigned()) {
        return value.get<std::int64_t>();
    }
    if (value.is_number_unsigned()) {
        const auto number = value.get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(number);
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

[[nodiscard]] inline std::optional<double> number(const nlohmann::json& value) noexcept
{
    if (!value.is_number()) {
        return std::nullopt;
    }
    return value.get<double>();
}

} // namespace bytemere::jsonvalues
