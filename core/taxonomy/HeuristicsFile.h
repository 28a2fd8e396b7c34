// The root of the built-in rules file heuristics.json.
#pragma once

#include "core/taxonomy/HeuristicRule.h"
#include "core/taxonomy/RuleDecodingError.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace bytemere {

struct HeuristicsFile {
    std::int64_t version = 0; // read, never interpreted
    std::vector<HeuristicRule> rules;

    bool operator==(const HeuristicsFile&) const = default;

    // The whole file or RuleDecodingError: malformed JSON, a missing key, a wrong type or an
    // undecodable rule anywhere fails it all.
    [[nodiscard]] static HeuristicsFile decode(std::string_view json);
};

} // namespace bytemere
