/*
 * Works out the byte sums and builds the English strings for the recommendation panes. Instances
 * are sorted in a path order that puts everything inside a folder right after that folder. Any
 * instance at or inside the last kept one is then dropped, so nested matches never count twice.
 * pendingTotals runs this over all groups together, so an instance found in two groups adds its
 * bytes once, to the class of the entry kept. Sizes come from sizeText, and shares use the
 * locale's digits and percent sign.
 */
#include "app/model/recommendations/RecommendationTexts.h"

#include "app/model/common/SizeText.h"
#include "core/decisions/HomePath.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace bytemere::recommendationTexts {

namespace {

// Path order in which "/" sorts before every other byte, so that everything inside a folder follows
// the folder directly ("/a/b", "/a/b/c", "/a/b-c").
bool pathBefore(std::string_view left, std::string_view right)
{
    // '/' ranks 0 and every other byte its unsigned value plus one. '-' (below '/' in plain byte
    // order) therefore sorts after it, so "/a/b/c" comes before "/a/b-c".
    const auto rank = [](char byte) { return byte == '/' ? 0 : static_cast<unsigned char>(byte) + 1; };
    return std::lexicographical_compare(
        left.begin(), left.end(), right.begin(), right.end(), [&rank](char a, char b) { return rank(a) < rank(b); });
}

struct Entry {
    const CategoryInstance* instance = nullptr;
    bool usuallySafe = false;
};

// The entries no other entry contains, in path order; of equal paths the first given.
std::vector<Entry> outermost(std::vector<Entry> entries)
{
    // The sort is stable, so among equal paths the entry given first stays in front and is the one
    // kept.
    std::stable_sort(entries.begin(), entries.end(),
        [](const Entry& a, const Entry& b) { return pathBefore(a.instance->path, b.instance->path); });
    std::vector<Entry> kept;
    for (const Entry& entry : entries) {
        // Comparing with the last kept entry is enough: in this order the contents of a kept
        // folder follow it directly. An entry outside kept.back() is therefore outside every
        // earlier kept entry too.
        if (!kept.empty() && isAtOrInside(entry.instance->path, kept.back().instance->path)) {
            continue;
        }
        kept.push_back(entry);
    }
    return kept;
}

} // namespace

std::int64_t outermostBytes(const std::vector<const CategoryInstance*>& instances)
{
    std::vector<Entry> entries;
    entries.reserve(instances.size());
    for (const CategoryInstance* instance : instances) {
        // The class flag is unused for a plain byte sum, so every entry is marked false.
        entries.push_back({instance, false});
    }
    std::int64_t total = 0;
    for (const Entry& entry : outermost(std::move(entries))) {
        total += entry.instance->bytes;
    }
    return total;
}

PendingTotals pendingTotals(const std::vector<Recommendation>& groups)
{
    std::vector<Entry> entries;
    for (const Recommendation& group : groups) {
        // Groups that isSafeToRemove accepts feed totals.safe; all other groups feed usuallySafe.
        const bool usuallySafe = !isSafeToRemove(group.rule.safety);
        for (const CategoryInstance& instance : group.instances) {
            // Instances the user marked reviewed are left out of both totals.
            if (!group.reviewedPaths.contains(instance.path)) {
                entries.push_back({&instance, usuallySafe});
            }
        }
    }
    PendingTotals totals;
    // Bytes go to the class of the outermost entry, so a nested instance from a group of the other
    // class adds nothing.
    for (const Entry& entry : outermost(std::move(entries))) {
        (entry.usuallySafe ? totals.usuallySafe : totals.safe) += entry.instance->bytes;
    }
    return totals;
}

QString summaryBarText(const PendingTotals& totals)
{
    QString text
        = sizeText(totals.safe) + QStringLiteral(" the classifier indicates is safe to delete or can be regenerated");
    // The "plus" clause appears only when usually-safe bytes exist, so an all-safe scan reads as
    // one plain size.
    if (totals.usuallySafe > 0) {
        text += QStringLiteral(", plus ") + sizeText(totals.usuallySafe)
            + QStringLiteral(" that is usually safe to remove");
    }
    return text;
}

QString itemsText(std::int64_t count)
{
    return count == 1 ? QStringLiteral("1 item") : QString::number(count) + QStringLiteral(" items");
}

QString percentText(double fraction)
{
    const QLocale locale;
    // Rounds to tenths of a percent: 0.1234 → 123.4 / 10 → 12.3, shown as "12.3%". 0.5 → 50.0
    // passes the whole-number test and is shown with no fraction digit, as "50%".
    const double tenths = std::round(fraction * 1000) / 10;
    const bool whole = std::fabs(tenths - std::round(tenths)) < 1e-9;
    return locale.toString(tenths, 'f', whole ? 0 : 1) + locale.percent();
}

GroupSummary groupSummary(const Recommendation& group)
{
    std::vector<const CategoryInstance*> pending;
    std::vector<const CategoryInstance*> reviewed;
    // Counts include nested instances while the bytes go through outermostBytes, so a count can
    // exceed the number of instances whose bytes are summed.
    for (const CategoryInstance& instance : group.instances) {
        (group.reviewedPaths.contains(instance.path) ? reviewed : pending).push_back(&instance);
    }
    return {outermostBytes(pending), static_cast<std::int64_t>(pending.size()), outermostBytes(reviewed),
        static_cast<std::int64_t>(reviewed.size())};
}

QString freeSpaceSentence(SafetyClass safety, const GroupSummary& summary, std::optional<std::int64_t> scannedTotal)
{
    QString text = isSafeToRemove(safety)
        ? QStringLiteral("You can free this by cleaning up ") + itemsText(summary.pendingCount)
        : QStringLiteral("You could free this by removing ") + itemsText(summary.pendingCount)
            + QStringLiteral(" you no longer need");
    // The share is left out when the scanned total is unknown or zero, which also avoids dividing
    // by zero.
    if (scannedTotal && *scannedTotal > 0) {
        text += QStringLiteral(" — ")
            + percentText(static_cast<double>(summary.pendingBytes) / static_cast<double>(*scannedTotal))
            + QStringLiteral(" of the space scanned");
    }
    return text + QStringLiteral(".");
}

std::optional<QString> reviewedNote(const GroupSummary& summary)
{
    if (summary.reviewedCount == 0) {
        return std::nullopt;
    }
    return QStringLiteral("Not counting ") + sizeText(summary.reviewedBytes) + QStringLiteral(" in ")
        + itemsText(summary.reviewedCount) + QStringLiteral(" you've marked reviewed.");
}

QString groupCountText(std::int64_t count, std::int64_t pendingBytes)
{
    return QString::number(count) + QStringLiteral(" · ") + sizeText(pendingBytes);
}

} // namespace bytemere::recommendationTexts
