// Explains one path from its recognizer, the facts on disk and the on-device model, with a fallback
// answer when no source knows it.
#pragma once

#include "core/explain/ExplainProvider.h"
#include "core/explain/ExplanationCache.h"
#include "core/explain/HeuristicExplaining.h"

#include <memory>
#include <optional>
#include <vector>

namespace bytemere {

// Safe to call from any number of threads at once: the service holds nothing mutable of its own (its
// sources are fixed at construction and the cache locks itself). A call blocks while it asks the fact
// providers and the model, so callers make it on a worker thread. Nothing throws out of it: a source
// that fails counts as a source without an answer.
class ExplainService {
public:
    // A recognizer answer at least this sure is final; the model is not asked.
    static constexpr double heuristicConfidenceThreshold = finalConfidenceThreshold;

    // `model` may be null: no model is ever asked then. Several services in succession may share one
    // cache.
    ExplainService(std::shared_ptr<const HeuristicExplaining> heuristic, std::shared_ptr<const ExplainProvider> model,
        std::vector<std::shared_ptr<const ExplainProvider>> factProviders, std::shared_ptr<ExplanationCache> cache);

    // The rule's own explanation, or the fallback answer; reads nothing from disk.
    [[nodiscard]] Explanation quickExplanation(const ExplainRequest& request) const;

    // The full answer: facts from every fact provider, then the recognizer's considered answer if it is
    // sure enough, else a cached or fresh model answer, else the recognizer's answer, else the fallback.
    // The facts are appended to whichever answer wins.
    [[nodiscard]] Explanation explanation(const ExplainRequest& request) const;

    // Whether explanation can add anything to the quick answer.
    [[nodiscard]] bool canExplain(const ExplainRequest& request) const;

    // The cached model answer for the request's path and modification second, as stored (a use of it).
    [[nodiscard]] std::optional<Explanation> cachedExplanation(const ExplainRequest& request) const;

    // For a measured item: the cached model answer, or a fresh one that is then cached, with `facts`
    // handed to the model and appended to the answer. nullopt when the item is still being measured or
    // no answer comes.
    [[nodiscard]] std::optional<Explanation> modelExplanation(
        const ExplainRequest& request, const std::vector<Evidence>& facts) const;

    // "A folder named “x”." with a text that says whether the scan is still busy with it.
    [[nodiscard]] static Explanation fallbackExplanation(const ExplainRequest& request);

private:
    [[nodiscard]] std::vector<Evidence> gatherFacts(const ExplainRequest& request) const;

    const std::shared_ptr<const HeuristicExplaining> heuristic_;
    const std::shared_ptr<const ExplainProvider> model_;
    const std::vector<std::shared_ptr<const ExplainProvider>> factProviders_;
    const std::shared_ptr<ExplanationCache> cache_;
};

} // namespace bytemere
