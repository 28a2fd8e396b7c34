// The content of recognizers.json: the user's own rules and the built-in rules they switched off.
#pragma once

#include "core/taxonomy/HeuristicRule.h"
#include "core/taxonomy/RuleDecodingError.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere {

struct UserRecognizersFile {
    std::int64_t version = 1; // 1 for files made here; any value is kept and written back
    std::vector<std::string> disabled; // ids of built-in rules, in the order the application put them
    std::vector<HeuristicRule> rules; // "~" kept as the user gave it; expanded when merged

    // Version 1, nothing disabled, no rules: the value of a missing or unreadable file.
    [[nodiscard]] static UserRecognizersFile empty() { return {}; }

    // All three keys are required; a missing key, a wrong type or any undecodable rule fails the
    // whole file with RuleDecodingError.
    [[nodiscard]] static UserRecognizersFile decode(std::string_view json);

    // Pretty-printed, every object's keys sorted, "/" written as "\/", text as UTF-8. Throws
    // nlohmann::json::type_error for text that is not valid UTF-8.
    [[nodiscard]] std::string encode() const;
};

} // namespace bytemere
