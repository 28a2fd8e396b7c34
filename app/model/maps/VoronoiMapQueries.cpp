/*
 * Linear scans over the drawable cells that rely on their order and depths. Nested cells follow
 * their parent, so scanning backwards finds the deepest hit. The depth comparison picks the
 * deepest folder that holds a path.
 */
#include "app/model/maps/VoronoiMapQueries.h"

#include "app/model/session/ScanSessionModel.h"

#include <algorithm>
#include <string>

namespace bytemere::VoronoiMapQueries {

std::optional<std::size_t> hitTest(const std::vector<VoronoiMapCell>& cells, Point point)
{
    for (std::size_t index = cells.size(); index > 0; --index) {
        if (polygonContains(cells[index - 1].polygon, point)) {
            return index - 1;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> cellForScanPath(const std::vector<VoronoiMapCell>& cells, std::string_view path)
{
    std::optional<std::size_t> best;
    for (std::size_t index = 0; index < cells.size(); ++index) {
        const VoronoiMapCell& cell = cells[index];
        if (!cell.info.path) {
            continue;
        }
        const std::string& folder = *cell.info.path;
        // A prefix only counts at a slash boundary: folder /a/b holds /a/b/c but not /a/bc.
        const bool holds
            = path == folder || (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
        // The strict comparison keeps the first cell among cells of equal depth.
        if (holds && (!best || cell.depth > cells[*best].depth)) {
            best = index;
        }
    }
    return best;
}

DirNode* nodeForCell(const VoronoiMapCell& cell, const ScanSessionModel& session)
{
    if (!cell.info.nodeID || !cell.info.path) {
        return nullptr;
    }
    DirNode* node = session.nodeForID(*cell.info.nodeID);
    // The stored path is compared as well, so a reused id that now names another folder gives
    // nullptr.
    return node != nullptr && node->hasPath(*cell.info.path) ? node : nullptr;
}

std::vector<std::size_t> labelOrder(const std::vector<VoronoiMapCell>& cells)
{
    std::vector<std::size_t> order;
    for (std::size_t index = 0; index < cells.size(); ++index) {
        const VoronoiMapCell& cell = cells[index];
        if (cell.drawPolygon.size() >= 3 && cell.area > (cell.depth == 0 ? topLabelMinArea : nestedLabelMinArea)) {
            order.push_back(index);
        }
    }
    // A stable sort keeps drawing order among cells of equal area.
    std::stable_sort(order.begin(), order.end(),
        [&cells](std::size_t left, std::size_t right) { return cells[left].area > cells[right].area; });
    return order;
}

} // namespace bytemere::VoronoiMapQueries
