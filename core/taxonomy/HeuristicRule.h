// One recognizer rule: a named kind of folder or file, the category and safety class it stands
// for, the criteria that find it, and optional identity and in-use parts.
#pragma once

#include "core/taxonomy/Classification.h"
#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/IdentitySpec.h"
#include "core/taxonomy/InUseSpec.h"
#include "core/taxonomy/MatchReason.h"
#include "core/taxonomy/MatchSpec.h"
#include "core/taxonomy/SafetyClass.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace bytemere {

struct HeuristicRule {
    std::string id {}; // the lookup key; a ruleID everywhere else
    std::string title {}; // what the item is, shown to the user
    std::string explanation {}; // why such an item exists
    std::optional<std::string> details {};
    std::optional<std::string> url {};
    std::optional<std::string> origin {}; // the tool or application that creates such items
    FileCategory category = FileCategory::other;
    SafetyClass safety = SafetyClass::unknown;
    MatchSpec match {};
    std::optional<IdentitySpec> identify {};
    // A stored true is the only value that changes behaviour; absent and false behave alike.
    std::optional<bool> representsParent {}; // a matched folder stands for its parent folder
    std::optional<bool> representsChildren {}; // the named location is a container of instances
    std::optional<InUseSpec> inUse {};

    bool operator==(const HeuristicRule&) const = default;

    [[nodiscard]] bool isRepresentingParent() const noexcept { return representsParent.value_or(false); }
    [[nodiscard]] bool isRepresentingChildren() const noexcept { return representsChildren.value_or(false); }

    // (category, safety, id).
    [[nodiscard]] Classification classification() const { return {category, safety, id}; }

    // `url` when it is an absolute http or https address with a host; nullopt otherwise, so a
    // rule cannot make the application open a local file or run a handler.
    [[nodiscard]] std::optional<std::string> urlValue() const;

    // Whether the rule's own location criteria name exactly this path (not a path inside the
    // location): a pathPrefixes entry equal to it, a pathSuffixes entry it ends with (both as
    // stored), or a pathPatterns entry matching it without deeper components. Texts compare by
    // canonical equivalence.
    [[nodiscard]] bool matchesPathCriteria(std::string_view path) const;

    // Whether an explanation-time match by `criterion` describes the item at `path` itself rather
    // than a location above it: always for the name, extension and glob criteria; otherwise when
    // the rule's location criteria name the path, or, for a rule that represents its children,
    // the path's parent folder.
    [[nodiscard]] bool covers(std::string_view path, MatchReason::Criterion criterion) const;

    // A copy in which "~" and "~/..." entries of pathPrefixes, restrictToPrefixes, inUse.file and
    // inUse.aliasDirectory start with `home` instead; nothing else is expanded.
    [[nodiscard]] HeuristicRule expandingHome(std::string_view home) const;
};

// JSON: the six required keys always; optional ones only when present (a present false is
// written). from_json throws RuleDecodingError; an unknown category or safety text is an error.
void to_json(nlohmann::json& json, const HeuristicRule& rule);
void from_json(const nlohmann::json& json, HeuristicRule& rule);

} // namespace bytemere
