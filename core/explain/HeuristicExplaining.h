// What the explanation service asks of the recognizer provider: the quick answer from the rule alone
// and the considered one with its evidence.
#pragma once

#include "core/explain/ExplainRequest.h"
#include "core/explain/Explanation.h"

#include <optional>

namespace bytemere {

class HeuristicExplaining {
public:
    virtual ~HeuristicExplaining() = default;

    // The explanation of the rule the request names (confidence 1, no evidence); nullopt without a rule
    // id or for an id the recognizers do not hold. Reads nothing from disk.
    [[nodiscard]] virtual std::optional<Explanation> ruleExplanation(const ExplainRequest& request) const = 0;

    // The request's rule matched against the path again, with the evidence of the match; nullopt as for
    // ruleExplanation.
    [[nodiscard]] virtual std::optional<Explanation> evidenceExplanation(const ExplainRequest& request) const = 0;

protected:
    HeuristicExplaining() = default;
    HeuristicExplaining(const HeuristicExplaining&) = default;
    HeuristicExplaining& operator=(const HeuristicExplaining&) = default;
};

} // namespace bytemere
