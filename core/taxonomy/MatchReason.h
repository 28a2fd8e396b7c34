// Why a recognizer matched one path: by which criterion, with which value, confirmed by which file.
#pragma once

#include "core/taxonomy/Classification.h"

#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace bytemere {

struct MatchReason {
    // The step of the match that decided, stored as its case name.
    enum class Criterion : std::uint8_t {
        pathPrefix, // folder, prefix step
        pathSuffix, // folder, suffix step
        pathPattern, // folder, pattern step
        directoryName, // folder, folder-name step
        fileExtension, // folder or not, extension-rule step
        glob, // non-folder, glob step
        extensionCategory, // non-folder, the fixed extension table (no rule)
    };

    Criterion criterion = Criterion::pathPrefix;
    std::string value; // what matched: a prefix, suffix, pattern, name, ".ext" or glob
    std::optional<std::string> confirmedBy; // the confirmFiles entry, as the rule writes it, that exists

    bool operator==(const MatchReason&) const = default;

    // "Path is under", "Path ends with", "Path matches", "Directory named", "Extension", "Glob",
    // "Known extension".
    [[nodiscard]] static std::string_view label(Criterion criterion) noexcept;
};

[[nodiscard]] std::string_view caseName(MatchReason::Criterion criterion) noexcept;
[[nodiscard]] std::optional<MatchReason::Criterion> matchCriterionNamed(std::string_view text) noexcept;

// JSON: {"criterion", "value", "confirmedBy" only when present}. from_json throws RuleDecodingError.
void to_json(nlohmann::json& json, const MatchReason& reason);
void from_json(const nlohmann::json& json, MatchReason& reason);

// The answer of an explanation-time match: what classify answers, and why.
struct MatchResult {
    Classification classification;
    std::optional<MatchReason> reason; // absent exactly when the classification is unclassified

    bool operator==(const MatchResult&) const = default;

    [[nodiscard]] static MatchResult unmatched() { return {}; }
};

} // namespace bytemere
