/*
 * Builds the staged-items outline as plain values and works out what each row draws.
 * flattenStagedRows orders the staged entries by size, largest first. After each opened,
 * expandable entry it appends that entry's contents through appendChildren and stagedChildItems,
 * which take child folders from the scan's DirNode tree and files from the session's folder
 * listing, or else from its notable files. A row's path, size, category and symbol come from a
 * switch on its kind, which reads whichever of entry, node or file that kind fills.
 * stagedRowPresentation turns one row into its drawn form: the share bar against the staged total,
 * the tooltip with "~" for home, and, for staged rows, the risk mark, parent path, earlier size
 * and unstage button.
 */
#include "app/model/staging/StagedOutline.h"

#include "app/model/common/CategoryPalette.h"
#include "app/model/common/PlainText.h"
#include "app/model/common/SizeText.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/FolderCategory.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/decisions/HomePath.h"
#include "core/decisions/ReviewMark.h"
#include "core/scan/NodeFlags.h"

#include <algorithm>
#include <cmath>

namespace bytemere {

namespace {

bool isPackage(const DirNode& node)
{
    return node.flags().contains(NodeFlags::package);
}

// Returns the text after the last slash, or the whole path when it has no slash or ends with one:
// "/a/b" gives "b", while "/a/b/" and "b" come back unchanged.
std::string lastComponent(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos || slash + 1 == path.size() ? path : path.substr(slash + 1);
}

// Appends the node's contents at `depth`. Right after each child folder that is expandable and
// recorded in `expanded`, it recurses one level deeper, so an open folder's rows come directly
// beneath it, depth first.
void appendChildren(const DirNode& node, std::int32_t depth, const PathSet& expanded, ScanSessionModel& session,
    std::vector<StagedOutlineItem>& rows)
{
    for (StagedOutlineItem& child : stagedChildItems(node, session, depth)) {
        // Whether the child is open is worked out before the push_back, so nothing reads `child`
        // after it has been moved into `rows`.
        const DirNode* folder = child.kind == StagedOutlineItem::Kind::folder ? child.node : nullptr;
        const bool open = folder != nullptr && child.isExpandable && expanded.contains(folder->path());
        rows.push_back(std::move(child));
        if (open) {
            appendChildren(*folder, depth + 1, expanded, session, rows);
        }
    }
}

} // namespace

std::string StagedOutlineItem::id() const
{
    // Each kind reads the one member it fills: the entry for a staged row, the scan node for a
    // folder, the file record for a file.
    switch (kind) {
    case Kind::staged: return entry->path;
    case Kind::folder: return node->path();
    case Kind::file: return file->path;
    }
    return entry->path;
}

std::int64_t StagedOutlineItem::bytes() const
{
    switch (kind) {
    case Kind::staged: return entry->bytes;
    case Kind::folder: return node->totalBytes();
    case Kind::file: return file->bytes;
    }
    return 0;
}

FileCategory StagedOutlineItem::category() const
{
    switch (kind) {
    case Kind::staged: return entry->category;
    case Kind::folder: return dominantCategory(*node);
    case Kind::file: return file->category;
    }
    return FileCategory::other;
}

QString StagedOutlineItem::symbol() const
{
    switch (kind) {
    case Kind::staged:
        // A staged file gets "doc". A staged directory counts as a package only while the scan
        // still holds its node; without the node it is drawn as a plain folder.
        if (!entry->item.isDirectory) {
            return QStringLiteral("doc");
        }
        return entry->node != nullptr && isPackage(*entry->node) ? QStringLiteral("shippingbox")
                                                                 : QStringLiteral("folder");
    case Kind::folder: return isPackage(*node) ? QStringLiteral("shippingbox") : QStringLiteral("folder");
    case Kind::file: return QStringLiteral("doc");
    }
    return QStringLiteral("doc");
}

bool isStagedExpandable(const DirNode* node)
{
    // A folder with no child folders still opens when its total count is above zero, because
    // stagedChildItems lists its files as rows.
    return node != nullptr && !isPackage(*node) && (!node->children().empty() || node->totalCount() > 0);
}

std::vector<StagedOutlineItem> stagedChildItems(const DirNode& node, ScanSessionModel& session, std::int32_t depth)
{
    std::vector<StagedOutlineItem> items;
    // A package stays closed: it yields no rows, even when the scan holds children for it.
    if (isPackage(node)) {
        return items;
    }
    for (const DirNode* child : node.children()) {
        StagedOutlineItem item;
        item.kind = StagedOutlineItem::Kind::folder;
        item.depth = depth;
        item.isExpandable = isStagedExpandable(child);
        item.node = child;
        items.push_back(std::move(item));
    }
    // Until the folder's listing is in (or when it can't be read), its notable files stand for it.
    SharedFileList files = session.folderListing(node).files;
    // A listing with no file list is the cue to fall back to the scan's notable files for this
    // folder.
    if (!files) {
        files = session.filesInFolder(node);
    }
    for (const CategoryInstance& file : *files) {
        StagedOutlineItem item;
        item.kind = StagedOutlineItem::Kind::file;
        item.depth = depth;
        item.file = file;
        items.push_back(std::move(item));
    }
    // A stable sort by bytes, descending. Folders were pushed before files, so at equal size a
    // folder stays ahead of a file, and equal-sized folders keep the scan's child order.
    std::ranges::stable_sort(items, std::greater<> {}, &StagedOutlineItem::bytes);
    return items;
}

std::vector<StagedOutlineItem> flattenStagedRows(
    const std::vector<StagedEntry>& entries, const PathSet& expanded, ScanSessionModel* session)
{
    // Sorted by position, so each entry is copied once, into its row.
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    // Sorting indices rather than entries means no entry is copied during the sort. Because the
    // sort is stable, entries of equal size keep their staging-list order.
    std::ranges::stable_sort(order, std::greater<> {}, [&](std::size_t i) { return entries[i].bytes; });
    std::vector<StagedOutlineItem> rows;
    rows.reserve(entries.size());
    for (const std::size_t position : order) {
        const StagedEntry& entry = entries[position];
        StagedOutlineItem row;
        row.kind = StagedOutlineItem::Kind::staged;
        row.isExpandable = isStagedExpandable(entry.node);
        // Without a session no entry opens, even one recorded in `expanded`. Opening also requires
        // isExpandable, which guarantees the entry.node that appendChildren dereferences is
        // non-null.
        const bool open = row.isExpandable && session != nullptr && expanded.contains(entry.path);
        row.entry = entry;
        rows.push_back(std::move(row));
        if (open) {
            // Staged rows sit at depth 0, so their contents start at depth 1.
            appendChildren(*entry.node, 1, expanded, *session, rows);
        }
    }
    return rows;
}

QString abbreviatedPath(const std::string& path, const std::string& home)
{
    // An empty or root home abbreviates nothing; with "/" as home, every absolute path would
    // otherwise match it.
    if (home.empty() || home == "/") {
        return plainText::fromBytes(path);
    }
    if (path == home) {
        return QStringLiteral("~");
    }
    // Requiring a slash after the home prefix leaves a sibling with the same prefix alone: with
    // home "/home/u", "/home/u/Docs" becomes "~/Docs", but "/home/ux" stays as it is.
    if (path.size() > home.size() && path.starts_with(home) && path[home.size()] == '/') {
        return QStringLiteral("~") + plainText::fromBytes(std::string_view(path).substr(home.size()));
    }
    return plainText::fromBytes(path);
}

bool sizeChangedSinceStaging(const StagedEntry& entry) noexcept
{
    // The mark carries the staging path, time and size, with the remaining fields at 0 and none,
    // so that the review marks' rule compares the staging-time size against the current bytes.
    const ReviewMark mark {entry.item.path, entry.item.stagedAt, entry.item.bytesAtStaging, 0, std::nullopt};
    return ReviewMark::sizeChangedSignificantly(mark, entry.bytes);
}

double stagedBarFraction(std::int64_t bytes, std::int64_t totalBytes) noexcept
{
    // A total of zero or below gives an empty bar instead of a division. The clamp keeps an entry
    // larger than the total, such as 3 GB against 2 GB, at a full bar.
    if (totalBytes < 1) {
        return 0;
    }
    const double fraction = static_cast<double>(bytes) / static_cast<double>(totalBytes);
    return std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0;
}

StagedRowPresentation stagedRowPresentation(const StagedOutlineItem& row, std::int64_t totalBytes, bool isExpanded,
    const std::optional<StagingModel::Failure>& failure, const std::string& home)
{
    StagedRowPresentation shown;
    shown.depth = row.depth;
    shown.hasChevron = row.isExpandable;
    shown.isExpanded = isExpanded;
    shown.kindSymbol = row.symbol();
    const std::int64_t bytes = row.bytes();
    shown.sizeText = sizeText(bytes);
    shown.barFraction = stagedBarFraction(bytes, totalBytes);
    // Rows of zero bytes draw no fill at all, not just a fill of width 0.
    shown.barHasFill = bytes >= 1;
    HsbColor fill = categoryColor(row.category());
    fill.opacity = 0.85;
    shown.barColor = fill;
    shown.toolTip = abbreviatedPath(row.id(), home);

    if (row.kind == StagedOutlineItem::Kind::staged) {
        const StagedEntry& entry = *row.entry;
        shown.mark = StagedMark::risk;
        shown.riskSymbol = symbolName(entry.risk);
        shown.riskTint = color(entry.risk);
        shown.riskTitle = title(entry.risk);
        // A path with no slash, or one directly under the root, shows "/" as its parent. Otherwise
        // the parent is shown abbreviated with a slash appended: "/home/u/Library/Caches" under
        // home "/home/u" gives "~/Library/" and the name "Caches".
        const auto slash = entry.path.rfind('/');
        const bool atTop = slash == std::string::npos || slash == 0;
        shown.parentText
            = atTop ? QStringLiteral("/") : plainText::shownName(abbreviatedPath(entry.path.substr(0, slash), home));
        if (!shown.parentText.endsWith(QLatin1Char('/'))) {
            shown.parentText += QLatin1Char('/');
        }
        shown.nameText = plainText::shownName(lastComponent(entry.path));
        // The "was" size appears only when sizeChangedSinceStaging reports a marked change.
        if (sizeChangedSinceStaging(entry)) {
            shown.earlierSize = QStringLiteral("was ") + sizeText(entry.item.bytesAtStaging);
        }
        shown.hasUnstageButton = true;
        shown.unstageLabel = QStringLiteral("Unstage ") + shown.nameText;
        if (entry.ruleTitle) {
            shown.toolTip += QLatin1Char('\n') + plainText::fromBytes(*entry.ruleTitle);
        }
        // Only staged rows carry the failure; folder and file rows return below without reading
        // the argument.
        shown.failure = failure;
        return shown;
    }
    shown.mark = StagedMark::categoryDot;
    shown.dotColor = categoryColor(row.category());
    if (row.kind == StagedOutlineItem::Kind::folder) {
        // A folder whose name is empty shows its full path instead.
        shown.nameText = plainText::shownName(row.node->name().empty() ? row.node->path() : row.node->name());
    } else {
        shown.nameText = plainText::shownName(row.file->name);
    }
    return shown;
}

} // namespace bytemere
