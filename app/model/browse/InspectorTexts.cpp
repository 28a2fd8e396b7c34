/*
 * Maps where an explanation came from to the label and symbol the inspector shows, and picks the
 * few facts it previews from an explanation's evidence.
 */
#include "app/model/browse/InspectorTexts.h"

namespace bytemere {

SourceLabel sourceLabel(ExplanationSource source)
{
    switch (source) {
    case ExplanationSource::heuristic: return {QStringLiteral("Known"), QStringLiteral("checkmark.seal")};
    case ExplanationSource::evidence: return {QStringLiteral("Identified"), QStringLiteral("magnifyingglass")};
    case ExplanationSource::onDeviceModel: return {QStringLiteral("On-device AI"), QStringLiteral("sparkles")};
    case ExplanationSource::remote: return {QStringLiteral("AI"), QStringLiteral("sparkles")};
    // A fallback answer leaves the switch and gets the "Unrecognized" label below, as does any
    // value the cases don't name.
    case ExplanationSource::fallback: break;
    }
    return {QStringLiteral("Unrecognized"), QStringLiteral("questionmark")};
}

std::vector<Evidence> factPreview(const Explanation& explanation)
{
    constexpr std::size_t limit = 3;
    std::vector<Evidence> facts;
    for (const Evidence& fact : explanation.evidence) {
        // Checked before each fact, so the loop stops once three facts are kept; facts of other
        // kinds are skipped and don't count toward the three.
        if (facts.size() == limit) {
            break;
        }
        if (fact.kind == EvidenceKind::identity || fact.kind == EvidenceKind::provenance
            || fact.kind == EvidenceKind::space) {
            facts.push_back(fact);
        }
    }
    return facts;
}

} // namespace bytemere
