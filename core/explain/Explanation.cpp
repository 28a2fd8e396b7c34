#include "core/explain/Explanation.h"

#include "core/explain/JsonValues.h"

#include <map>
#include <nlohmann/json.hpp>

namespace bytemere {

bool Explanation::isSafetyEstimated() const noexcept
{
    const bool fromRecognizer = source == ExplanationSource::heuristic || source == ExplanationSource::evidence;
    return !fromRecognizer || confidence < finalConfidenceThreshold;
}

std::vector<std::pair<EvidenceKind, std::vector<Evidence>>> Explanation::evidenceByKind() const
{
    std::map<EvidenceKind, std::vector<Evidence>> groups;
    for (const auto& item : evidence) {
        groups[item.kind].push_back(item);
    }
    return {std::make_move_iterator(groups.begin()), std::make_move_iterator(groups.end())};
}

void to_json(nlohmann::json& json, const Explanation& explanation)
{
    json = nlohmann::json::object();
    json["whatItIs"] = explanation.whatItIs;
    json["whyItExists"] = explanation.whyItExists;
    if (explanation.origin) {
        json["origin"] = *explanation.origin;
    }
    json["suggestedSafety"] = explanation.suggestedSafety;
    json["confidence"] = explanation.confidence;
    json["source"] = explanation.source;
    auto evidence = nlohmann::json::array();
    for (const auto& item : explanation.evidence) {
        evidence.push_back(item);
    }
    json["evidence"] = std::move(evidence);
}

std::optional<Explanation> explanationFromJson(const nlohmann::json& json)
{
    using jsonvalues::member;
    const auto* whatItIs = member(json, "whatItIs");
    const auto* whyItExists = member(json, "whyItExists");
    const auto* suggestedSafety = member(json, "suggestedSafety");
    const auto* confidence = member(json, "confidence");
    const auto* source = member(json, "source");
    if (whatItIs == nullptr || whyItExists == nullptr || suggestedSafety == nullptr || confidence == nullptr
        || source == nullptr) {
        return std::nullopt;
    }
    auto explanation = Explanation {};
    auto what = jsonvalues::text(*whatItIs);
    auto why = jsonvalues::text(*whyItExists);
    const auto safety = safetyClassFromJson(*suggestedSafety);
    const auto sure = jsonvalues::number(*confidence);
    const auto from = explanationSourceFromJson(*source);
    if (!what || !why || !safety || !sure || !from) {
        return std::nullopt;
    }
    explanation.whatItIs = std::move(*what);
    explanation.whyItExists = std::move(*why);
    explanation.suggestedSafety = *safety;
    explanation.confidence = *sure;
    explanation.source = *from;
    if (const auto* origin = member(json, "origin")) {
        explanation.origin = jsonvalues::text(*origin);
        if (!explanation.origin) {
            return std::nullopt;
        }
    }
    if (const auto* evidence = member(json, "evidence")) {
        if (!evidence->is_array()) {
            return std::nullopt;
        }
        for (const auto& item : *evidence) {
            auto line = evidenceFromJson(item);
            if (!line) {
                return std::nullopt;
            }
            explanation.evidence.push_back(std::move(*line));
        }
    }
    return explanation;
}

} // namespace bytemere
