/*
 * Reads one folder level for the Voronoi map. Children with bytes are sorted largest first; the
 * first `limit` become items with their own cell info, and the rest are summed into one gathering
 * item. nestSource packs the same choice as plain values for a nested level. The two signatures
 * reduce items and polygons to text that changes only when sizes or vertices move by coarse steps.
 */
#include "app/model/maps/VoronoiItems.h"

#include "app/model/maps/MapCellSafety.h"

#include <algorithm>
#include <cmath>

namespace bytemere::VoronoiItems {

namespace {

// The integer part of `value` in decimal; values beyond 64 bits are clamped, not undefined.
std::string truncatedText(double value)
{
    // The limit lies just below the int64 range, so the cast below stays defined. NaN fails the
    // comparison as well and becomes 0.
    constexpr double limit = 9.2e18;
    if (!(std::abs(value) < limit)) {
        value = std::isnan(value) ? 0 : std::copysign(limit, value);
    }
    return std::to_string(static_cast<std::int64_t>(std::trunc(value)));
}

} // namespace

Choice choose(const DirNode& folder, int limit, const HeuristicsDatabase& heuristics)
{
    Choice result;
    std::vector<const DirNode*> children;
    children.reserve(folder.children().size());
    for (const DirNode* child : folder.children()) {
        // Children without bytes are left out of both the heads and the gathering item's count.
        if (child->totalBytes() >= 1) {
            children.push_back(child);
        }
    }
    // A stable sort keeps tree order for equal sizes, so the same tree gives the same item order
    // on every call.
    std::stable_sort(children.begin(), children.end(),
        [](const DirNode* left, const DirNode* right) { return left->totalBytes() > right->totalBytes(); });

    // A negative limit counts as 0 and gathers every child. With 7 children and limit 5, there are
    // 5 heads and a gathering item for 2.
    const std::size_t headCount = std::min(children.size(), static_cast<std::size_t>(std::max(limit, 0)));
    for (std::size_t i = 0; i < headCount; ++i) {
        const DirNode* head = children[i];
        const auto id = static_cast<std::int64_t>(head->id());
        result.items.push_back(VoronoiItem {id, std::max(static_cast<double>(head->totalBytes()), 1.0)});
        // Infos are keyed by the item id. Folder ids are unsigned 32-bit values and so never
        // negative, which means they cannot collide with gatheringID.
        result.infos.insert_or_assign(id, headInfo(*head, heuristics));
        result.heads.push_back(head);
    }
    std::int64_t tailBytes = 0;
    for (std::size_t i = headCount; i < children.size(); ++i) {
        tailBytes += children[i]->totalBytes();
    }
    // There is no gathering item when every child is a head: 3 children with limit 5 give exactly
    // 3 items.
    if (tailBytes >= 1) {
        const auto tailCount = static_cast<std::int64_t>(children.size() - headCount);
        result.items.push_back(VoronoiItem {gatheringID, static_cast<double>(tailBytes)});
        result.infos.insert_or_assign(gatheringID, tailInfo(tailCount, tailBytes));
    }
    return result;
}

VoronoiMapCellInfo headInfo(const DirNode& node, const HeuristicsDatabase& heuristics)
{
    return VoronoiMapCellInfo {std::string(node.name()), nodeDominantCategory(node), mapCellSafety(node, heuristics),
        node.totalBytes(), node.id(), node.path(), false};
}

VoronoiMapCellInfo tailInfo(std::int64_t count, std::int64_t bytes)
{
    return VoronoiMapCellInfo {"\xE2\x80\xA6"
                               "and "
            + std::to_string(count) + " more",
        FileCategory::other, SafetyClass::unknown, bytes, std::nullopt, std::nullopt, true};
}

std::optional<NestSource> nestSource(const DirNode* node, int limit, const HeuristicsDatabase& heuristics)
{
    // Packages are never nested.
    if (node == nullptr || node->flags().contains(NodeFlags::package)) {
        return std::nullopt;
    }
    const auto withBytes = std::count_if(node->children().begin(), node->children().end(),
        [](const DirNode* child) { return child->totalBytes() >= 1; });
    // This count comes before choose, so a folder that cannot give two cells costs no sort.
    if (withBytes < 2) {
        return std::nullopt;
    }
    Choice choice = choose(*node, limit, heuristics);
    // Limit 0 gives only the gathering item, so no nesting. Limit 1 gives one head plus the
    // gathering item, which is enough.
    if (choice.items.size() < 2) {
        return std::nullopt;
    }
    return NestSource {node->id(), std::move(choice.items), std::move(choice.infos)};
}

std::string itemsSignature(const std::vector<VoronoiItem>& items)
{
    std::string text;
    for (const VoronoiItem& item : items) {
        if (!text.empty()) {
            text += ',';
        }
        text += std::to_string(item.id);
        text += ':';
        // Masses are divided by 4096 and truncated, so 4096 and 8191 bytes both give "1".
        text += truncatedText(item.mass / 4096);
    }
    return text;
}

std::string polygonSignature(const Polygon& polygon)
{
    std::string text;
    for (const Point& vertex : polygon) {
        if (!text.empty()) {
            text += ';';
        }
        // Coordinates are quartered and truncated. An x of 10 or of 11.9 both give "2", so small
        // moves within a 4-point step leave the text unchanged.
        text += truncatedText(vertex.x * 0.25);
        text += ',';
        text += truncatedText(vertex.y * 0.25);
    }
    return text;
}

} // namespace bytemere::VoronoiItems
