// Age bands of a file by its modification time against a scan's reference time.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>

namespace bytemere {

// The raw value (0 to 3) indexes every per-stratum array and is the stored form.
enum class Stratum : std::int8_t {
    active, // under 7 days, and every negative age
    recent, // under 90 days
    dormant, // under 730 days
    fossil,
};

inline constexpr std::size_t stratumCount = 4;

inline constexpr std::array<Stratum, stratumCount> allStrata {
    Stratum::active, Stratum::recent, Stratum::dormant, Stratum::fossil};

inline constexpr std::int64_t recentAgeSeconds = 604800; // 7 days
inline constexpr std::int64_t dormantAgeSeconds = 7776000; // 90 days
inline constexpr std::int64_t fossilAgeSeconds = 63072000; // 730 days

[[nodiscard]] constexpr std::int8_t rawValue(Stratum stratum) noexcept
{
    return static_cast<std::int8_t>(stratum);
}

// The stratum with raw value `raw`; nullopt outside 0 to 3.
[[nodiscard]] constexpr std::optional<Stratum> stratumFromRaw(std::int64_t raw) noexcept
{
    if (raw < 0 || raw >= static_cast<std::int64_t>(stratumCount)) {
        return std::nullopt;
    }
    return static_cast<Stratum>(raw);
}

// The band of an age in whole seconds; negative ages are active.
[[nodiscard]] constexpr Stratum stratumForAge(std::int64_t ageSeconds) noexcept
{
    if (ageSeconds < recentAgeSeconds) {
        return Stratum::active;
    }
    if (ageSeconds < dormantAgeSeconds) {
        return Stratum::recent;
    }
    if (ageSeconds < fossilAgeSeconds) {
        return Stratum::dormant;
    }
    return Stratum::fossil;
}

// The band of a file modified at `modifiedSec` seen at `referenceSec` (both seconds since 1970).
// An age too large for 64 bits saturates, so absurd timestamps land in the nearest band.
[[nodiscard]] constexpr Stratum stratumFor(std::int64_t referenceSec, std::int64_t modifiedSec) noexcept
{
    std::int64_t age = 0;
    if (__builtin_sub_overflow(referenceSec, modifiedSec, &age)) {
        return modifiedSec < 0 ? Stratum::fossil : Stratum::active;
    }
    return stratumForAge(age);
}

// "Active".
[[nodiscard]] std::string_view displayName(Stratum stratum) noexcept;

// "touched this week".
[[nodiscard]] std::string_view ageDescription(Stratum stratum) noexcept;

// JSON: the integer raw value. from_json throws nlohmann::json::type_error for a non-integer and
// nlohmann::json::other_error for an integer outside 0 to 3; stratumFromJson reports both as nullopt.
void to_json(nlohmann::json& json, Stratum stratum);
void from_json(const nlohmann::json& json, Stratum& stratum);
[[nodiscard]] std::optional<Stratum> stratumFromJson(const nlohmann::json& json) noexcept;

} // namespace bytemere
