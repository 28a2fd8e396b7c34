#include "core/taxonomy/IdentitySpec.h"

#include "core/taxonomy/RuleJson.h"

namespace bytemere {

void to_json(nlohmann::json& json, const IdentitySpec::PlistSource& source)
{
    json = {{"file", source.file}, {"titleKey", source.titleKey}};
    rulejson::put(json, "subtitleKey", source.subtitleKey);
    rulejson::put(json, "originKey", source.originKey);
    rulejson::put(json, "titleFormat", source.titleFormat);
}

void from_json(const nlohmann::json& json, IdentitySpec::PlistSource& source)
{
    const nlohmann::json& object = rulejson::object(json);
    source = {
        .file = rulejson::requiredString(object, "file"),
        .titleKey = rulejson::requiredString(object, "titleKey"),
        .subtitleKey = rulejson::optionalString(object, "subtitleKey"),
        .originKey = rulejson::optionalString(object, "originKey"),
        .titleFormat = rulejson::optionalString(object, "titleFormat"),
    };
}

void to_json(nlohmann::json& json, const IdentitySpec::JSONSource& source)
{
    json = {{"file", source.file}, {"titleKey", source.titleKey}};
    rulejson::put(json, "subtitleKey", source.subtitleKey);
    rulejson::put(json, "detailKey", source.detailKey);
    rulejson::put(json, "titleFormat", source.titleFormat);
}

void from_json(const nlohmann::json& json, IdentitySpec::JSONSource& source)
{
    const nlohmann::json& object = rulejson::object(json);
    source = {
        .file = rulejson::requiredString(object, "file"),
        .titleKey = rulejson::requiredString(object, "titleKey"),
        .subtitleKey = rulejson::optionalString(object, "subtitleKey"),
        .detailKey = rulejson::optionalString(object, "detailKey"),
        .titleFormat = rulejson::optionalString(object, "titleFormat"),
    };
}

void to_json(nlohmann::json& json, const IdentitySpec& identity)
{
    json = nlohmann::json::object();
    rulejson::put(json, "bundleIDFromName", identity.bundleIDFromName);
    rulejson::put(json, "stripSuffixes", identity.stripSuffixes);
    if (identity.plist) {
        json["plist"] = *identity.plist;
    }
    if (identity.json) {
        json["json"] = *identity.json;
    }
}

void from_json(const nlohmann::json& json, IdentitySpec& identity)
{
    const nlohmann::json& object = rulejson::object(json);
    identity = {
        .bundleIDFromName = rulejson::optionalBool(object, "bundleIDFromName"),
        .stripSuffixes = rulejson::optionalStringList(object, "stripSuffixes"),
        .plist = rulejson::optionalList(
            object, "plist", [](const nlohmann::json& element) { return element.get<IdentitySpec::PlistSource>(); }),
        .json = rulejson::optionalList(
            object, "json", [](const nlohmann::json& element) { return element.get<IdentitySpec::JSONSource>(); }),
    };
}

} // namespace bytemere
