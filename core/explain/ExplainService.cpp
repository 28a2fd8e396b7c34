#include "core/explain/ExplainService.h"

#include "core/platform/PlatformTexts.h"

namespace bytemere {

namespace {

void append(std::vector<Evidence>& evidence, const std::vector<Evidence>& more)
{
    evidence.insert(evidence.end(), more.begin(), more.end());
}

// A source that throws is a source without an answer.
template <typename Call>
auto orNothing(Call&& call) -> decltype(call())
{
    try {
        return call();
    } catch (...) {
        return {};
    }
}

} // namespace

ExplainService::ExplainService(std::shared_ptr<const HeuristicExplaining> heuristic,
    std::shared_ptr<const ExplainProvider> model, std::vector<std::shared_ptr<const ExplainProvider>> factProviders,
    std::shared_ptr<ExplanationCache> cache)
    : heuristic_(std::move(heuristic))
    , model_(std::move(model))
    , factProviders_(std::move(factProviders))
    , cache_(std::move(cache))
{
}

Explanation ExplainService::quickExplanation(const ExplainRequest& request) const
{
    if (heuristic_) {
        if (auto answer = orNothing([&] { return heuristic_->ruleExplanation(request); })) {
            return *answer;
        }
    }
    return fallbackExplanation(request);
}

std::vector<Evidence> ExplainService::gatherFacts(const ExplainRequest& request) const
{
    std::vector<Evidence> facts;
    for (const auto& provider : factProviders_) {
        if (provider) {
            append(facts, orNothing([&] { return provider->facts(request); }));
        }
    }
    return facts;
}

Explanation ExplainService::explanation(const ExplainRequest& request) const
{
    const auto facts = gatherFacts(request);
    std::optional<Explanation> recognized;
    if (heuristic_) {
        recognized = orNothing([&] { return heuristic_->evidenceExplanation(request); });
    }
    if (recognized) {
        append(recognized->evidence, facts);
        if (recognized->confidence >= heuristicConfidenceThreshold) {
            return *recognized;
        }
        if (auto answer = modelExplanation(request, recognized->evidence)) {
            return *answer;
        }
        return *recognized;
    }
    if (auto answer = modelExplanation(request, facts)) {
        return *answer;
    }
    auto fallback = fallbackExplanation(request);
    fallback.evidence = facts;
    return fallback;
}

bool ExplainService::canExplain(const ExplainRequest& request) const
{
    if (!factProviders_.empty() || request.ruleID) {
        return true;
    }
    if (!model_) {
        return false;
    }
    return orNothing([&] { return model_->isAvailable(); });
}

std::optional<Explanation> ExplainService::cachedExplanation(const ExplainRequest& request) const
{
    if (!cache_) {
        return std::nullopt;
    }
    return cache_->lookup(request.path, request.modified);
}

std::optional<Explanation> ExplainService::modelExplanation(
    const ExplainRequest& request, const std::vector<Evidence>& facts) const
{
    if (!request.isMeasured || request.isUnreadable) {
        return std::nullopt;
    }
    if (auto cached = cachedExplanation(request)) {
        append(cached->evidence, facts);
        return cached;
    }
    if (!model_ || !orNothing([&] { return model_->isAvailable(); })) {
        return std::nullopt;
    }
    auto asked = request;
    asked.knownFacts = facts;
    auto answer = orNothing([&] { return model_->explain(asked); });
    if (!answer) {
        return std::nullopt;
    }
    if (cache_) {
        cache_->store(*answer, request.path, request.modified);
    }
    append(answer->evidence, facts);
    return answer;
}

Explanation ExplainService::fallbackExplanation(const ExplainRequest& request)
{
    const std::string kind = request.isDirectory ? "folder" : "file";
    auto fallback = Explanation {};
    fallback.whatItIs = "A " + kind + " named \u201C" + request.name() + "\u201D.";
    // Nothing inside an unreadable folder can be inspected, so the text gives the reason instead.
    fallback.whyItExists = request.isUnreadable ? std::string(platform::texts::unreadableFolderReason)
        : request.isMeasured
        ? "Bytemere doesn't recognize this path, and no on-device model explanation is available. Inspect its "
          "contents to learn more."
        : "Bytemere is still scanning this " + kind
            + ", so its size and contents aren't final yet. It'll be described once the scan finishes with it.";
    fallback.suggestedSafety = SafetyClass::unknown;
    fallback.confidence = 0;
    fallback.source = ExplanationSource::fallback;
    return fallback;
}

} // namespace bytemere
