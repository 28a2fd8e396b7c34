// What the details sheet of the inspected item shows and copies, as plain values: its rows with their
// notes, the facts grouped by kind, and the plain-text summary for the clipboard.
#pragma once

#include "app/model/app/InspectorTarget.h"
#include "core/explain/Explanation.h"
#include "core/taxonomy/HeuristicRule.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere {

struct DetailRow {
    std::string label;
    std::string value;
    std::optional<std::string> note; // shown under the value when not empty

    bool operator==(const DetailRow&) const = default;
};

struct FactGroup {
    std::string title; // "Identity", ...
    std::vector<DetailRow> facts;

    bool operator==(const FactGroup&) const = default;
};

// "High" from 0.9, "Moderate" from 0.7, "Low" from 0.4; "None" below and for a value that is no number.
[[nodiscard]] std::string_view confidenceLevel(double confidence) noexcept;

// The safety's name, with " (estimated)" when the answer is not a sure recognizer's.
[[nodiscard]] std::string safetyText(const Explanation& explanation);

// Where the answer came from, as one sentence.
[[nodiscard]] std::string_view sourceNote(ExplanationSource source) noexcept;

// The path with the home folder written as "~".
[[nodiscard]] std::string displayPath(const std::string& path, const std::string& homePath);

// The rows in their order: size on disk always; the logical size when known and different; the last
// modification when known; confidence and safety with an answer; the recognizer with a rule.
[[nodiscard]] std::vector<DetailRow> detailRows(
    const InspectorTarget& target, const std::optional<Explanation>& explanation, const HeuristicRule* rule);

// The answer's facts by kind, kinds in their fixed order, facts in the answer's order.
[[nodiscard]] std::vector<FactGroup> factGroups(const Explanation& explanation);

// "No supporting facts" shows for an answer without evidence once nothing more is coming.
[[nodiscard]] bool showsNoSupportingFacts(const std::optional<Explanation>& explanation, bool isLoading) noexcept;

// The plain-text summary: the display path, the size, then with an answer what it is, why it exists,
// its safety and every fact group ("  label: value"). Lines joined by "\n", none after the last.
[[nodiscard]] std::string copySummaryText(
    const InspectorTarget& target, const std::optional<Explanation>& explanation, const std::string& homePath);

} // namespace bytemere
