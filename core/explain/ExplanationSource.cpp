#include "core/explain/ExplanationSource.h"

#include <nlohmann/json.hpp>
#include <string>

namespace bytemere {

namespace {

constexpr std::array<std::string_view, allExplanationSources.size()> sourceNames {
    "heuristic",
    "evidence",
    "onDeviceModel",
    "remote",
    "fallback",
};

} // namespace

std::string_view caseName(ExplanationSource source) noexcept
{
    return sourceNames[static_cast<std::size_t>(source)];
}

std::optional<ExplanationSource> explanationSourceNamed(std::string_view text) noexcept
{
    for (ExplanationSource source : allExplanationSources) {
        if (caseName(source) == text) {
            return source;
        }
    }
    return std::nullopt;
}

void to_json(nlohmann::json& json, ExplanationSource source)
{
    json = std::string(caseName(source));
}

std::optional<ExplanationSource> explanationSourceFromJson(const nlohmann::json& json) noexcept
{
    if (!json.is_string()) {
        return std::nullopt;
    }
    return explanationSourceNamed(json.get_ref<const nlohmann::json::string_t&>());
}

} // namespace bytemere
