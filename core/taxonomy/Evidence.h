// One supporting fact shown when the system explains an item.
#pragma once

#include "core/taxonomy/EvidenceKind.h"

#include <cstddef>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>

namespace bytemere {

struct Evidence {
    std::string source; // the short word of the provider that found the fact
    EvidenceKind kind = EvidenceKind::identity;
    std::string label; // the fact's name as shown
    std::string value;
    std::optional<std::string> detail; // a further line under the value

    // source + "|" + label: lines with the same source and label are one line on screen, whatever
    // their values.
    [[nodiscard]] std::string id() const { return source + "|" + label; }

    bool operator==(const Evidence&) const = default;
};

// JSON: {"source", "kind", "label", "value"} and "detail" only when present. Decoding requires the
// first four as texts; a missing or null "detail" is no detail. from_json throws nlohmann::json
// exceptions; evidenceFromJson reports any failure as nullopt.
void to_json(nlohmann::json& json, const Evidence& evidence);
void from_json(const nlohmann::json& json, Evidence& evidence);
[[nodiscard]] std::optional<Evidence> evidenceFromJson(const nlohmann::json& json);

} // namespace bytemere

template <>
struct std::hash<bytemere::Evidence> {
    [[nodiscard]] std::size_t operator()(const bytemere::Evidence& evidence) const noexcept;
};
