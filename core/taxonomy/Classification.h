// What the system knows about one path: its category, safety class and the recognizer rule behind them.
#pragma once

#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/SafetyClass.h"

#include <optional>
#include <string>

namespace bytemere {

struct Classification {
    FileCategory category = FileCategory::other;
    SafetyClass safety = SafetyClass::unknown;
    std::optional<std::string> ruleID; // the rule that matched the path or that it inherited

    // (other, unknown, no rule): what nothing recognizes.
    [[nodiscard]] static Classification unclassified() { return {}; }

    // Merges an entry's classification with that of the folder it lies in: a rule match on the entry
    // wins; otherwise the folder's rule wins whole; otherwise an `other` entry takes the folder's
    // category and safety; otherwise the entry stays as it is.
    [[nodiscard]] Classification inheriting(const Classification& parent) const&;
    [[nodiscard]] Classification inheriting(const Classification& parent) &&;

    bool operator==(const Classification&) const = default;
};

} // namespace bytemere
