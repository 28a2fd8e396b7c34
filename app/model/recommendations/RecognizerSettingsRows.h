// The rows of the recognizer settings: the user's own recognizers, then the built-in ones that can match
// here, then those written for another system's folders, each with what it matched in the current scan
// and, for built-in ones, whether its switch is on.
#pragma once

#include "app/model/app/Recommendation.h"
#include "core/taxonomy/HeuristicRule.h"
#include "core/taxonomy/UserRecognizersFile.h"

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace bytemere {

struct RecognizerSettingsRow {
    HeuristicRule rule;
    std::int64_t matchedBytes = 0; // the sum of the rule's instances in the current scan
    bool isUserRule = false;
    bool isEnabled = true; // a built-in rule's switch: its id is not in `disabled`

    bool operator==(const RecognizerSettingsRow&) const = default;
};

struct RecognizerSettingsSections {
    std::vector<RecognizerSettingsRow> user; // in stored order; the section is shown only when not empty
    std::vector<RecognizerSettingsRow> builtIn; // in the order of the built-in rule file
    // Built-in rules confined to another system's folders (/System, /Library, ~/Library and the like)
    // that matched nothing: they can never match here, so they come last, in file order.
    std::vector<RecognizerSettingsRow> otherSystems;

    bool operator==(const RecognizerSettingsSections&) const = default;
};

// `home`: the home folder the rules' "~" was expanded with.
[[nodiscard]] RecognizerSettingsSections recognizerSettingsSections(const UserRecognizersFile& file,
    const std::vector<HeuristicRule>& builtInRules, const InstancesForRule& instancesForRule, std::string_view home);

// Whether every location the rule may match lies in another system's folders (see otherSystems).
[[nodiscard]] bool isConfinedToOtherSystems(const HeuristicRule& rule, std::string_view home);

// The row's size: the file-style byte count, or nothing under one byte.
[[nodiscard]] QString matchedSizeText(std::int64_t bytes);

} // namespace bytemere
