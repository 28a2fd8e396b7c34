/*
 * Turns a database's rules and a scan's instances per rule into recommendations.
 * makeRecommendations keeps the rules that isRecommendable accepts and that matched something. It
 * splits each rule's instances by review mark into reviewedPaths and pendingBytes, drops the
 * reviewed ones unless asked to keep them, and then sorts.
 */
#include "app/model/app/Recommendation.h"

#include <algorithm>

namespace bytemere {

bool isRecommendable(SafetyClass safety) noexcept
{
    return safety == SafetyClass::regenerable || safety == SafetyClass::disposable
        || safety == SafetyClass::usuallySafe;
}

std::vector<Recommendation> makeRecommendations(const HeuristicsDatabase& database,
    const InstancesForRule& instancesForRule, const ReviewIndex& reviewIndex, bool includeReviewed)
{
    std::vector<Recommendation> recommendations;
    for (const HeuristicRule& rule : database.rules()) {
        if (!isRecommendable(rule.safety)) {
            continue;
        }
        InstanceList instances = instancesForRule(rule.id);
        if (instances.empty()) {
            continue;
        }
        Recommendation recommendation {rule, {}, {}, 0};
        for (const CategoryInstance& instance : instances) {
            // The isEmpty check skips the lookup when there are no marks. pendingBytes counts only
            // unreviewed instances, even when the reviewed ones are kept.
            if (!reviewIndex.isEmpty() && reviewIndex.coveringMark(instance.path) != nullptr) {
                recommendation.reviewedPaths.insert(instance.path);
            } else {
                recommendation.pendingBytes += instance.bytes;
            }
        }
        if (!includeReviewed && !recommendation.reviewedPaths.empty()) {
            std::vector<CategoryInstance> pending;
            for (const CategoryInstance& instance : instances) {
                if (!recommendation.reviewedPaths.contains(instance.path)) {
                    pending.push_back(instance);
                }
            }
            // A rule whose every instance is reviewed is dropped rather than shown empty.
            if (pending.empty()) {
                continue;
            }
            // A new list is built only when something was left out; otherwise the scan's own list
            // is kept.
            instances = InstanceList(std::move(pending));
        }
        recommendation.instances = std::move(instances);
        recommendations.push_back(std::move(recommendation));
    }
    // Example: a disposable rule with 10 pending bytes precedes a usually safe one with 500; two
    // regenerable rules with 300 and 700 give 700 first.
    std::stable_sort(
        recommendations.begin(), recommendations.end(), [](const Recommendation& a, const Recommendation& b) {
            const bool aFirstGroup = a.rule.safety != SafetyClass::usuallySafe;
            const bool bFirstGroup = b.rule.safety != SafetyClass::usuallySafe;
            if (aFirstGroup != bFirstGroup) {
                return aFirstGroup;
            }
            return a.pendingBytes > b.pendingBytes;
        });
    return recommendations;
}

} // namespace bytemere
