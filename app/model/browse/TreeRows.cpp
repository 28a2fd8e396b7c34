/*
 * Builds the outline's rows as runs: a folder or aggregate row is a run of its own, and
 * consecutive files of one list form a single run that points at its first file, so a row is
 * worked out from a run's start and an offset instead of being stored. flattenRows walks the open
 * folders depth first, merging each folder's subfolders and files largest first and folding many
 * small files into an aggregate row; the rows hold the shared file lists their runs point into.
 * find locates a row by its id, without and with a size hint. commonRows measures the rows two
 * versions share at the front and at the back, so only the middle needs announcing. rowPath and
 * targetRowID map between row ids, paths and inspector targets.
 */
#include "app/model/browse/TreeRows.h"

#include "core/scan/NodeFlags.h"
#include "core/taxonomy/HashCombine.h"

#include <algorithm>
#include <numeric>
#include <span>

namespace bytemere {

// A file row without a file pointer yields an id with an empty path; every kind the switch does
// not return for becomes an aggregate id keyed by its folder.
TreeRowID TreeRowItem::id() const
{
    switch (kind) {
    case Kind::folder: return TreeRowID::node(folderID);
    case Kind::file: return TreeRowID::file(file != nullptr ? file->path : std::string());
    case Kind::smallerFiles: break;
    }
    return TreeRowID::smaller(folderID);
}

// Compares in place instead of building an id, which for a file row would copy its path.
bool TreeRowItem::hasID(const TreeRowID& id) const
{
    switch (kind) {
    case Kind::folder: return id.kind == TreeRowID::Kind::node && id.folderID == folderID;
    case Kind::file: return id.kind == TreeRowID::Kind::file && file != nullptr && id.path == file->path;
    case Kind::smallerFiles: break;
    }
    return id.kind == TreeRowID::Kind::smaller && id.folderID == folderID;
}

// File rows are the same when they point at the same entry or, from different lists, at entries
// with equal paths. Folder and aggregate rows compare by folder id alone, so a row whose sizes
// changed still counts as the same row.
bool TreeRowItem::sameRow(const TreeRowItem& other) const
{
    if (kind != other.kind) {
        return false;
    }
    if (kind == Kind::file) {
        return file == other.file || (file != nullptr && other.file != nullptr && file->path == other.file->path);
    }
    return folderID == other.folderID;
}

// Sums the bytes of the listing from `first` to its end. Example: files of 500, 200, 40 and 10
// bytes from 2 on give 50; a null listing or a start past the end give 0.
std::int64_t TreeRowSource::bytesFrom(const SharedFileList& listing, std::size_t first)
{
    if (!listing || first >= listing->size()) {
        return 0;
    }
    return std::accumulate(listing->begin() + static_cast<std::ptrdiff_t>(first), listing->end(), std::int64_t {0},
        [](std::int64_t sum, const CategoryInstance& file) { return sum + file.bytes; });
}

// Only a file run differs along its length; a folder or aggregate run gives the same item at every
// offset.
TreeRowItem TreeRowRun::row(std::size_t offset) const
{
    TreeRowItem item = first;
    if (item.kind == TreeRowItem::Kind::file) {
        item.file += offset;
    }
    return item;
}

// upper_bound finds the first run starting after `row`, and the run before it holds the row.
// Example: runs starting at 0, 1 and 5 put row 3 in the run starting at 1, at offset 2. `row` must
// be below size(), or there is no run before.
TreeRowItem TreeRows::at(std::size_t row) const
{
    const auto after = std::upper_bound(
        runs.begin(), runs.end(), row, [](std::size_t at, const TreeRowRun& run) { return at < run.start; });
    const TreeRowRun& run = *(after - 1);
    return run.row(row - run.start);
}

namespace {

// Whether `path` names an entry directly in the folder whose files start with `sample`'s folder part.
bool sameFolder(std::string_view path, std::string_view sample)
{
    // Example: "/a/b/c.txt" and "/a/b/d.txt" match. "/a/bc/d.txt" fails because its character at
    // the slash's position is not a separator, and "/a/b/x/d.txt" fails on its later slash.
    const std::size_t slash = path.rfind('/');
    return slash != std::string_view::npos && sample.size() > slash && sample[slash] == '/'
        && sample.substr(0, slash) == path.substr(0, slash) && sample.find('/', slash + 1) == std::string_view::npos;
}

// The offset of the file at `path` in a run; nullopt when the run does not hold it.
std::optional<std::size_t> findFile(
    const TreeRowRun& run, const std::string& path, std::optional<std::int64_t> fileBytes)
{
    // With a size the search narrows to the files of exactly that size, which sit together because
    // the list runs largest first. With names ordered it then narrows by binary search to at most
    // one name. The path check below confirms the candidate in every case.
    const std::span<const CategoryInstance> files(run.first.file, run.length);
    auto from = files.begin();
    auto to = files.end();
    if (fileBytes) {
        // Largest first: the files of this size sit together.
        from = std::partition_point(from, to, [&](const CategoryInstance& file) { return file.bytes > *fileBytes; });
        to = std::partition_point(from, to, [&](const CategoryInstance& file) { return file.bytes >= *fileBytes; });
        if (run.namesOrdered) {
            const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
            from = std::lower_bound(from, to, name,
                [](const CategoryInstance& file, std::string_view wanted) { return file.name < wanted; });
            to = from == to ? to : from + 1;
        }
    }
    const auto found = std::find_if(from, to, [&](const CategoryInstance& file) { return file.path == path; });
    if (found == to) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(found - files.begin());
}

} // namespace

// Linear in the runs. A folder or aggregate id can only match a run's first item. A file id skips
// the runs of other folders by their first file's path, then searches inside; without a size hint
// that search goes through the whole run.
std::optional<std::size_t> TreeRows::find(const TreeRowID& id, std::optional<std::int64_t> fileBytes) const
{
    for (const TreeRowRun& run : runs) {
        if (id.kind != TreeRowID::Kind::file) {
            if (run.first.hasID(id)) {
                return run.start;
            }
            continue;
        }
        if (run.first.kind != TreeRowItem::Kind::file || run.first.file == nullptr
            || !sameFolder(id.path, run.first.file->path)) {
            continue;
        }
        if (const std::optional<std::size_t> offset = findFile(run, id.path, fileBytes)) {
            return run.start + *offset;
        }
    }
    return std::nullopt;
}

// Empty runs are never stored, and each run starts where the rows so far end, which keeps the
// starts ascending and gap-free for at().
void TreeRows::append(const TreeRowItem& item, std::size_t length, bool namesOrdered)
{
    if (length == 0) {
        return;
    }
    runs.push_back({item, length, size(), namesOrdered});
}

// Shifts the incoming runs past the rows already here and takes over their lists, so their file
// pointers stay held.
void TreeRows::append(TreeRows&& other)
{
    const std::size_t base = size();
    for (TreeRowRun& run : other.runs) {
        run.start += base;
        runs.push_back(run);
    }
    for (SharedFileList& listing : other.listings) {
        listings.push_back(std::move(listing));
    }
}

// Each run keeps its part before `from` and its part after the removed range, and append
// recomputes the starts so later rows close the gap. Example: a run at 10 of length 10 without
// rows 12 to 14 keeps 2 rows, then the 5 from offset 5 on. Every list is kept.
TreeRows TreeRows::without(std::size_t from, std::size_t count) const
{
    TreeRows kept;
    kept.listings = listings;
    const std::size_t to = from + count;
    for (const TreeRowRun& run : runs) {
        const std::size_t end = run.start + run.length;
        if (run.start < from) {
            kept.append(run.first, std::min(end, from) - run.start, run.namesOrdered);
        }
        if (end > to) {
            const std::size_t skipped = run.start < to ? to - run.start : 0;
            kept.append(run.row(skipped), run.length - skipped, run.namesOrdered);
        }
    }
    return kept;
}

namespace treeRows {

namespace {

TreeRowItem folderItem(const DirNode& folder, std::int32_t depth)
{
    TreeRowItem item;
    item.kind = TreeRowItem::Kind::folder;
    item.depth = depth;
    item.folderID = folder.id();
    item.node = &folder;
    return item;
}

TreeRowItem fileItem(const CategoryInstance& file, std::int32_t depth)
{
    TreeRowItem item;
    item.kind = TreeRowItem::Kind::file;
    item.depth = depth;
    item.file = &file;
    return item;
}

TreeRowItem smallerItem(const DirNode& folder, std::int32_t depth, std::int32_t count, std::int64_t bytes)
{
    TreeRowItem item;
    item.kind = TreeRowItem::Kind::smallerFiles;
    item.depth = depth;
    item.folderID = folder.id();
    item.count = count;
    item.bytes = bytes;
    item.node = &folder;
    return item;
}

// The position of the first file of at most `bytes`, from `from` on (the files come largest first).
std::size_t firstNotLarger(const FileList& files, std::size_t from, std::size_t to, std::int64_t bytes)
{
    const auto begin = files.begin() + static_cast<std::ptrdiff_t>(from);
    const auto end = files.begin() + static_cast<std::ptrdiff_t>(to);
    return static_cast<std::size_t>(std::partition_point(begin, end, [bytes](const CategoryInstance& file) {
        return file.bytes > bytes;
    }) - files.begin());
}

// Depth first: a row is followed by its opened contents before its next sibling. An aggregate row
// is followed by its small files when opened, and a folder row by its subtree when open and
// expandable.
void flattenInto(const DirNode& folder, std::int32_t depth, const FolderIDSet& expanded,
    const FolderIDSet& expandedSmaller, const std::optional<std::string>& scanPosition, TreeRowSource& source,
    TreeRows& rows)
{
    TreeRows items = childItems(folder, depth, source);
    for (SharedFileList& listing : items.listings) {
        rows.listings.push_back(std::move(listing));
    }
    for (const TreeRowRun& run : items.runs) {
        TreeRowItem item = run.first;
        switch (item.kind) {
        case TreeRowItem::Kind::smallerFiles:
            rows.append(item);
            // Only aggregates built from a full listing have a count; those made from a folder's
            // own bytes carry 0 and have nothing to list.
            if (item.count >= 1 && expandedSmaller.contains(item.folderID)) {
                rows.append(smallerFileItems(*item.node, depth + 1, source));
            }
            break;
        case TreeRowItem::Kind::file: rows.append(item, run.length, run.namesOrdered); break;
        case TreeRowItem::Kind::folder: {
            const DirNode& child = *item.node;
            const bool isOpen = expanded.contains(child.id());
            // Set on the copy appended here, since the run from childItems does not know the scan
            // position or which folders are open.
            item.isScanningHere = isScanningHere(child, scanPosition, isOpen);
            rows.append(item);
            if (isOpen && isExpandable(child)) {
                flattenInto(child, depth + 1, expanded, expandedSmaller, scanPosition, source, rows);
            }
            break;
        }
        }
    }
}

} // namespace

// A folder has content when it has subfolders or its total count is at least one.
bool hasContent(const DirNode& folder)
{
    return !folder.children().empty() || folder.totalCount() >= 1;
}

bool isExpandable(const DirNode& folder)
{
    return !folder.flags().contains(NodeFlags::package) && hasContent(folder);
}

TreeRows childItems(const DirNode& folder, std::int32_t depth, TreeRowSource& source)
{
    // Stable, so subfolders of equal size keep the order children() gives them.
    std::vector<const DirNode*> folders(folder.children().begin(), folder.children().end());
    std::stable_sort(folders.begin(), folders.end(),
        [](const DirNode* left, const DirNode* right) { return left->totalBytes() > right->totalBytes(); });

    TreeRows items;
    SharedFileList files;
    std::size_t shown = 0; // files[0, shown) are shown one by one
    bool namesOrdered = false;
    std::optional<TreeRowItem> aggregate;
    if (SharedFileList listing = source.listing(folder)) {
        const std::size_t count = listing->size();
        // The threshold minus one finds the first file below the threshold. Every file is shown
        // when the folder has no subfolders and all its files are small, or when the small ones
        // are within mostUnfoldedSmallFiles; otherwise only the larger ones are shown, and the
        // small ones become an aggregate row with their count and bytes.
        const std::size_t firstSmall = firstNotLarger(*listing, 0, count, smallFileThreshold - 1);
        const std::size_t smallCount = count - firstSmall;
        const bool showAll = (folder.children().empty() && firstSmall == 0) || smallCount <= mostUnfoldedSmallFiles;
        shown = showAll ? count : firstSmall;
        if (!showAll) {
            aggregate = smallerItem(
                folder, depth, static_cast<std::int32_t>(smallCount), source.bytesFrom(listing, firstSmall));
        }
        files = std::move(listing);
        namesOrdered = true;
    } else {
        // Without a listing only the notable files are shown, and the folder's own bytes they do
        // not account for become an aggregate with no count. A null list is replaced by an empty
        // one so the merge below can always read it.
        files = source.notableFiles(folder);
        if (!files) {
            files = std::make_shared<const FileList>();
        }
        std::int64_t listed = 0;
        for (const CategoryInstance& file : *files) {
            listed += file.bytes;
        }
        shown = files->size();
        const std::int64_t rest = folder.ownBytes() - listed;
        if (rest >= 1) {
            aggregate = smallerItem(folder, depth, 0, rest);
        }
    }

    // Largest first; a folder comes before the files of its size.
    std::size_t next = 0;
    // Each call appends files[next, to) as one run. Before each subfolder go the files larger than
    // it, so a file exactly the folder's size comes after the folder.
    const auto appendFiles = [&](std::size_t to) {
        if (to > next) {
            items.append(fileItem((*files)[next], depth), to - next, namesOrdered);
            next = to;
        }
    };
    for (const DirNode* child : folders) {
        appendFiles(firstNotLarger(*files, next, shown, child->totalBytes()));
        items.append(folderItem(*child, depth));
    }
    appendFiles(shown);
    if (aggregate) {
        items.append(*aggregate);
    }
    // An empty list is not kept: no run points into it.
    if (!files->empty()) {
        items.listings.push_back(std::move(files));
    }
    return items;
}

// Nothing without a listing or without small files; otherwise every small file as one run in
// listing order, marked as names-ordered for find.
TreeRows smallerFileItems(const DirNode& folder, std::int32_t depth, TreeRowSource& source)
{
    TreeRows items;
    SharedFileList listing = source.listing(folder);
    if (!listing) {
        return items;
    }
    const std::size_t firstSmall = firstNotLarger(*listing, 0, listing->size(), smallFileThreshold - 1);
    if (firstSmall < listing->size()) {
        items.append(fileItem((*listing)[firstSmall], depth), listing->size() - firstSmall, true);
        items.listings.push_back(std::move(listing));
    }
    return items;
}

// A folder at exactly the scan position is always marked. A position inside a folder marks it only
// while closed; an open folder leaves the mark to the rows below it.
bool isScanningHere(const DirNode& folder, const std::optional<std::string>& scanPosition, bool isExpanded)
{
    if (!scanPosition) {
        return false;
    }
    const std::string& path = folder.path();
    if (*scanPosition == path) {
        return true;
    }
    if (isExpanded || path.empty()) {
        return false;
    }
    // "/" is its own prefix; every other folder's prefix is its path and a separator.
    const std::string_view position = *scanPosition;
    if (path.back() == '/') {
        return position.starts_with(path);
    }
    // Example: "/a/b" matches a position of "/a/b/x" but not "/a/bc/x", whose character after the
    // prefix is not a separator.
    return position.size() > path.size() && position.starts_with(path) && position[path.size()] == '/';
}

TreeRows flattenRows(const DirNode& scope, const FolderIDSet& expanded, const FolderIDSet& expandedSmaller,
    const std::optional<std::string>& scanPosition, TreeRowSource& source)
{
    TreeRows rows;
    flattenInto(scope, 0, expanded, expandedSmaller, scanPosition, source, rows);
    return rows;
}

namespace {

// Walks the rows of an outline run by run, from the front or from the back.
class RowCursor {
public:
    // Walking from the back reverses both the order of the runs and the offsets within a run.
    RowCursor(const TreeRows& rows, bool fromBack)
        : rows_(rows)
        , fromBack_(fromBack)
    {
    }

    [[nodiscard]] bool atEnd() const { return taken_ >= rows_.runs.size(); }
    [[nodiscard]] const TreeRowRun& run() const
    {
        return rows_.runs[fromBack_ ? rows_.runs.size() - 1 - taken_ : taken_];
    }
    // Rows left in the current run.
    [[nodiscard]] std::size_t left() const { return run().length - offset_; }
    // The row `ahead` rows further on, in the walk's direction, within the current run.
    [[nodiscard]] const CategoryInstance* file(std::size_t ahead) const
    {
        const TreeRowRun& current = run();
        return fromBack_ ? current.first.file + (current.length - 1 - offset_ - ahead)
                         : current.first.file + offset_ + ahead;
    }
    // `rows` must not exceed left(); the cursor moves on to the next run only when the current one
    // is used up exactly.
    void advance(std::size_t rows)
    {
        offset_ += rows;
        if (offset_ == run().length) {
            ++taken_;
            offset_ = 0;
        }
    }

private:
    const TreeRows& rows_;
    bool fromBack_;
    std::size_t taken_ = 0;
    std::size_t offset_ = 0;
};

// How many rows `before` and `after` share walking from one end, up to `most`.
std::size_t sharedRows(RowCursor before, RowCursor after, std::size_t most, std::size_t pathComparisons)
{
    std::size_t shared = 0;
    while (shared < most && !before.atEnd() && !after.atEnd()) {
        const TreeRowItem& left = before.run().first;
        const TreeRowItem& right = after.run().first;
        if (left.kind != TreeRowItem::Kind::file || right.kind != TreeRowItem::Kind::file) {
            if (!left.sameRow(right)) {
                break;
            }
            ++shared;
            before.advance(1);
            after.advance(1);
            continue;
        }
        const std::size_t span = std::min({before.left(), after.left(), most - shared});
        std::size_t same = 0;
        if (before.file(0) == after.file(0)) {
            same = span; // one list: the same files follow
        } else {
            while (same < span && pathComparisons > 0 && before.file(same)->path == after.file(same)->path) {
                ++same;
                --pathComparisons;
            }
        }
        shared += same;
        // A span that did not match to its end ends the shared stretch; a full match moves both
        // cursors on into their next runs.
        if (same < span) {
            break;
        }
        before.advance(same);
        after.advance(same);
    }
    return shared;
}

} // namespace

// The suffix walk is capped at what the prefix left of the shorter version, so the two never
// overlap. Example: 10 rows before and 12 after with a prefix of 4 allow a suffix of at most 6.
// Each walk gets its own budget of path comparisons.
CommonRows commonRows(const TreeRows& before, const TreeRows& after, std::size_t pathComparisons)
{
    const std::size_t shorter = std::min(before.size(), after.size());
    const std::size_t prefix = sharedRows(RowCursor(before, false), RowCursor(after, false), shorter, pathComparisons);
    const std::size_t suffix
        = sharedRows(RowCursor(before, true), RowCursor(after, true), shorter - prefix, pathComparisons);
    return {prefix, suffix};
}

// A folder row's path needs its node, and is nullopt once the folder is gone; an aggregate row has
// no path.
std::optional<std::string> rowPath(const TreeRowID& id, const std::function<const DirNode*(std::uint32_t)>& nodeForID)
{
    switch (id.kind) {
    case TreeRowID::Kind::node:
        if (const DirNode* node = nodeForID(id.folderID)) {
            return node->path();
        }
        return std::nullopt;
    case TreeRowID::Kind::file: return id.path;
    case TreeRowID::Kind::smaller: break;
    }
    return std::nullopt;
}

// A node id wins; a directory without one has no row to select; anything else maps to a file row
// by its path.
std::optional<TreeRowID> targetRowID(const std::optional<InspectorTarget>& target)
{
    if (!target) {
        return std::nullopt;
    }
    if (target->nodeID) {
        return TreeRowID::node(*target->nodeID);
    }
    if (target->isDirectory) {
        return std::nullopt;
    }
    return TreeRowID::file(target->path);
}

} // namespace treeRows
} // namespace bytemere

// Mixes the kind with the one field that identifies each kind: the path for a file id, the folder
// id for the others.
std::size_t std::hash<bytemere::TreeRowID>::operator()(const bytemere::TreeRowID& id) const noexcept
{
    std::size_t seed = std::hash<std::uint8_t> {}(static_cast<std::uint8_t>(id.kind));
    if (id.kind == bytemere::TreeRowID::Kind::file) {
        bytemere::hashCombine(seed, std::hash<std::string> {}(id.path));
    } else {
        bytemere::hashCombine(seed, std::hash<std::uint32_t> {}(id.folderID));
    }
    return seed;
}
