// Explains a path from the recognizer rule the scan gave it: quickly from the rule alone, or by
// matching the path again, with the evidence of the match and the owner found on disk.
#pragma once

#include "core/explain/ExplainProvider.h"
#include "core/explain/HeuristicExplaining.h"
#include "core/scan/FileSystem.h"
#include "core/taxonomy/BundleResolving.h"
#include "core/taxonomy/HeuristicsDatabase.h"

#include <memory>

namespace bytemere {

// Immutable once built, so any thread may use it; the file system and bundle resolver it holds must
// allow concurrent calls.
class HeuristicExplainProvider final : public ExplainProvider, public HeuristicExplaining {
public:
    // Without a file system every confirm file counts as present and no owner is looked up.
    HeuristicExplainProvider(HeuristicsDatabase database, std::shared_ptr<const FileSystem> fileSystem,
        std::shared_ptr<const BundleResolving> bundles);

    // The rule's title, explanation, origin and safety, confidence 1, no evidence.
    [[nodiscard]] std::optional<Explanation> ruleExplanation(const ExplainRequest& request) const override;

    // A path the rule matches itself: the matching criterion (and its confirm file) as evidence, the
    // owner when the rule's identity part finds one (source evidence, the owner's confidence), else
    // confidence 0.9. A path that only lies inside what the rule recognizes: "Part of" the rule's
    // title, confidence 0.7.
    [[nodiscard]] std::optional<Explanation> evidenceExplanation(const ExplainRequest& request) const override;

    [[nodiscard]] bool isAvailable() const override { return true; }
    [[nodiscard]] std::optional<Explanation> explain(const ExplainRequest& request) const override
    {
        return ruleExplanation(request);
    }
    // The evidence of evidenceExplanation.
    [[nodiscard]] std::vector<Evidence> facts(const ExplainRequest& request) const override;

private:
    [[nodiscard]] const HeuristicRule* ruleOf(const ExplainRequest& request) const;

    HeuristicsDatabase database_;
    std::shared_ptr<const FileSystem> fileSystem_;
    std::shared_ptr<const BundleResolving> bundles_;
};

} // namespace bytemere
