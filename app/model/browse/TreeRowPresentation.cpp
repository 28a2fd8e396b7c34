/*
 * Turns a folder node, one file of a listing, or a folder's aggregate of small files into the
 * plain values one outline row draws, worked out from the node's flags, its byte counts and the
 * scope's total. Each of the three builders starts from a default-constructed presentation and
 * fills in only the fields its kind uses. They share the helpers for the bar's share of the scope,
 * a folder's leading indicator, a folder's symbol and the aggregate's title. Nothing here keeps
 * state of its own between calls.
 */
#include "app/model/browse/TreeRowPresentation.h"

#include "app/model/common/CategoryPalette.h"
#include "app/model/common/PlainText.h"
#include "app/model/common/SizeText.h"
#include "app/model/session/FolderCategory.h"
#include "core/platform/LocaleFormat.h"
#include "core/platform/PlatformTexts.h"
#include "core/scan/NodeFlags.h"

#include <algorithm>
#include <cmath>

namespace bytemere {

namespace treeRowPresentation {

namespace {

bool isFaded(NodeFlags flags)
{
    // Masking with the three flags together keeps only those bits, so any nonzero raw value means
    // at least one of inaccessible, dataless or alreadyCounted is set.
    return (flags & NodeFlags {NodeFlags::inaccessible, NodeFlags::dataless, NodeFlags::alreadyCounted}).rawValue != 0;
}

} // namespace

double barFraction(std::int64_t bytes, std::int64_t scopeBytes)
{
    // A scope of zero or fewer bytes gives an empty bar instead of dividing by zero.
    if (scopeBytes < 1) {
        return 0;
    }
    // Example: 300 bytes of a 1200-byte scope give 0.25. 1500 bytes clamp to 1, and a negative
    // count clamps to 0.
    const double fraction = static_cast<double>(bytes) / static_cast<double>(scopeBytes);
    // A folder can outgrow its scope for a moment while sizes arrive; the bar never leaves its track.
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
}

RowIndicator folderIndicator(const DirNode& folder, bool isScanningHere)
{
    // The order decides ties. A folder the scan is in shows the busy marker even once it has
    // bytes. Only an unmeasured folder still at zero bytes is pending, so a measured empty folder
    // gets its category dot.
    if (isScanningHere) {
        return RowIndicator::scanning;
    }
    if (!folder.flags().contains(NodeFlags::measured) && folder.totalBytes() < 1) {
        return RowIndicator::pending;
    }
    return RowIndicator::category;
}

QString folderSymbol(NodeFlags flags)
{
    // Checked in priority order, so a folder carrying several of these flags gets the first match:
    // a dataless package shows the cloud, not the box.
    if (flags.contains(NodeFlags::dataless)) {
        return QStringLiteral("icloud");
    }
    if (flags.contains(NodeFlags::alreadyCounted)) {
        return QStringLiteral("arrow.triangle.branch");
    }
    if (flags.contains(NodeFlags::package)) {
        return QStringLiteral("shippingbox");
    }
    return QStringLiteral("folder");
}

QString smallerFilesTitle(std::int32_t count)
{
    // The aggregate built from a folder's own bytes without a listing passes 0, which gives the
    // title without a number; 42 gives "42 smaller files".
    if (count < 1) {
        return QStringLiteral("Smaller files");
    }
    return QString::number(count) + QStringLiteral(" smaller files");
}

TreeRowPresentation folder(const DirNode& folder, std::int32_t depth, std::int64_t scopeBytes, ReviewState reviewState,
    StagedState stagedState, bool isExpanded, bool isScanningHere)
{
    const NodeFlags flags = folder.flags();
    const bool faded = isFaded(flags);
    const bool measured = flags.contains(NodeFlags::measured);
    const HsbColor color = categoryColor(dominantCategory(folder));
    TreeRowPresentation row;
    row.depth = depth;
    // Packages and folders without content get no chevron, the same test toggling and flattening
    // use.
    row.hasChevron = treeRows::isExpandable(folder);
    row.isExpanded = isExpanded;
    row.indicator = folderIndicator(folder, isScanningHere);
    row.indicatorColor = color;
    row.symbol = folderSymbol(flags);
    row.symbolTone = faded ? RowTone::tertiary : RowTone::secondary;
    row.name = plainText::shownName(folder.name().empty() ? folder.path() : folder.name());
    row.nameTone = faded ? RowTone::secondary : RowTone::primary;
    row.reviewBadge = reviewBadge(reviewState);
    row.stagedBadge = stagedBadge(stagedState);
    // Kept apart from the fraction so that a folder with a few bytes in a huge scope, whose share
    // is nearly 0, still draws a fill while an empty folder draws none.
    row.barHasFill = folder.totalBytes() >= 1;
    row.barFraction = barFraction(folder.totalBytes(), scopeBytes);
    row.barColor = color;
    // An unmeasured folder still at zero bytes shows an ellipsis instead of a zero size. Once it
    // has any bytes its partial total is shown, in the tertiary tone until it is measured.
    row.sizeText = measured || folder.totalBytes() >= 1 ? sizeText(folder.totalBytes()) : QStringLiteral("\u2026");
    row.sizeTone = measured ? RowTone::secondary : RowTone::tertiary;
    row.contentOpacity = reviewState == ReviewState::reviewed ? reviewedOpacity : 1.0;
    // Comes after the size fields on purpose: it overrides the text and tone set above, whatever
    // the measured state.
    if (flags.contains(NodeFlags::inaccessible)) {
        // Zero bytes would be a claim about contents nobody could see.
        row.sizeText = QString::fromUtf8(platform::texts::unreadableShort);
        row.sizeTone = RowTone::tertiary;
        row.sizeHelp = QString::fromUtf8(platform::texts::unreadableSize) + QStringLiteral(". ")
            + QString::fromUtf8(platform::texts::unreadableFolderReason);
    }
    return row;
}

// A file row has no chevron, no review badge and no faded tones; its bar and size text follow the
// same rules as a folder's.
TreeRowPresentation file(
    const CategoryInstance& file, std::int32_t depth, std::int64_t scopeBytes, StagedState stagedState)
{
    const HsbColor color = categoryColor(file.category);
    TreeRowPresentation row;
    row.depth = depth;
    row.indicator = RowIndicator::category;
    row.indicatorColor = color;
    row.symbol = QStringLiteral("doc");
    row.symbolTone = RowTone::secondary;
    row.name = plainText::shownName(file.name);
    row.nameTone = RowTone::primary;
    row.stagedBadge = stagedBadge(stagedState);
    row.barHasFill = file.bytes >= 1;
    row.barFraction = barFraction(file.bytes, scopeBytes);
    row.barColor = color;
    row.sizeText = sizeText(file.bytes);
    row.sizeTone = RowTone::secondary;
    return row;
}

// The aggregate has no leading indicator, and its bar colour comes from the caller, not from a
// category of its own.
TreeRowPresentation smallerFiles(std::int32_t depth, std::int32_t count, std::int64_t bytes, std::int64_t scopeBytes,
    HsbColor color, bool isExpanded, bool canOpen)
{
    TreeRowPresentation row;
    row.depth = depth;
    row.hasChevron = canOpen;
    row.isExpanded = isExpanded;
    row.indicator = RowIndicator::none;
    row.symbol = QStringLiteral("doc.on.doc");
    row.symbolTone = RowTone::tertiary;
    row.name = smallerFilesTitle(count);
    row.nameTone = RowTone::secondary;
    row.barHasFill = bytes >= 1;
    row.barFraction = barFraction(bytes, scopeBytes);
    row.barColor = color;
    row.sizeText = sizeText(bytes);
    row.sizeTone = RowTone::tertiary;
    return row;
}

} // namespace treeRowPresentation
} // namespace bytemere
