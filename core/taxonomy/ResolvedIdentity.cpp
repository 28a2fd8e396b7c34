#include "core/taxonomy/ResolvedIdentity.h"

#include "core/taxonomy/HashCombine.h"
#include "core/taxonomy/JsonFields.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace bytemere {

namespace {

double finiteConfidence(double confidence) noexcept
{
    if (std::isnan(confidence)) {
        return 0;
    }
    if (std::isinf(confidence)) {
        return confidence > 0 ? 1 : 0;
    }
    return confidence;
}

} // namespace

std::string ResolvedIdentity::displayTitle() const
{
    if (subtitle && !subtitle->empty()) {
        return title + " " + *subtitle;
    }
    return title;
}

void to_json(nlohmann::json& json, const ResolvedIdentity& identity)
{
    json = nlohmann::json::object();
    json["title"] = identity.title;
    setOptionalText(json, "subtitle", identity.subtitle);
    setOptionalText(json, "origin", identity.origin);
    if (identity.safety) {
        json["safety"] = *identity.safety;
    }
    json["confidence"] = finiteConfidence(identity.confidence);
}

void from_json(const nlohmann::json& json, ResolvedIdentity& identity)
{
    ResolvedIdentity decoded;
    decoded.title = json.at("title").get<std::string>();
    decoded.subtitle = optionalText(json, "subtitle");
    decoded.origin = optionalText(json, "origin");
    if (const auto safety = json.find("safety"); safety != json.end() && !safety->is_null()) {
        decoded.safety = safety->get<SafetyClass>();
    }
    const auto& confidence = json.at("confidence");
    if (!confidence.is_number()) {
        throw nlohmann::json::type_error::create(
            302, std::string("type must be number, but is ") + confidence.type_name(), &confidence);
    }
    decoded.confidence = confidence.get<double>();
    identity = std::move(decoded);
}

std::optional<ResolvedIdentity> resolvedIdentityFromJson(const nlohmann::json& json)
{
    try {
        return json.get<ResolvedIdentity>();
    } catch (const nlohmann::json::exception&) {
        return std::nullopt;
    }
}

} // namespace bytemere

std::size_t std::hash<bytemere::ResolvedIdentity>::operator()(const bytemere::ResolvedIdentity& identity) const noexcept
{
    using bytemere::hashCombineValue;
    std::size_t seed = 0;
    hashCombineValue(seed, identity.title);
    hashCombineValue(seed, identity.subtitle);
    hashCombineValue(seed, identity.origin);
    hashCombineValue(seed, identity.safety);
    hashCombineValue(seed, identity.confidence);
    return seed;
}
