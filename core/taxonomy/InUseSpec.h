// The in-use part of a recognizer rule: a list file naming the versions of the rule's folder that
// the tools on the machine use, which then get a required variant of the rule.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace bytemere {

struct InUseSpec {
    std::string file {}; // the list file; "~" forms expanded with the rule
    std::optional<std::string> aliasDirectory {}; // alias files: first line is the name the alias means
    std::optional<std::vector<std::string>> newestKeywords {}; // lines meaning "the newest version here"
    std::string title {}; // of the in-use variant
    std::string explanation {}; // of the in-use variant

    bool operator==(const InUseSpec&) const = default;
};

// JSON: absent optional fields are left out. from_json throws RuleDecodingError.
void to_json(nlohmann::json& json, const InUseSpec& inUse);
void from_json(const nlohmann::json& json, InUseSpec& inUse);

} // namespace bytemere
