// What the Voronoi map's view asks of its drawable cells: the cell under a point, the cell of the folder
// being scanned, the folder a cell stands for, and which cells carry labels in which order.
#pragma once

#include "app/model/maps/VoronoiMapCell.h"
#include "core/voronoi/Polygon.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace bytemere {

class DirNode;
class ScanSessionModel;

} // namespace bytemere

namespace bytemere::VoronoiMapQueries {

// A cell carries a label when its area exceeds this many square points: top-level cells, nested cells.
inline constexpr double topLabelMinArea = 3200;
inline constexpr double nestedLabelMinArea = 4200;

// The last cell whose polygon contains the point: nested cells follow their parent, so the deepest
// cell under the point. Its drawn inset does not matter.
[[nodiscard]] std::optional<std::size_t> hitTest(const std::vector<VoronoiMapCell>& cells, Point point);
// The deepest cell whose folder is the scanned path or holds it (the first of equal depth).
[[nodiscard]] std::optional<std::size_t> cellForScanPath(
    const std::vector<VoronoiMapCell>& cells, std::string_view path);
// The folder of a cell as the session holds it now: nullptr for the gathering cell, for a folder that is
// gone, and for an id that now names another folder.
[[nodiscard]] DirNode* nodeForCell(const VoronoiMapCell& cell, const ScanSessionModel& session);
// The cells that carry a label (drawn with 3 vertices or more and large enough), largest first, cells of
// equal area in drawing order: where two labels would collide, the smaller cell's gives way.
[[nodiscard]] std::vector<std::size_t> labelOrder(const std::vector<VoronoiMapCell>& cells);

} // namespace bytemere::VoronoiMapQueries
