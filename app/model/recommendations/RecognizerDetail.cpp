/*
 * Turns one rule and what it matched into the detail view's plain values. A shared helper appends
 * one labelled line per entry of each match list. The link address and the origin line are the
 * rule's bytes converted to text. The scan section sums the instances' outermost bytes and cuts
 * the listed instances down to shownInstances. No function keeps state, so they can be called in
 * any order.
 */
#include "app/model/recommendations/RecognizerDetail.h"

#include "app/model/common/PlainText.h"
#include "app/model/recommendations/RecommendationTexts.h"
#include "core/decisions/HomePath.h"

#include <algorithm>
#include <functional>
#include <string>

namespace bytemere::recognizerDetail {

namespace {

// An absent list adds nothing. Otherwise each entry goes through `shown` when it is given, is
// converted from bytes, and is appended after the label, in list order.
void addLines(QStringList& lines, const MatchSpec::List& list, const QString& label,
    const std::function<std::string(const std::string&)>& shown = {})
{
    if (!list) {
        return;
    }
    for (const std::string& entry : *list) {
        lines.push_back(label + plainText::fromBytes(shown ? shown(entry) : entry));
    }
}

} // namespace

QStringList criteriaLines(const MatchSpec& match, std::string_view home)
{
    QStringList lines;
    // An empty home leaves prefixes as stored, so abbreviateHome is never handed an empty home.
    // Path patterns share the "Location" label but are never abbreviated, and restrictToPrefixes
    // is never listed.
    addLines(lines, match.pathPrefixes, QStringLiteral("Location  "),
        [home](const std::string& entry) { return home.empty() ? entry : abbreviateHome(entry, home); });
    addLines(lines, match.pathSuffixes, QStringLiteral("Paths ending in  …"));
    addLines(lines, match.pathPatterns, QStringLiteral("Location  "));
    addLines(lines, match.directoryNames, QStringLiteral("Folders named  "));
    addLines(lines, match.extensions, QStringLiteral("Files ending in  ."));
    addLines(lines, match.globs, QStringLiteral("Paths matching  "));
    addLines(lines, match.confirmFiles, QStringLiteral("Containing  "));
    return lines;
}

std::optional<QString> learnMoreAddress(const HeuristicRule& rule)
{
    // The address is whatever urlValue() yields, converted from bytes; nullopt when it yields
    // none.
    const std::optional<std::string> url = rule.urlValue();
    if (!url) {
        return std::nullopt;
    }
    return plainText::fromBytes(*url);
}

std::optional<QString> originLine(const HeuristicRule& rule)
{
    if (!rule.origin) {
        return std::nullopt;
    }
    return QStringLiteral("Created by ") + plainText::fromBytes(*rule.origin);
}

std::optional<ScanSection> scanSection(const std::vector<CategoryInstance>& instances)
{
    if (instances.empty()) {
        return std::nullopt;
    }
    ScanSection section;
    // The pointers point into `instances` and are used only during this call.
    std::vector<const CategoryInstance*> all;
    all.reserve(instances.size());
    for (const CategoryInstance& instance : instances) {
        all.push_back(&instance);
    }
    // A folder the rule matched inside another it matched is part of that one's bytes already.
    section.totalBytes = recommendationTexts::outermostBytes(all);
    // For example, 11 instances give the first 8 in shown and a moreCount of 3; 5 instances give
    // all 5 and a moreCount of 0.
    const std::size_t shown = std::min(instances.size(), shownInstances);
    section.shown.assign(instances.begin(), instances.begin() + static_cast<std::ptrdiff_t>(shown));
    section.moreCount = instances.size() - shown;
    return section;
}

QString moreText(std::size_t count)
{
    return QStringLiteral("and %1 more").arg(count);
}

} // namespace bytemere::recognizerDetail
