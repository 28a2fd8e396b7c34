#include "core/taxonomy/SafetyClass.h"

#include <nlohmann/json.hpp>
#include <string>

namespace bytemere {

namespace {

struct SafetyText {
    std::string_view caseName;
    std::string_view displayName;
};

constexpr std::array<SafetyText, safetyClassCount> safetyTexts {{
    {"required", "Required"},
    {"regenerable", "Regenerable"},
    {"disposable", "Disposable"},
    {"usuallySafe", "Usually Safe"},
    {"userData", "User Data"},
    {"unknown", "Unknown"},
}};

const SafetyText& textsOf(SafetyClass safety) noexcept
{
    return safetyTexts[static_cast<std::size_t>(safety)];
}

} // namespace

std::string_view caseName(SafetyClass safety) noexcept
{
    return textsOf(safety).caseName;
}

std::optional<SafetyClass> safetyClassNamed(std::string_view text) noexcept
{
    for (SafetyClass safety : allSafetyClasses) {
        if (textsOf(safety).caseName == text) {
            return safety;
        }
    }
    return std::nullopt;
}

std::string_view displayName(SafetyClass safety) noexcept
{
    return textsOf(safety).displayName;
}

void to_json(nlohmann::json& json, SafetyClass safety)
{
    json = std::string(caseName(safety));
}

void from_json(const nlohmann::json& json, SafetyClass& safety)
{
    const auto& text = json.get_ref<const nlohmann::json::string_t&>();
    const auto found = safetyClassNamed(text);
    if (!found) {
        throw nlohmann::json::other_error::create(
            501, "Cannot initialize SafetyClass from invalid String value '" + text + "'", &json);
    }
    safety = *found;
}

std::optional<SafetyClass> safetyClassFromJson(const nlohmann::json& json) noexcept
{
    if (!json.is_string()) {
        return std::nullopt;
    }
    return safetyClassNamed(json.get_ref<const nlohmann::json::string_t&>());
}

} // namespace bytemere
