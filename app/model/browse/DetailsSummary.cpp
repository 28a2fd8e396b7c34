/*
 * Turns an inspector target and its optional explanation into plain values for the details sheet
 * and the clipboard. `detailRows` and `copySummaryText` share the helpers for confidence, safety,
 * source and path. `copySummaryText` reuses `factGroups`, so the clipboard groups facts the same
 * way the sheet does. Every function is pure and keeps no state.
 */
#include "app/model/browse/DetailsSummary.h"

#include "core/decisions/HomePath.h"
#include "core/platform/LocaleFormat.h"
#include "core/platform/PlatformTexts.h"

namespace bytemere {

// Thresholds are inclusive. For example, 0.9 gives High, 0.85 Moderate, 0.4 Low, and 0.39 or any
// negative value None.
std::string_view confidenceLevel(double confidence) noexcept
{
    // Comparisons with NaN are false, so a value that is no number falls through to "None".
    if (confidence >= 0.9) {
        return "High";
    }
    if (confidence >= 0.7) {
        return "Moderate";
    }
    if (confidence >= 0.4) {
        return "Low";
    }
    return "None";
}

std::string safetyText(const Explanation& explanation)
{
    std::string text(displayName(explanation.suggestedSafety));
    // The suffix depends only on the explanation's own `isSafetyEstimated`. The safety name comes
    // from `displayName`.
    if (explanation.isSafetyEstimated()) {
        text += " (estimated)";
    }
    return text;
}

std::string_view sourceNote(ExplanationSource source) noexcept
{
    // `fallback` breaks to the shared last sentence. A value matching no listed enumerator ends
    // there too.
    switch (source) {
    case ExplanationSource::heuristic: return "Matched a recognizer that ships with Bytemere.";
    case ExplanationSource::evidence:
        return "Identified from what's actually on disk — a bundle identifier or a file that names it.";
    case ExplanationSource::onDeviceModel: return platform::texts::onDeviceModelSourceNote;
    case ExplanationSource::remote: return "Written by a remote model from the facts below.";
    case ExplanationSource::fallback: break;
    }
    return "Nothing identified this item.";
}

std::string displayPath(const std::string& path, const std::string& homePath)
{
    // An empty home path returns the path unchanged, so `abbreviateHome` is never given an empty
    // home.
    return homePath.empty() ? path : abbreviateHome(path, homePath);
}

std::vector<DetailRow> detailRows(
    const InspectorTarget& target, const std::optional<Explanation>& explanation, const HeuristicRule* rule)
{
    std::vector<DetailRow> rows;
    // Size on disk is the first row whatever else is known.
    rows.push_back({"Size on disk", platform::fileSizeText(target.bytes), std::nullopt});
    // An unknown logical size, or one equal to the allocated size, adds no row. For example, 4096
    // and 4096 shows only one size.
    if (target.logicalBytes && *target.logicalBytes != target.bytes) {
        rows.push_back({"Logical size", platform::fileSizeText(*target.logicalBytes),
            "What the data would occupy uncompressed and unshared. A gap between the two usually means "
            "compression, sparse files, or clones."});
    }
    // A time of zero or less is treated as unknown and leaves the row out.
    if (target.modifiedSec >= 1) {
        rows.push_back(
            {"Last modified", platform::abbreviatedDate(static_cast<double>(target.modifiedSec)), std::nullopt});
    }
    if (explanation) {
        // The confidence row carries the source sentence as its note, so where the answer came
        // from shows under its level.
        rows.push_back({"Confidence", std::string(confidenceLevel(explanation->confidence)),
            std::string(sourceNote(explanation->source))});
        rows.push_back({"Suggested safety", safetyText(*explanation), std::nullopt});
    }
    if (rule != nullptr) {
        // The rule's id is shown as the note under its title.
        rows.push_back({"Recognizer", rule->title, rule->id});
    }
    return rows;
}

std::vector<FactGroup> factGroups(const Explanation& explanation)
{
    std::vector<FactGroup> groups;
    // Groups follow the order `evidenceByKind` returns. Within a group, facts keep the order they
    // arrive in.
    for (const auto& [kind, facts] : explanation.evidenceByKind()) {
        FactGroup group {std::string(title(kind)), {}};
        for (const Evidence& fact : facts) {
            // A fact's detail becomes the row's note.
            group.facts.push_back({fact.label, fact.value, fact.detail});
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

bool showsNoSupportingFacts(const std::optional<Explanation>& explanation, bool isLoading) noexcept
{
    // This is false without an answer, so a missing answer never shows "No supporting facts". It
    // is also false while loading.
    return explanation && explanation->evidence.empty() && !isLoading;
}

std::string copySummaryText(
    const InspectorTarget& target, const std::optional<Explanation>& explanation, const std::string& homePath)
{
    // Path and size lead every summary, with or without an answer.
    std::vector<std::string> lines {
        displayPath(target.path, homePath), "Size: " + platform::fileSizeText(target.bytes)};
    if (explanation) {
        lines.push_back("What it is: " + explanation->whatItIs);
        lines.push_back("Why it exists: " + explanation->whyItExists);
        lines.push_back("Safety: " + safetyText(*explanation));
        for (const FactGroup& group : factGroups(*explanation)) {
            // The empty entry becomes a blank line before each group's title once the lines are
            // joined.
            lines.emplace_back();
            lines.push_back(group.title + ":");
            for (const DetailRow& fact : group.facts) {
                // Only label and value are copied. A fact's detail is left out of the text.
                lines.push_back("  " + fact.label + ": " + fact.value);
            }
        }
    }
    std::string text;
    // A newline goes before every line but the first, so the text has no trailing newline.
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (index > 0) {
            text += '\n';
        }
        text += lines[index];
    }
    return text;
}

} // namespace bytemere
