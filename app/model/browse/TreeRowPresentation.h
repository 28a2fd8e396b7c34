// What one row of the tree outline shows, as plain values: the chevron, the leading indicator, the
// symbol, the name and its tone, the reviewed and staged badges, the size bar and the size text. The
// row delegate only draws these; tests read them without widgets.
#pragma once

#include "app/model/browse/TreeRows.h"
#include "app/model/common/BadgeGlyph.h"
#include "app/model/common/HsbColor.h"
#include "core/decisions/ReviewState.h"
#include "core/decisions/StagedState.h"

#include <QString>

#include <cstdint>
#include <optional>

namespace bytemere {

// How strongly a part of a row stands out.
enum class RowTone : std::uint8_t { primary, secondary, tertiary };

// The leading slot of a row: a category dot, the scan's busy marker, the not-yet-scanned hourglass,
// or nothing.
enum class RowIndicator : std::uint8_t { none, category, scanning, pending };

struct TreeRowPresentation {
    std::int32_t depth = 0;
    bool hasChevron = false;
    bool isExpanded = false;
    RowIndicator indicator = RowIndicator::none;
    HsbColor indicatorColor;
    QString symbol;
    RowTone symbolTone = RowTone::secondary;
    QString name;
    RowTone nameTone = RowTone::primary;
    std::optional<BadgeGlyph> reviewBadge;
    std::optional<BadgeGlyph> stagedBadge;
    bool barHasFill = false;
    double barFraction = 0; // 0 to 1
    HsbColor barColor;
    QString sizeText;
    RowTone sizeTone = RowTone::secondary;
    // Hover help of the size text, when it needs more words than its column holds.
    QString sizeHelp;
    // Applies to everything but the chevron: reviewed folders are drawn faded.
    double contentOpacity = 1;

    bool operator==(const TreeRowPresentation&) const = default;
};

namespace treeRowPresentation {

inline constexpr double reviewedOpacity = 0.55;

// The share of the scope a bar fills, 0 to 1; 0 for an empty scope.
[[nodiscard]] double barFraction(std::int64_t bytes, std::int64_t scopeBytes);
// The leading indicator of a folder row: scanning, else pending while unmeasured and empty, else its dot.
[[nodiscard]] RowIndicator folderIndicator(const DirNode& folder, bool isScanningHere);
// The symbol name of a folder row: placeholder, reached again, package, or plain folder.
[[nodiscard]] QString folderSymbol(NodeFlags flags);
// "Smaller files", or the count followed by " smaller files".
[[nodiscard]] QString smallerFilesTitle(std::int32_t count);

[[nodiscard]] TreeRowPresentation folder(const DirNode& folder, std::int32_t depth, std::int64_t scopeBytes,
    ReviewState reviewState, StagedState stagedState, bool isExpanded, bool isScanningHere);
[[nodiscard]] TreeRowPresentation file(
    const CategoryInstance& file, std::int32_t depth, std::int64_t scopeBytes, StagedState stagedState);
// `canOpen`: the row has a chevron (its files can be listed one by one).
[[nodiscard]] TreeRowPresentation smallerFiles(std::int32_t depth, std::int32_t count, std::int64_t bytes,
    std::int64_t scopeBytes, HsbColor color, bool isExpanded, bool canOpen);

} // namespace treeRowPresentation
} // namespace bytemere
