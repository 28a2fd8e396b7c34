/*
 * Lays out the icicle chart: each row shows a folder's children left to right as bars sized by
 * their share of the parent's width, one row pitch lower per depth. The walk keeps a stack of
 * frames, one per folder whose row is being filled. openFrame sorts a folder's non-empty children
 * largest first and sets its scale. The main loop emits a bar for each wide enough child and opens
 * that child's frame below it. closeFrame ends the row with a bar for the gathered narrow children
 * and one for the loose files. icicleCells caches the result in an IcicleLayoutStore.
 */
#include "app/model/maps/IcicleLayout.h"

#include "app/model/maps/MapCellSafety.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

namespace bytemere {

namespace {

// One folder whose row is being laid out: its non-empty children by size and where the walk stands.
struct IcicleFrame {
    // cursor is where the next bar starts; gatheredBytes and gatheredCount sum the children too
    // narrow to draw.
    const DirNode* folder = nullptr;
    int depth = 0;
    double y = 0;
    double scale = 0;
    double cursor = 0;
    std::vector<const DirNode*> children;
    std::size_t next = 0;
    std::int64_t gatheredBytes = 0;
    std::int64_t gatheredCount = 0;
};

// Returns the int64 maximum whenever the sum would overflow, so a large aggregate never wraps
// negative.
std::int64_t saturatingAdd(std::int64_t left, std::int64_t right) noexcept
{
    std::int64_t sum = 0;
    return __builtin_add_overflow(left, right, &sum) ? std::numeric_limits<std::int64_t>::max() : sum;
}

// The frame of a folder that gets a row below it; none for a folder that shows nothing below its bar.
std::optional<IcicleFrame> openFrame(const DirNode& folder, int depth, int maxDepth, double x, double width)
{
    // No row goes below a folder when the depth budget is used up, its bar is narrower than
    // minDescendWidth (or NaN), it is empty, or it is a package.
    if (depth >= maxDepth || !(width >= icicle::minDescendWidth) || folder.totalBytes() < 1
        || folder.flags().contains(NodeFlags::package)) {
        return std::nullopt;
    }
    IcicleFrame frame;
    frame.folder = &folder;
    frame.depth = depth;
    // Depth d sits d row pitches from the top, so the scope's children, at depth 0, start at y =
    // 0.
    frame.y = depth * icicle::rowPitch;
    frame.cursor = x;
    double childBytes = 0;
    for (const DirNode* child : folder.children()) {
        if (child->totalBytes() >= 1) {
            frame.children.push_back(child);
            childBytes += static_cast<double>(child->totalBytes());
        }
    }
    if (frame.children.empty()) {
        return std::nullopt;
    }
    std::stable_sort(frame.children.begin(), frame.children.end(),
        [](const DirNode* left, const DirNode* right) { return left->totalBytes() > right->totalBytes(); });
    // While a scan streams in, a folder's total can trail its children's for a moment; dividing by the
    // larger keeps every bar inside its parent's span.
    const double contents = childBytes + static_cast<double>(std::max<std::int64_t>(folder.ownBytes(), 0));
    // For example, width 300, total 1,000 bytes, children of 600 and 300 and own files of 100 give
    // a scale of 0.3: bars of 180 and 90 and loose files of 30.
    frame.scale = width / std::max(static_cast<double>(folder.totalBytes()), contents);
    return frame;
}

void closeFrame(const IcicleFrame& frame, std::vector<IcicleCell>& cells)
{
    double cursor = frame.cursor;
    // The aggregate follows the last drawn child, and its width advances the cursor even when it
    // is too narrow to draw, so the loose files keep their offset.
    if (frame.gatheredBytes >= 1) {
        const double width = frame.scale * static_cast<double>(frame.gatheredBytes);
        if (width >= icicle::minAggregateWidth) {
            cells.push_back(IcicleCell {QRectF(cursor, frame.y, width, icicle::barHeight),
                "\xE2\x80\xA6" + std::to_string(frame.gatheredCount) + " more", frame.gatheredBytes,
                FileCategory::other, SafetyClass::unknown, frame.depth, std::nullopt, IcicleCell::Kind::aggregate});
        }
        cursor += width;
    }
    const DirNode& folder = *frame.folder;
    if (folder.ownBytes() >= 1) {
        const double width = frame.scale * static_cast<double>(folder.ownBytes());
        if (width >= icicle::minBarWidth) {
            const FileCategory category = nodeDominantCategory(folder);
            cells.push_back(
                IcicleCell {QRectF(cursor, frame.y, width, icicle::barHeight), "loose files", folder.ownBytes(),
                    category, defaultSafety(category), frame.depth, folder.id(), IcicleCell::Kind::files});
        }
    }
}

int rowsFor(double height) noexcept
{
    // Counts the whole row pitches that fit the height; a height of 2.5 pitches gives two rows.
    // NaN, tiny or negative heights give one row, and huge ones are clamped to int's maximum.
    const double rows = std::floor(height / icicle::rowPitch);
    if (!(rows >= 1)) {
        return 1;
    }
    return rows < std::numeric_limits<int>::max() ? static_cast<int>(rows) : std::numeric_limits<int>::max();
}

} // namespace

std::vector<IcicleCell> layoutIcicle(
    const DirNode& scope, const HeuristicsDatabase& heuristics, double width, double height)
{
    std::vector<IcicleCell> cells;
    cells.reserve(icicle::reservedCells);
    layoutIcicleLevel(scope, 0, rowsFor(height), heuristics, cells, 0, width);
    return cells;
}

void layoutIcicleLevel(const DirNode& node, int depth, int maxDepth, const HeuristicsDatabase& heuristics,
    std::vector<IcicleCell>& cells, double x, double width)
{
    std::vector<IcicleFrame> stack;
    if (std::optional<IcicleFrame> frame = openFrame(node, depth, maxDepth, x, width)) {
        stack.push_back(std::move(*frame));
    }
    while (!stack.empty()) {
        IcicleFrame& top = stack.back();
        // After the last child the row is finished with its aggregate and loose-files bars, and
        // then the parent frame resumes.
        if (top.next == top.children.size()) {
            closeFrame(top, cells);
            stack.pop_back();
            continue;
        }
        const DirNode& child = *top.children[top.next++];
        const double childWidth = top.scale * static_cast<double>(child.totalBytes());
        // Narrow children, NaN widths included, are gathered and get no frame. Because widths fall
        // with the sorted sizes, once one child is narrow all the rest are too.
        if (!(childWidth >= icicle::minBarWidth)) {
            top.gatheredBytes = saturatingAdd(top.gatheredBytes, child.totalBytes());
            ++top.gatheredCount;
            continue;
        }
        const double childX = top.cursor;
        const int childDepth = top.depth + 1;
        // The bar belongs to the row of the frame it sits in, so its depth is top.depth, while its
        // own children go one row lower.
        cells.push_back(IcicleCell {QRectF(childX, top.y, childWidth, icicle::barHeight), std::string(child.name()),
            child.totalBytes(), nodeDominantCategory(child), mapCellSafety(child, heuristics), top.depth, child.id(),
            IcicleCell::Kind::directory});
        top.cursor += childWidth;
        // `top` is not used past this point: pushing may move the frames.
        if (std::optional<IcicleFrame> frame = openFrame(child, childDepth, maxDepth, childX, childWidth)) {
            stack.push_back(std::move(*frame));
        }
    }
}

const IcicleCell* icicleCellAt(const std::vector<IcicleCell>& cells, double x, double y)
{
    // Returns the first bar in list order that holds the point, with left and top edges inclusive
    // and right and bottom edges exclusive.
    for (const IcicleCell& cell : cells) {
        const QRectF& rect = cell.rect;
        if (x >= rect.left() && x < rect.right() && y >= rect.top() && y < rect.bottom()) {
            return &cell;
        }
    }
    return nullptr;
}

const std::vector<IcicleCell>& icicleCells(IcicleLayoutStore& store, const DirNode* scope,
    const HeuristicsDatabase& heuristics, QSizeF size, std::int64_t treeVersion, std::uint64_t scanIdentity)
{
    // A static empty list lets a missing scope or a too-small canvas return a reference without
    // touching the cache.
    static const std::vector<IcicleCell> none;
    if (scope == nullptr || !(size.width() > icicle::minCanvas) || !(size.height() > icicle::minCanvas)) {
        return none;
    }
    // The size is compared exactly because QSizeF's own comparison is fuzzy; any change of scope,
    // version, size or scan lays the chart out afresh.
    if (store.scopeID == scope->id() && store.version == treeVersion && store.size.width() == size.width()
        && store.size.height() == size.height() && store.scanIdentity == scanIdentity) {
        return store.cached;
    }
    store.scopeID = scope->id();
    store.version = treeVersion;
    store.size = size;
    store.scanIdentity = scanIdentity;
    store.cached = layoutIcicle(*scope, heuristics, size.width(), size.height());
    ++store.layoutCount;
    return store.cached;
}

} // namespace bytemere
