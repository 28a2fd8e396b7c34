// The owner or content found for a matched item, with how sure the finding is.
#pragma once

#include "core/taxonomy/SafetyClass.h"

#include <cstddef>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace bytemere {

struct ResolvedIdentity {
    std::string title; // the owner or content, as shown
    std::optional<std::string> subtitle; // a qualifier shown after the title
    std::optional<std::string> origin; // who made or provides it
    std::optional<SafetyClass> safety; // the class the identity suggests, if any
    double confidence = 0; // 0 to 1

    // title + " " + subtitle when the subtitle is present and not empty, else the title.
    [[nodiscard]] std::string displayTitle() const;

    bool operator==(const ResolvedIdentity&) const = default;
};

// JSON: "title", then "subtitle", "origin" and "safety" only when present, then "confidence". A
// confidence that is not finite is written as 0 (NaN, -inf) or 1 (+inf): stored numbers are finite.
// Decoding requires "title" and "confidence". from_json throws nlohmann::json exceptions;
// resolvedIdentityFromJson reports any failure as nullopt.
void to_json(nlohmann::json& json, const ResolvedIdentity& identity);
void from_json(const nlohmann::json& json, ResolvedIdentity& identity);
[[nodiscard]] std::optional<ResolvedIdentity> resolvedIdentityFromJson(const nlohmann::json& json);

} // namespace bytemere

template <>
struct std::hash<bytemere::ResolvedIdentity> {
    [[nodiscard]] std::size_t operator()(const bytemere::ResolvedIdentity& identity) const noexcept;
};
