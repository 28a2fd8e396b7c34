#include "core/taxonomy/MatchSpec.h"

#include "core/taxonomy/RuleJson.h"

#include <climits>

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

// No path the system can hold is longer, so a longer text matches nothing; refusing it also keeps
// one hostile rule from making the prefix index as large as the text times its node size.
constexpr std::size_t longestRuleText = PATH_MAX;

void checkLengths(std::string_view key, const MatchSpec::List& texts)
{
    if (!texts) {
        return;
    }
    for (std::size_t index = 0; index < texts->size(); ++index) {
        if ((*texts)[index].size() > longestRuleText) {
            rulejson::fail(std::string(key) + "[" + std::to_string(index) + "]",
                "longer than the longest path (" + std::to_string(longestRuleText) + " bytes)");
        }
    }
}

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
        checkLengths(key, decoded.*field);
    }
    match = std::move(decoded);
}

} // namespace bytemere
