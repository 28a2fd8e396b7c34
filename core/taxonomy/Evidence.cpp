#include "core/taxonomy/Evidence.h"

#include "core/taxonomy/HashCombine.h"
#include "core/taxonomy/JsonFields.h"

#include <nlohmann/json.hpp>

namespace bytemere {

void to_json(nlohmann::json& json, const Evidence& evidence)
{
    json = nlohmann::json::object();
    json["source"] = evidence.source;
    json["kind"] = evidence.kind;
    json["label"] = evidence.label;
    json["value"] = evidence.value;
    setOptionalText(json, "detail", evidence.detail);
}

void from_json(const nlohmann::json& json, Evidence& evidence)
{
    Evidence decoded;
    decoded.source = json.at("source").get<std::string>();
    decoded.kind = json.at("kind").get<EvidenceKind>();
    decoded.label = json.at("label").get<std::string>();
    decoded.value = json.at("value").get<std::string>();
    decoded.detail = optionalText(json, "detail");
    evidence = std::move(decoded);
}

std::optional<Evidence> evidenceFromJson(const nlohmann::json& json)
{
    try {
        return json.get<Evidence>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace bytemere

std::size_t std::hash<bytemere::Evidence>::operator()(const bytemere::Evidence& evidence) const noexcept
{
    using bytemere::hashCombineValue;
    std::size_t seed = 0;
    hashCombineValue(seed, evidence.source);
    hashCombineValue(seed, evidence.kind);
    hashCombineValue(seed, evidence.label);
    hashCombineValue(seed, evidence.value);
    hashCombineValue(seed, evidence.detail);
    return seed;
}
