#include "core/taxonomy/HeuristicsFile.h"

#include "core/taxonomy/RuleJson.h"

namespace bytemere {

HeuristicsFile HeuristicsFile::decode(std::string_view json)
{
    return rulejson::wholeFile([&] {
        const nlohmann::json parsed = rulejson::parse(json);
        const nlohmann::json& object = rulejson::object(parsed);
        HeuristicsFile file;
        file.version = rulejson::requiredInt64(object, "version");
        file.rules = rulejson::requiredList(
            object, "rules", [](const nlohmann::json& element) { return element.get<HeuristicRule>(); });
        return file;
    });
}

} // namespace bytemere
