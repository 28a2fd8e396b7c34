#include "core/taxonomy/MatchReason.h"

#include "core/taxonomy/RuleJson.h"

#include <array>

namespace bytemere {

namespace {

using enum MatchReason::Criterion;

struct CriterionText {
    MatchReason::Criterion criterion;
    std::string_view name;
    std::string_view label;
};

constexpr std::array<CriterionText, 7> criteria {{
    {pathPrefix, "pathPrefix", "Path is under"},
    {pathSuffix, "pathSuffix", "Path ends with"},
    {pathPattern, "pathPattern", "Path matches"},
    {directoryName, "directoryName", "Directory named"},
    {fileExtension, "fileExtension", "Extension"},
    {glob, "glob", "Glob"},
    {extensionCategory, "extensionCategory", "Known extension"},
}};

} // namespace

std::string_view MatchReason::label(Criterion criterion) noexcept
{
    return criteria[static_cast<std::size_t>(criterion)].label;
}

std::string_view caseName(MatchReason::Criterion criterion) noexcept
{
    return criteria[static_cast<std::size_t>(criterion)].name;
}

std::optional<MatchReason::Criterion> matchCriterionNamed(std::string_view text) noexcept
{
    for (const CriterionText& entry : criteria) {
        if (entry.name == text) {
            return entry.criterion;
        }
    }
    return std::nullopt;
}

void to_json(nlohmann::json& json, const MatchReason& reason)
{
    json = {{"criterion", caseName(reason.criterion)}, {"value", reason.value}};
    rulejson::put(json, "confirmedBy", reason.confirmedBy);
}

void from_json(const nlohmann::json& json, MatchReason& reason)
{
    const nlohmann::json& object = rulejson::object(json);
    const std::string name = rulejson::requiredString(object, "criterion");
    const std::optional<MatchReason::Criterion> criterion = matchCriterionNamed(name);
    if (!criterion) {
        rulejson::fail("criterion", "Unknown MatchReason.Criterion '" + name + "'");
    }
    reason = {
        .criterion = *criterion,
        .value = rulejson::requiredString(object, "value"),
        .confirmedBy = rulejson::optionalString(object, "confirmedBy"),
    };
}

} // namespace bytemere
