#include "core/taxonomy/MatchSpec.h"

#include "core/taxonomy/RuleJson.h"

namespace bytemere {

namespace {

// The keys in field order.
constexpr std::pair<const char*, MatchSpec::List MatchSpec::*> fields[] = {
    {"pathPrefixes", &MatchSpec::pathPrefixes},
    {"pathSuffixes", &MatchSpec::pathSuffixes},
    {"pathPatterns", &MatchSpec::pathPatterns},
    {"directoryNames", &MatchSpec::directoryNames},
    {"extensions", &MatchSpec::extensions},
    {"globs", &MatchSpec::globs},
    {"markerFiles", &MatchSpec::markerFiles},
    {"confirmFiles", &MatchSpec::confirmFiles},
    {"restrictToPrefixes", &MatchSpec::restrictToPrefixes},
};

} // namespace

void to_json(nlohmann::json& json, const MatchSpec& match)
{
    json = nlohmann::json::object();
    for (const auto& [key, field] : fields) {
        rulejson::put(json, key, match.*field);
    }
}

void from_json(const nlohmann::json& json, MatchSpec& match)
{
    const nlohmann::json& object = rulejson::object(json);
    MatchSpec decoded;
    for (const auto& [key, field] : fields) {
        decoded.*field = rulejson::optionalStringList(object, key);
    }
    match = std::move(decoded);
}

} // namespace bytemere
