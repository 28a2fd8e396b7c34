// An answer to "why is this here?" from one explanation source.
#pragma once

#include "core/explain/ExplanationSource.h"
#include "core/taxonomy/Evidence.h"
#include "core/taxonomy/SafetyClass.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bytemere {

// At or above this confidence a recognizer's answer is final and its suggested safety is no estimate.
inline constexpr double finalConfidenceThreshold = 0.8;

struct Explanation {
    std::string whatItIs;
    std::string whyItExists;
    std::optional<std::string> origin; // what created the item, when known
    SafetyClass suggestedSafety = SafetyClass::unknown;
    double confidence = 0; // 0 to 1
    ExplanationSource source = ExplanationSource::fallback;
    std::vector<Evidence> evidence; // in the order gathered

    bool operator==(const Explanation&) const = default;

    // The suggested safety is a guess: the answer is not a recognizer's, or the recognizer is unsure.
    // A confidence that is not a number does not count as unsure.
    [[nodiscard]] bool isSafetyEstimated() const noexcept;

    // The evidence grouped by kind in the fixed kind order; each group keeps the evidence order and
    // kinds without evidence are left out.
    [[nodiscard]] std::vector<std::pair<EvidenceKind, std::vector<Evidence>>> evidenceByKind() const;
};

// JSON: "origin" only when present, "evidence" always (also when empty). Reading answers nullopt when
// a required key is missing, a value has the wrong type, or a safety, source or evidence kind names no
// case; a missing or null "origin" or "evidence" reads as none or empty. Other keys are ignored.
void to_json(nlohmann::json& json, const Explanation& explanation);
[[nodiscard]] std::optional<Explanation> explanationFromJson(const nlohmann::json& json);

} // namespace bytemere
