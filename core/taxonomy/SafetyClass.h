// How safe it is to remove an item: the six safety classes, their stored texts and display names.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>

namespace bytemere {

// Declaration order is the display order. The stored form is the case name.
enum class SafetyClass : std::uint8_t {
    required,
    regenerable,
    disposable,
    usuallySafe,
    userData,
    unknown,
};

inline constexpr std::size_t safetyClassCount = 6;

inline constexpr std::array<SafetyClass, safetyClassCount> allSafetyClasses {
    SafetyClass::required,
    SafetyClass::regenerable,
    SafetyClass::disposable,
    SafetyClass::usuallySafe,
    SafetyClass::userData,
    SafetyClass::unknown,
};

// The stored text ("usuallySafe"), equal to the case name.
[[nodiscard]] std::string_view caseName(SafetyClass safety) noexcept;

// The class whose stored text equals `text` exactly (case-sensitive); nullopt otherwise.
[[nodiscard]] std::optional<SafetyClass> safetyClassNamed(std::string_view text) noexcept;

// "Usually Safe".
[[nodiscard]] std::string_view displayName(SafetyClass safety) noexcept;

// Offered for reclaiming space: regenerable, disposable, usuallySafe.
[[nodiscard]] constexpr bool isReclaimable(SafetyClass safety) noexcept
{
    return safety == SafetyClass::regenerable || safety == SafetyClass::disposable
        || safety == SafetyClass::usuallySafe;
}

// Needs no judgement by the user: regenerable, disposable.
[[nodiscard]] constexpr bool isSafeToRemove(SafetyClass safety) noexcept
{
    return safety == SafetyClass::regenerable || safety == SafetyClass::disposable;
}

// JSON: the stored text. from_json throws nlohmann::json::type_error for a non-string and
// nlohmann::json::other_error for an unknown text; safetyClassFromJson reports both as nullopt.
void to_json(nlohmann::json& json, SafetyClass safety);
void from_json(const nlohmann::json& json, SafetyClass& safety);
[[nodiscard]] std::optional<SafetyClass> safetyClassFromJson(const nlohmann::json& json) noexcept;

} // namespace bytemere
