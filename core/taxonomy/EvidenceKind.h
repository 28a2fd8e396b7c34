// What kind of fact an evidence line states. Declaration order is the order the inspector shows kinds
// in, and kinds compare by it.
#pragma once

#include <array>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string_view>

namespace bytemere {

enum class EvidenceKind : std::uint8_t {
    identity,
    provenance,
    usage,
    contents,
    space,
    classification,
};

inline constexpr std::array<EvidenceKind, 6> allEvidenceKinds {
    EvidenceKind::identity,
    EvidenceKind::provenance,
    EvidenceKind::usage,
    EvidenceKind::contents,
    EvidenceKind::space,
    EvidenceKind::classification,
};

// The stored text, equal to the case name.
[[nodiscard]] std::string_view caseName(EvidenceKind kind) noexcept;

// The kind whose stored text equals `text` exactly; nullopt otherwise.
[[nodiscard]] std::optional<EvidenceKind> evidenceKindNamed(std::string_view text) noexcept;

// "Identity".
[[nodiscard]] std::string_view title(EvidenceKind kind) noexcept;

// JSON: the stored text. from_json throws nlohmann::json::type_error for a non-string and
// nlohmann::json::other_error for an unknown text; evidenceKindFromJson reports both as nullopt.
void to_json(nlohmann::json& json, EvidenceKind kind);
void from_json(const nlohmann::json& json, EvidenceKind& kind);
[[nodiscard]] std::optional<EvidenceKind> evidenceKindFromJson(const nlohmann::json& json) noexcept;

} // namespace bytemere
