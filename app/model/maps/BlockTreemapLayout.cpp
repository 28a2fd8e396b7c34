/*
 * Turns a folder tree into a flat list of treemap boxes. makeFrame gathers a folder's non-empty
 * subfolders and its own files as items sorted largest first, folds items too small to see into
 * one aggregate, and packs the items into the folder's rectangle with squarify. layout walks
 * frames on an explicit stack: it emits a box for each visible item, and for a folder box big
 * enough to subdivide it pushes that folder's frame, so the folder's boxes follow at once. hitTest
 * searches from the end, so nested boxes win over their parents.
 */
#include "app/model/maps/BlockTreemapLayout.h"

#include "app/model/maps/MapCellSafety.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace bytemere::BlockTreemapLayout {
namespace {

// One thing to pack: a subfolder, the folder's loose files, or an aggregate of count folded items,
// sized by bytes.
struct Item {
    enum class Payload : std::uint8_t { dir, aggregate, files };

    std::int64_t bytes = 0;
    Payload payload = Payload::dir;
    const DirNode* dir = nullptr;
    int count = 0;
};

// One folder being laid out: its items with their rectangles, and the next one to turn into a box.
struct Frame {
    const DirNode* folder = nullptr;
    int depth = 0;
    std::vector<Item> items;
    std::vector<QRectF> rects;
    std::size_t next = 0;
};

// Inserts `item` after every item of at least its size: where a stable sort, largest first, puts it.
void insertSorted(std::vector<Item>& items, Item item)
{
    // The greater-than comparison finds the first strictly smaller item, so equal sizes keep the
    // new item after them. Inserting 5 into [9, 5, 3] gives [9, 5, 5, 3], with the new 5 third.
    const auto at = std::upper_bound(items.begin(), items.end(), item.bytes,
        [](std::int64_t bytes, const Item& other) { return bytes > other.bytes; });
    items.insert(at, item);
}

// The items of `folder` in `rect`, sorted and with the tail folded, and their rectangles. Empty when
// the folder holds nothing.
Frame makeFrame(const DirNode& folder, int depth, const QRectF& rect)
{
    Frame frame;
    frame.folder = &folder;
    frame.depth = depth;
    // A folder with no bytes gets an empty frame, which layout pops at once; this also keeps the
    // scale below from dividing by zero.
    if (folder.totalBytes() < 1) {
        return frame;
    }
    std::vector<Item>& items = frame.items;
    items.reserve(folder.children().size() + 2);
    for (const DirNode* child : folder.children()) {
        if (child->totalBytes() >= 1) {
            items.push_back({child->totalBytes(), Item::Payload::dir, child, 0});
        }
    }
    std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.bytes > b.bytes; });
    if (folder.ownBytes() >= 1) {
        // The loose files join after sorting and are placed among the subfolders by size.
        insertSorted(items, {folder.ownBytes(), Item::Payload::files, nullptr, 0});
    }
    if (items.empty()) {
        return frame;
    }

    // The tail below the fold area becomes one aggregate, scaled by the folder's own total.
    const double width = rect.width();
    const double height = rect.height();
    // This is square points per byte of the folder's total. A 100 by 50 rectangle and 10,000 bytes
    // give a scale of 0.5, so any item under 60 bytes falls below the 30-point fold area.
    const double scale = width * height / static_cast<double>(folder.totalBytes());
    // Because the items are sorted largest first, the first small item starts a tail that is
    // entirely small.
    const auto firstSmall = std::find_if(items.begin(), items.end(),
        [scale](const Item& item) { return scale * static_cast<double>(item.bytes) < foldArea; });
    if (firstSmall != items.end()) {
        Item aggregate {0, Item::Payload::aggregate, nullptr, static_cast<int>(items.end() - firstSmall)};
        for (auto it = firstSmall; it != items.end(); ++it) {
            aggregate.bytes += it->bytes;
        }
        items.erase(firstSmall, items.end());
        // The aggregate can outweigh items above the fold, so it is reinserted by size rather than
        // appended.
        insertSorted(items, aggregate);
    }

    // Areas are shares of the kept items' sum rather than of the folder's total, so the boxes fill
    // the rectangle even when the total differs from the sum of the items.
    double sum = 0;
    for (const Item& item : items) {
        sum += static_cast<double>(item.bytes);
    }
    std::vector<double> areas;
    areas.reserve(items.size());
    for (const Item& item : items) {
        areas.push_back(width * height * (static_cast<double>(item.bytes) / sum));
    }
    frame.rects = squarify(areas, rect);
    return frame;
}

std::string aggregateName(int count)
{
    return "\u2026" + std::to_string(count) + " more";
}

} // namespace

void layout(const DirNode& node, int depth, const HeuristicsDatabase& heuristics, std::vector<BlockTreemapCell>& cells,
    const QRectF& rect)
{
    // Each subdivided folder pushes a frame and is finished before its next sibling: pre-order
    // without recursion, so a chain of thousands of single-child folders costs heap, not stack.
    std::vector<Frame> stack;
    stack.push_back(makeFrame(node, depth, rect));
    while (!stack.empty()) {
        Frame& frame = stack.back();
        // A frame is done once every item has been visited; it is then popped and its parent
        // resumes where it stopped.
        const std::size_t count = std::min(frame.items.size(), frame.rects.size());
        if (frame.next >= count) {
            stack.pop_back();
            continue;
        }
        const Item item = frame.items[frame.next];
        const QRectF r = frame.rects[frame.next];
        ++frame.next;
        // A box half a point or less on a side is skipped along with its contents; the negated
        // comparison also skips NaN sizes.
        if (!(r.width() > 0.5) || !(r.height() > 0.5)) {
            continue;
        }
        const DirNode& folder = *frame.folder;
        const int boxDepth = frame.depth;
        switch (item.payload) {
        case Item::Payload::dir: {
            const DirNode& child = *item.dir;
            const QRectF childArea
                = boxDepth == 0 ? r.adjusted(topLevelInset, topLevelInset, -topLevelInset, -topLevelInset) : r;
            // Only a folder with subfolders, that is not a package, and whose child area is at
            // least 26 points each way is divided. A folder holding only loose files never is.
            const bool subdivided = !child.children().empty() && !child.flags().contains(NodeFlags::package)
                && childArea.width() >= minimumChildSide && childArea.height() >= minimumChildSide;
            cells.push_back({r, std::string(child.name()), child.totalBytes(), nodeDominantCategory(child),
                mapCellSafety(child, heuristics), boxDepth, child.id(), BlockTreemapCell::Kind::directory, subdivided});
            if (subdivided) {
                // `frame` is not used past this point: the push may move it.
                stack.push_back(makeFrame(child, boxDepth + 1, childArea));
            }
            break;
        }
        case Item::Payload::files: {
            // The loose-files box takes the folder's id, its dominant category and that category's
            // default safety.
            const FileCategory category = nodeDominantCategory(folder);
            cells.push_back({r, "loose files", folder.ownBytes(), category, defaultSafety(category), boxDepth,
                folder.id(), BlockTreemapCell::Kind::files, false});
            break;
        }
        case Item::Payload::aggregate:
            cells.push_back({r, aggregateName(item.count), item.bytes, FileCategory::other, SafetyClass::unknown,
                boxDepth, std::nullopt, BlockTreemapCell::Kind::aggregate, false});
            break;
        }
    }
}

std::vector<QRectF> squarify(std::span<const double> areas, const QRectF& rect)
{
    // Areas that are never placed keep this empty rectangle at the origin.
    std::vector<QRectF> result(areas.size(), QRectF(0, 0, 0, 0));
    double x = rect.x();
    double y = rect.y();
    double width = rect.width();
    double height = rect.height();
    std::size_t i = 0;
    while (i < areas.size()) {
        // Each row spans the shorter side and grows in thickness along the longer one.
        const double side = std::min(width, height);
        if (!(side > 0.5)) {
            break; // the rest keep their empty rectangles
        }
        const double side2 = side * side;
        double sum = areas[i];
        double largest = areas[i];
        double smallest = areas[i];
        // This is the worst aspect ratio of a one-item row, and items join the row while the ratio
        // does not worsen. For side 10 with areas 50 and 30: one item gives max(2, 0.5) = 2, while
        // both give max(0.78, 2.13) = 2.13, which is worse, so 50 takes a row alone.
        double worst = std::max(side2 / areas[i], areas[i] / side2);
        std::size_t end = i + 1;
        for (; end < areas.size(); ++end) {
            const double a = areas[end];
            const double nextLargest = std::max(largest, a);
            const double nextSmallest = std::min(smallest, a);
            const double nextSum = sum + a;
            const double nextWorst
                = std::max(side2 * nextLargest / (nextSum * nextSum), nextSum * nextSum / (side2 * nextSmallest));
            if (nextWorst > worst) {
                break;
            }
            sum = nextSum;
            largest = nextLargest;
            smallest = nextSmallest;
            worst = nextWorst;
        }
        // Thickness is the row's area over the side it spans, and each item's length is its area
        // over the thickness, so the lengths add up to exactly the side.
        const double thickness = sum / side;
        if (!(thickness > 0) || !std::isfinite(thickness)) {
            // Only zero areas left in this row: they keep empty rectangles and take no room.
            i = end;
            continue;
        }
        // A wide rectangle takes a column at its left edge and a tall one a row at its top; the
        // remaining rectangle shrinks by the thickness.
        if (width >= height) {
            double top = y;
            for (std::size_t k = i; k < end; ++k) {
                const double length = areas[k] / thickness;
                result[k] = QRectF(x, top, thickness, length);
                top += length;
            }
            x += thickness;
            width -= thickness;
        } else {
            double left = x;
            for (std::size_t k = i; k < end; ++k) {
                const double length = areas[k] / thickness;
                result[k] = QRectF(left, y, length, thickness);
                left += length;
            }
            y += thickness;
            height -= thickness;
        }
        i = end;
    }
    return result;
}

std::optional<std::size_t> hitTest(std::span<const BlockTreemapCell> cells, QPointF point)
{
    // `k-- > 0` counts down through the unsigned index without wrapping below zero.
    for (std::size_t k = cells.size(); k-- > 0;) {
        const QRectF& r = cells[k].rect;
        if (point.x() >= r.left() && point.x() < r.right() && point.y() >= r.top() && point.y() < r.bottom()) {
            return k;
        }
    }
    return std::nullopt;
}

} // namespace bytemere::BlockTreemapLayout
