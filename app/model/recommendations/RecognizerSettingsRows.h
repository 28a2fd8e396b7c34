// The rows of the recognizer settings: the user's own recognizers, then the built-in ones, each with
// what it matched in the current scan and, for built-in ones, whether its switch is on.
#pragma once

#include "app/model/app/Recommendation.h"
#include "core/taxonomy/HeuristicRule.h"
#include "core/taxonomy/UserRecognizersFile.h"

#include <QString>

#include <cstdint>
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
    std::vector<RecognizerSettingsRow> user;    // in stored order; the section is shown only when not empty
    std::vector<RecognizerSettingsRow> builtIn; // in the order of the built-in rule file

    bool operator==(const RecognizerSettingsSections&) const = default;
};

[[nodiscard]] RecognizerSettingsSections recognizerSettingsSections(const UserRecognizersFile& file,
                                                                    const std::vector<HeuristicRule>& builtInRules,
                                                                    const InstancesForRule& instancesForRule);

// The row's size: the file-style byte count, or nothing under one byte.
[[nodiscard]] QString matchedSizeText(std::int64_t bytes);

} // namespace bytemere
