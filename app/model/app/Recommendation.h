// One recognizer rule of a reclaimable safety class with what it found in the current scan, and the
// grouping of a scan's instances into these recommendations.
#pragma once

#include "app/model/session/InstanceList.h"
#include "core/decisions/ReviewIndex.h"
#include "core/taxonomy/CategoryInstance.h"
#include "core/taxonomy/HeuristicRule.h"
#include "core/taxonomy/HeuristicsDatabase.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace bytemere {

struct Recommendation {
    HeuristicRule rule;
    // What the rule matched, in the scan's per-rule order; without the reviewed ones unless asked for.
    // Shared with the scan's list where nothing is left out.
    InstanceList instances;
    // Instances of the rule at or under a review mark.
    std::set<std::string, std::less<>> reviewedPaths;
    // Bytes of the instances under no review mark.
    std::int64_t pendingBytes = 0;

    [[nodiscard]] const std::string& id() const noexcept { return rule.id; }

    bool operator==(const Recommendation&) const = default;
};

// The instances a scan holds for a recognizer id.
using InstancesForRule = std::function<InstanceList(const std::string& ruleID)>;

// Whether a rule's safety class makes it a recommendation: regenerable, disposable or usually safe.
[[nodiscard]] bool isRecommendable(SafetyClass safety) noexcept;

// One recommendation per recommendable rule of `database` (in its order) that has instances, with
// the instances under a review mark counted apart (and left out without `includeReviewed`, a rule
// left with none dropped). Regenerable and disposable rules come before usually safe ones, then the
// larger pending bytes first; ties keep the database order.
[[nodiscard]] std::vector<Recommendation> makeRecommendations(const HeuristicsDatabase& database,
    const InstancesForRule& instancesForRule, const ReviewIndex& reviewIndex, bool includeReviewed);

} // namespace bytemere
