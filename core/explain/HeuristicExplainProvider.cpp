#include "core/explain/HeuristicExplainProvider.h"

#include "core/taxonomy/IdentityResolver.h"
#include "core/taxonomy/NoBundleResolver.h"

namespace bytemere {

namespace {

constexpr double matchedConfidence = 0.9;
constexpr double inheritedConfidence = 0.7;

Evidence ruleLine(std::string label, std::string value, std::string detail)
{
    return Evidence {"rule", EvidenceKind::classification, std::move(label), std::move(value), std::move(detail)};
}

} // namespace

HeuristicExplainProvider::HeuristicExplainProvider(HeuristicsDatabase database,
    std::shared_ptr<const FileSystem> fileSystem, std::shared_ptr<const BundleResolving> bundles)
    : database_(std::move(database))
    , fileSystem_(std::move(fileSystem))
    , bundles_(bundles ? std::move(bundles) : std::make_shared<NoBundleResolver>())
{
}

const HeuristicRule* HeuristicExplainProvider::ruleOf(const ExplainRequest& request) const
{
    return request.ruleID ? database_.rule(*request.ruleID) : nullptr;
}

std::optional<Explanation> HeuristicExplainProvider::ruleExplanation(const ExplainRequest& request) const
{
    const HeuristicRule* rule = ruleOf(request);
    if (rule == nullptr) {
        return std::nullopt;
    }
    return Explanation {
        rule->title, rule->explanation, rule->origin, rule->safety, 1.0, ExplanationSource::heuristic, {}};
}

std::optional<Explanation> HeuristicExplainProvider::evidenceExplanation(const ExplainRequest& request) const
{
    const HeuristicRule* rule = ruleOf(request);
    if (rule == nullptr) {
        return std::nullopt;
    }
    const std::string& path = request.resolvedPath();
    const std::string name = lastPathComponent(path);
    const auto confirmFileExists = [this](std::string_view candidate) {
        return fileSystem_ == nullptr || fileSystem_->exists(std::string(candidate));
    };
    const auto extension = request.pathExtension();
    const MatchResult match
        = database_.explainMatch(path, name, request.isDirectory ? ObjType::directory : ObjType::regular,
            extension ? std::optional<std::string_view>(*extension) : std::nullopt, confirmFileExists);

    const bool matched
        = match.classification.ruleID == rule->id && match.reason && rule->covers(path, match.reason->criterion);
    if (!matched) {
        return Explanation {"Part of " + rule->title, rule->explanation, rule->origin, rule->safety,
            inheritedConfidence, ExplanationSource::heuristic,
            {ruleLine("Inside", rule->title,
                "This item didn't match a recognizer itself \u2014 it inherits its category from an enclosing folder "
                "that did.")}};
    }

    const MatchReason& reason = *match.reason;
    auto explanation = Explanation {rule->title, rule->explanation, rule->origin, rule->safety, matchedConfidence,
        ExplanationSource::heuristic, {}};
    explanation.evidence.push_back(ruleLine(std::string(MatchReason::label(reason.criterion)), reason.value,
        "Matched the \u2018" + rule->title + "\u2019 recognizer (" + rule->id + ")."));
    if (reason.confirmedBy) {
        explanation.evidence.push_back(ruleLine("Confirmed by", *reason.confirmedBy,
            "The recognizer only matches when this file is present, so a folder that merely looks the part doesn't "
            "count."));
    }
    if (fileSystem_ == nullptr) {
        return explanation;
    }
    const auto found = IdentityResolver(*fileSystem_, *bundles_).resolve(*rule, path, name);
    explanation.evidence.insert(explanation.evidence.end(), found.evidence.begin(), found.evidence.end());
    if (const auto& identity = found.identity) {
        explanation.whatItIs = identity->displayTitle();
        if (identity->origin) {
            explanation.origin = identity->origin;
        }
        if (identity->safety) {
            explanation.suggestedSafety = *identity->safety;
        }
        explanation.confidence = identity->confidence;
        explanation.source = ExplanationSource::evidence;
    }
    return explanation;
}

std::vector<Evidence> HeuristicExplainProvider::facts(const ExplainRequest& request) const
{
    if (auto explanation = evidenceExplanation(request)) {
        return std::move(explanation->evidence);
    }
    return {};
}

} // namespace bytemere
