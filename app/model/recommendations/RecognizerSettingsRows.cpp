#include "app/model/recommendations/RecognizerSettingsRows.h"

#include "app/model/common/SizeText.h"


#include <algorithm>

namespace bytemere {

namespace {

std::int64_t matchedBytes(const InstancesForRule& instancesForRule, const std::string& ruleID)
{
    std::int64_t total = 0;
    if (instancesForRule) {
        for (const CategoryInstance& instance : instancesForRule(ruleID)) {
            total += std::max<std::int64_t>(instance.bytes, 0);
        }
    }
    return total;
}

} // namespace

RecognizerSettingsSections recognizerSettingsSections(const UserRecognizersFile& file,
                                                      const std::vector<HeuristicRule>& builtInRules,
                                                      const InstancesForRule& instancesForRule)
{
    RecognizerSettingsSections sections;
    sections.user.reserve(file.rules.size());
    for (const HeuristicRule& rule : file.rules) {
        sections.user.push_back({rule, matchedBytes(instancesForRule, rule.id), true, true});
    }
    sections.builtIn.reserve(builtInRules.size());
    for (const HeuristicRule& rule : builtInRules) {
        const bool enabled = std::find(file.disabled.begin(), file.disabled.end(), rule.id) == file.disabled.end();
        sections.builtIn.push_back({rule, matchedBytes(instancesForRule, rule.id), false, enabled});
    }
    return sections;
}

QString matchedSizeText(std::int64_t bytes)
{
    if (bytes < 1) {
        return {};
    }
    return sizeText(bytes);
}

} // namespace bytemere
