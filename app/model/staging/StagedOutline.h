// The staged-items outline as plain values: which rows exist (a row per staged entry, largest first,
// followed by the contents of the staged folders the user opened, again largest first) and what each row
// shows (risk or category mark, kind symbol, parent path and name, earlier size, share bar, size, unstage
// button, failure line). Views only draw these; tests read them without widgets.
#pragma once

#include "app/model/app/StagedEntry.h"
#include "app/model/app/StagingModel.h"
#include "app/model/common/HsbColor.h"
#include "core/taxonomy/CategoryInstance.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace bytemere {

class DirNode;
class ScanSessionModel;

using PathSet = std::set<std::string, std::less<>>;

struct StagedOutlineItem {
    enum class Kind : std::uint8_t { staged, folder, file };

    Kind kind = Kind::staged;
    std::int32_t depth = 0;
    bool isExpandable = false;
    std::optional<StagedEntry> entry; // staged
    const DirNode* node = nullptr; // folder; owned by the session
    std::optional<CategoryInstance> file; // file

    // The absolute path: the row's identity.
    [[nodiscard]] std::string id() const;
    [[nodiscard]] std::int64_t bytes() const;
    [[nodiscard]] FileCategory category() const;
    // "shippingbox" for a package folder, "folder" for another folder, "doc" for a file.
    [[nodiscard]] QString symbol() const;

    bool operator==(const StagedOutlineItem&) const = default;
};

// A folder opens when the scan holds it, it is not a package, and it has child folders or entries.
[[nodiscard]] bool isStagedExpandable(const DirNode* node);

// The contents of a staged folder: its child folders and its files (listed now, else the scan's notable
// files when it can't be listed), largest first, folders before files of the same size. A package has none.
[[nodiscard]] std::vector<StagedOutlineItem> stagedChildItems(
    const DirNode& node, ScanSessionModel& session, std::int32_t depth);

// The rows of the outline: the entries largest first, each open folder followed by its contents one level
// deeper, depth first. Only opened folders are listed.
[[nodiscard]] std::vector<StagedOutlineItem> flattenStagedRows(
    const std::vector<StagedEntry>& entries, const PathSet& expanded, ScanSessionModel* session);

// --- What a row shows

enum class StagedMark : std::uint8_t { risk, categoryDot };

struct StagedRowPresentation {
    std::int32_t depth = 0;
    bool hasChevron = false;
    bool isExpanded = false;
    StagedMark mark = StagedMark::risk;
    QString riskSymbol; // risk mark
    RiskTint riskTint = RiskTint::secondary;
    QString riskTitle; // the mark's tooltip
    HsbColor dotColor; // category dot
    QString kindSymbol;
    QString parentText; // secondary, before the name; staged rows only ("~/Library/")
    QString nameText;
    std::optional<QString> earlierSize; // "was 5 GB"
    double barFraction = 0;
    bool barHasFill = false;
    HsbColor barColor;
    QString sizeText;
    bool hasUnstageButton = false;
    QString unstageLabel; // "Unstage " and the name, for accessibility
    QString toolTip; // the path, "~" for home, and the rule's title on a second line
    std::optional<StagingModel::Failure> failure;

    bool operator==(const StagedRowPresentation&) const = default;
};

// The home folder as "~" in a path (only the folder itself and paths inside it).
[[nodiscard]] QString abbreviatedPath(const std::string& path, const std::string& home);

// Whether the size changed markedly since staging (the review marks' rule).
[[nodiscard]] bool sizeChangedSinceStaging(const StagedEntry& entry) noexcept;

// The share of the staged total a bar fills, 0 to 1; 0 for a total below one byte.
[[nodiscard]] double stagedBarFraction(std::int64_t bytes, std::int64_t totalBytes) noexcept;

// One row as drawn: `failure` only for a staged row.
[[nodiscard]] StagedRowPresentation stagedRowPresentation(const StagedOutlineItem& row, std::int64_t totalBytes,
    bool isExpanded, const std::optional<StagingModel::Failure>& failure, const std::string& home);

} // namespace bytemere
