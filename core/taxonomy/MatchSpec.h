// The match criteria of a recognizer rule: nine optional lists of texts.
#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace bytemere {

// An absent list and an empty one match alike; they differ only in the written form.
struct MatchSpec {
    using List = std::optional<std::vector<std::string>>;

    List pathPrefixes {}; // absolute folders; "~" forms expanded when a database is built
    List pathSuffixes {}; // path endings as plain text
    List pathPatterns {}; // component patterns, "*" for any one component
    List directoryNames {}; // exact folder names
    List extensions {}; // without the dot, compared lowercased
    List globs {}; // fnmatch patterns over the whole path, non-folders only
    List markerFiles {}; // kept and written back; no match consults it
    List confirmFiles {}; // relative paths, at least one of which must exist for a match
    List restrictToPrefixes {}; // absolute folders limiting every criterion but pathPrefixes

    bool operator==(const MatchSpec&) const = default;
};

// JSON: each present list as an array of strings (an empty one as []). from_json throws
// RuleDecodingError, also for a text longer than the longest path (PATH_MAX bytes).
void to_json(nlohmann::json& json, const MatchSpec& match);
void from_json(const nlohmann::json& json, MatchSpec& match);

} // namespace bytemere
