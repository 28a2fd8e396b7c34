#include "core/taxonomy/Stratum.h"

#include <nlohmann/json.hpp>
#include <string>

namespace bytemere {

namespace {

struct StratumText {
    std::string_view displayName;
    std::string_view ageDescription;
};

constexpr std::array<StratumText, stratumCount> stratumTexts {{
    {"Active", "touched this week"},
    {"Recent", "within 90 days"},
    {"Dormant", "within 2 years"},
    {"Fossil", "over 2 years old"},
}};

} // namespace

std::string_view displayName(Stratum stratum) noexcept
{
    return stratumTexts[static_cast<std::size_t>(rawValue(stratum))].displayName;
}

std::string_view ageDescription(Stratum stratum) noexcept
{
    return stratumTexts[static_cast<std::size_t>(rawValue(stratum))].ageDescription;
}

void to_json(nlohmann::json& json, Stratum stratum)
{
    json = static_cast<int>(rawValue(stratum));
}

void from_json(const nlohmann::json& json, Stratum& stratum)
{
    if (!json.is_number_integer()) {
        throw nlohmann::json::type_error::create(
            302, std::string("type must be an integer, but is ") + json.type_name(), &json);
    }
    const auto found = stratumFromJson(json);
    if (!found) {
        throw nlohmann::json::other_error::create(
            501, "Cannot initialize Stratum from invalid Int value " + json.dump(), &json);
    }
    stratum = *found;
}

std::optional<Stratum> stratumFromJson(const nlohmann::json& json) noexcept
{
    if (json.is_number_unsigned()) {
        const auto raw = json.get<std::uint64_t>();
        return raw < stratumCount ? stratumFromRaw(static_cast<std::int64_t>(raw)) : std::nullopt;
    }
    if (json.is_number_integer()) {
        return stratumFromRaw(json.get<std::int64_t>());
    }
    return std::nullopt;
}

} // namespace bytemere
