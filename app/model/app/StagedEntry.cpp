/*
 * Turns the staging list into display entries and describes their risk groups. makeStagedEntry
 * expands each stored path, takes the live size and folder node from the scan session, and takes
 * the title and category from the staging rule. It then picks a risk. The other functions map a
 * risk to its title, symbol, tint and explanation, and sort, sum or group entries.
 */
#include "app/model/app/StagedEntry.h"

#include "app/model/app/AppModel.h"
#include "app/model/app/StagingModel.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/FolderCategory.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/decisions/HomePath.h"
#include "core/decisions/StagingPolicy.h"
#include "core/platform/Trash.h"
#include "core/taxonomy/HeuristicsDatabase.h"

#include <algorithm>

namespace bytemere {

std::optional<StagedRisk> stagedRiskFromRaw(std::int64_t raw) noexcept
{
    // allStagedRisks lists the cases in raw order, so index and value agree: 4 gives inTrash,
    // while 5 or -1 give nothing.
    if (raw < 0 || raw >= static_cast<std::int64_t>(allStagedRisks.size())) {
        return std::nullopt;
    }
    return allStagedRisks[static_cast<std::size_t>(raw)];
}

QString title(StagedRisk risk)
{
    switch (risk) {
    case StagedRisk::lossless: return QStringLiteral("Can be regenerated");
    case StagedRisk::usuallySafe: return QStringLiteral("Usually safe");
    case StagedRisk::unrecognized: return QStringLiteral("Not recognized");
    case StagedRisk::yours: return QStringLiteral("Looks like your files");
    case StagedRisk::inTrash: return QStringLiteral("Already in the Trash");
    }
    // Reached only for a value outside the listed cases.
    return {};
}

QString symbolName(StagedRisk risk)
{
    switch (risk) {
    case StagedRisk::lossless: return QStringLiteral("arrow.clockwise");
    case StagedRisk::usuallySafe: return QStringLiteral("shield.lefthalf.filled");
    case StagedRisk::unrecognized: return QStringLiteral("questionmark.circle");
    case StagedRisk::yours: return QStringLiteral("person.crop.circle");
    case StagedRisk::inTrash: return QStringLiteral("trash");
    }
    return {};
}

RiskTint color(StagedRisk risk) noexcept
{
    switch (risk) {
    case StagedRisk::lossless: return RiskTint::green;
    case StagedRisk::usuallySafe: return RiskTint::orange;
    case StagedRisk::unrecognized: return RiskTint::gray;
    case StagedRisk::yours: return RiskTint::yellow;
    case StagedRisk::inTrash: return RiskTint::secondary;
    }
    return RiskTint::secondary;
}

QString explanation(StagedRisk risk)
{
    switch (risk) {
    case StagedRisk::lossless: return QStringLiteral("Apps and tools recreate these as needed.");
    case StagedRisk::usuallySafe: return QStringLiteral("Removing these costs a re-download or some settings.");
    case StagedRisk::unrecognized:
        return QStringLiteral("Bytemere doesn\u2019t know what these are. Check before removing.");
    case StagedRisk::yours: return QStringLiteral("Make sure you have a copy you want to keep.");
    case StagedRisk::inTrash: return QStringLiteral("Deleted permanently, whichever action you pick.");
    }
    return {};
}

CategoryInstance StagedEntry::categoryInstance() const
{
    // Example: "/a/cache" is named "cache"; a path without a slash, or one ending in a slash such
    // as "/a/", keeps the whole path as its name.
    const auto slash = path.rfind('/');
    std::string name = slash == std::string::npos || slash + 1 == path.size() ? path : path.substr(slash + 1);
    return CategoryInstance {path, std::move(name), bytes, category, item.safety, item.ruleID, item.isDirectory};
}

StagedRisk riskForSafety(SafetyClass safety) noexcept
{
    // required and userData both count as the user's own; regenerable and disposable both count as
    // lossless.
    switch (safety) {
    case SafetyClass::required: return StagedRisk::yours;
    case SafetyClass::regenerable: return StagedRisk::lossless;
    case SafetyClass::disposable: return StagedRisk::lossless;
    case SafetyClass::usuallySafe: return StagedRisk::usuallySafe;
    case SafetyClass::userData: return StagedRisk::yours;
    case SafetyClass::unknown: return StagedRisk::unrecognized;
    }
    return StagedRisk::unrecognized;
}

namespace {

bool countsNoBytes(const DirNode& node)
{
    // Every category must read exactly 0; one counted byte anywhere in the node makes this false.
    const auto bytes = node.bytesByCategory();
    return std::all_of(bytes.begin(), bytes.end(), [](std::int64_t value) { return value == 0; });
}

} // namespace

StagedEntry makeStagedEntry(const StagedItem& item, const StagedEntrySources& sources)
{
    StagedEntry entry;
    entry.item = item;
    entry.path = expandHome(item.path, sources.home);
    // The session is asked for any item, file or folder, so a scanned file also gets its live
    // size; only a folder keeps the node.
    DirNode* scanned = sources.session != nullptr ? sources.session->nodeForPath(entry.path) : nullptr;
    entry.bytes = scanned != nullptr ? scanned->totalBytes() : item.bytesAtStaging;
    if (item.isDirectory) {
        entry.node = scanned;
    }
    // A missing ruleID and an id the database no longer knows both leave rule null; the category
    // then comes from a folder node's dominant category, or else stays other.
    const HeuristicRule* rule = item.ruleID ? sources.heuristics.rule(*item.ruleID) : nullptr;
    if (rule != nullptr) {
        entry.ruleTitle = rule->title;
        entry.category = rule->category;
    } else if (entry.node != nullptr) {
        entry.category = dominantCategory(*entry.node);
    }
    // Order matters: an item in the Trash is inTrash whatever its safety; next, a folder with no
    // rule that counts 0 bytes everywhere is unrecognized even if it was staged as disposable;
    // only then does the staged safety decide.
    if (StagingPolicy::isInTrash(entry.path, sources.trash)) {
        entry.risk = StagedRisk::inTrash;
    } else if (rule == nullptr && entry.node != nullptr && countsNoBytes(*entry.node)) {
        // Nothing in the folder was measured, readable or counted here: its category says nothing, so
        // neither does the safety it was staged with.
        entry.risk = StagedRisk::unrecognized;
    } else {
        entry.risk = riskForSafety(item.safety);
    }
    return entry;
}

std::vector<StagedEntry> stagedEntries(const AppModel& app)
{
    const StagingModel& staging = app.staging();
    // Sources are built once and shared by every entry; this caller always passes the session.
    const StagedEntrySources sources {staging.home(), staging.trash(), &app.session(), app.heuristics()};
    std::vector<StagedEntry> entries;
    entries.reserve(staging.file().items.size());
    for (const StagedItem& item : staging.file().items) {
        entries.push_back(makeStagedEntry(item, sources));
    }
    return entries;
}

std::vector<StagedEntry> sortEntries(std::vector<StagedEntry> entries)
{
    // Example: sizes 5, 9, 5 come out as 9, 5, 5, with the two fives in list order.
    std::ranges::stable_sort(entries, std::greater<> {}, &StagedEntry::bytes);
    return entries;
}

std::int64_t totalBytes(const std::vector<StagedEntry>& entries) noexcept
{
    std::int64_t total = 0;
    for (const StagedEntry& entry : entries) {
        total += entry.bytes;
    }
    return total;
}

std::vector<StagedRiskGroup> riskGroups(const std::vector<StagedEntry>& entries)
{
    // Indexed by rawValue, with each sum starting at zero; the risk field is set only on the
    // groups kept. Example: entries yours, lossless, yours give lossless (1) then yours (2).
    std::array<StagedRiskGroup, allStagedRisks.size()> sums {};
    for (const StagedEntry& entry : entries) {
        StagedRiskGroup& group = sums[rawValue(entry.risk)];
        group.bytes += entry.bytes;
        ++group.count;
    }
    std::vector<StagedRiskGroup> groups;
    for (StagedRisk risk : allStagedRisks) {
        StagedRiskGroup group = sums[rawValue(risk)];
        if (group.count > 0) {
            group.risk = risk;
            groups.push_back(group);
        }
    }
    return groups;
}

QString itemCountText(std::int64_t count)
{
    // Example: 0 gives "0 items", 1 gives "1 item", 12 gives "12 items".
    return count == 1 ? QStringLiteral("1 item") : QString::number(count) + QStringLiteral(" items");
}

} // namespace bytemere
