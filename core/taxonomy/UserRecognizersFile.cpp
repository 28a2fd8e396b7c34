#include "core/taxonomy/UserRecognizersFile.h"

#include "core/taxonomy/RuleJson.h"

namespace bytemere {

UserRecognizersFile UserRecognizersFile::decode(std::string_view json)
{
    return rulejson::wholeFile([&] {
        const nlohmann::json parsed = rulejson::parse(json);
        const nlohmann::json& object = rulejson::object(parsed);
        UserRecognizersFile file;
        file.version = rulejson::requiredInt64(object, "version");
        file.disabled = rulejson::requiredStringList(object, "disabled");
        file.rules = rulejson::requiredList(
            object, "rules", [](const nlohmann::json& element) { return element.get<HeuristicRule>(); });
        return file;
    });
}

std::string UserRecognizersFile::encode() const
{
    // The default object keeps its keys sorted.
    const nlohmann::json object = {{"version", version}, {"disabled", disabled}, {"rules", rules}};
    const std::string text = object.dump(2);
    // Outside strings a dump holds no "/", so escaping every one escapes exactly those in texts,
    // as the files written by the other platform's encoder do.
    std::string escaped;
    escaped.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '/') {
            escaped += '\\';
        }
        escaped += c;
    }
    escaped += '\n';
    return escaped;
}

} // namespace bytemere
