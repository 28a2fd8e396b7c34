#include "core/taxonomy/InUseSpec.h"

#include "core/taxonomy/RuleJson.h"

namespace bytemere {

void to_json(nlohmann::json& json, const InUseSpec& inUse)
{
    json = {{"file", inUse.file}, {"title", inUse.title}, {"explanation", inUse.explanation}};
    rulejson::put(json, "aliasDirectory", inUse.aliasDirectory);
    rulejson::put(json, "newestKeywords", inUse.newestKeywords);
}

void from_json(const nlohmann::json& json, InUseSpec& inUse)
{
    const nlohmann::json& object = rulejson::object(json);
    inUse = {
        .file = rulejson::requiredString(object, "file"),
        .aliasDirectory = rulejson::optionalString(object, "aliasDirectory"),
        .newestKeywords = rulejson::optionalStringList(object, "newestKeywords"),
        .title = rulejson::requiredString(object, "title"),
        .explanation = rulejson::requiredString(object, "explanation"),
    };
}

} // namespace bytemere
