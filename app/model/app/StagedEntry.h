// The staged items as the staged-items screens show them: each item of the staging list joined with what
// the current scan knows of it (its live size, its folder node), the recognizer that staged it and the
// risk group it is reviewed under, with each risk's title, symbol, colour and explanation. Entries are
// short-lived values, rebuilt from the models whenever a view needs them. Main thread only.
#pragma once

#include "core/decisions/StagedItem.h"
#include "core/taxonomy/CategoryInstance.h"
#include "core/taxonomy/FileCategory.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bytemere {

class AppModel;
class DirNode;
class HeuristicsDatabase;
class ScanSessionModel;

namespace platform {
class Trash;
}

// The risk group of a staged item; the order of the cases is the order of the groups on screen.
enum class StagedRisk : std::uint8_t { lossless = 0, usuallySafe = 1, unrecognized = 2, yours = 3, inTrash = 4 };

inline constexpr std::array allStagedRisks {
    StagedRisk::lossless, StagedRisk::usuallySafe, StagedRisk::unrecognized, StagedRisk::yours, StagedRisk::inTrash};

// The system colour a risk is drawn in; `secondary` is the secondary text colour, not a hue.
enum class RiskTint : std::uint8_t { green, orange, gray, yellow, secondary };

[[nodiscard]] constexpr std::uint8_t rawValue(StagedRisk risk) noexcept
{
    return static_cast<std::uint8_t>(risk);
}
// Nothing for 5 and above (and for negative values).
[[nodiscard]] std::optional<StagedRisk> stagedRiskFromRaw(std::int64_t raw) noexcept;

[[nodiscard]] QString title(StagedRisk risk);
[[nodiscard]] QString symbolName(StagedRisk risk);
[[nodiscard]] RiskTint color(StagedRisk risk) noexcept;
[[nodiscard]] QString explanation(StagedRisk risk);

struct StagedEntry {
    StagedItem item; // as stored, "~" for the home folder
    std::string path; // absolute; the entry's identity
    std::int64_t bytes = 0; // the scanned folder's size now, else the size at staging
    StagedRisk risk = StagedRisk::unrecognized;
    std::optional<std::string> ruleTitle;
    FileCategory category = FileCategory::other;
    // The scanned folder at the path, for a staged folder the current scan holds; owned by the session.
    DirNode* node = nullptr;

    [[nodiscard]] const std::string& id() const noexcept { return path; }
    // The entry as an instance for selecting and inspecting: its path, last component, live size,
    // category, staged safety and recognizer.
    [[nodiscard]] CategoryInstance categoryInstance() const;

    bool operator==(const StagedEntry&) const = default;
};

// What an entry is built against: the staging model's home folder and Trash, the scan session (may be
// null) and the current recognizer database.
struct StagedEntrySources {
    const std::string& home;
    const platform::Trash& trash;
    const ScanSessionModel* session;
    const HeuristicsDatabase& heuristics;
};

// One entry: the absolute path, the live size, the risk (inside one of the user's Trash folders, else by
// the staged safety class; a scanned folder that no recognizer speaks for and whose bytes are all
// uncounted has no known safety), the recognizer's title and category (else the folder's dominant
// category, else `other`).
[[nodiscard]] StagedEntry makeStagedEntry(const StagedItem& item, const StagedEntrySources& sources);

// The risk of a staged item's safety class, for an item outside the Trash.
[[nodiscard]] StagedRisk riskForSafety(SafetyClass safety) noexcept;

// One entry per item of the staging list, in the list's order.
[[nodiscard]] std::vector<StagedEntry> stagedEntries(const AppModel& app);

// The entries by size, largest first; entries of equal size keep their order.
[[nodiscard]] std::vector<StagedEntry> sortEntries(std::vector<StagedEntry> entries);

// The sum of the entries' sizes.
[[nodiscard]] std::int64_t totalBytes(const std::vector<StagedEntry>& entries) noexcept;

// One risk group: the entries of one risk, summed.
struct StagedRiskGroup {
    StagedRisk risk = StagedRisk::lossless;
    std::int64_t bytes = 0;
    std::int64_t count = 0;

    bool operator==(const StagedRiskGroup&) const = default;
};

// The groups of the risks that have entries, in risk order.
[[nodiscard]] std::vector<StagedRiskGroup> riskGroups(const std::vector<StagedEntry>& entries);

// "1 item", otherwise the count in plain digits followed by " items".
[[nodiscard]] QString itemCountText(std::int64_t count);

} // namespace bytemere
