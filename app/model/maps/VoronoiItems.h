// What one level of the Voronoi map lays out, read from a folder: its largest children in size order and
// one item gathering the rest, with what each cell shows; and the signatures that tell when a level must
// be laid out again. Pure functions of the tree; main thread only, like the DirNode tree they read.
#pragma once

#include "app/model/maps/VoronoiMapCellInfo.h"
#include "app/model/session/DirNode.h"
#include "core/taxonomy/HeuristicsDatabase.h"
#include "core/voronoi/Polygon.h"
#include "core/voronoi/VoronoiSite.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace bytemere::VoronoiItems {

// The id of the item that gathers the folders beyond the largest ones.
inline constexpr std::int64_t gatheringID = -1;

// The items of one folder's layout: the largest children (heads) in size order, then the gathering item
// when the rest hold any bytes; with each item's information and the head nodes.
struct Choice {
    std::vector<VoronoiItem> items;
    std::unordered_map<std::int64_t, VoronoiMapCellInfo> infos;
    std::vector<const DirNode*> heads;
};

// What a nested layout needs of its folder, read from the tree beforehand: the folder's id and its
// items with their information. Values only, so a worker may lay it out.
struct NestSource {
    std::uint32_t nodeID = 0;
    std::vector<VoronoiItem> items;
    std::unordered_map<std::int64_t, VoronoiMapCellInfo> infos;

    bool operator==(const NestSource&) const = default;
};

// The children of `folder` with bytes, largest first (equal sizes keep their order): the first `limit`
// as items of their own, the rest gathered into one. `heuristics` gives the cells' safety.
[[nodiscard]] Choice choose(const DirNode& folder, int limit, const HeuristicsDatabase& heuristics);
[[nodiscard]] VoronoiMapCellInfo headInfo(const DirNode& node, const HeuristicsDatabase& heuristics);
// "…and N more", holding `bytes`.
[[nodiscard]] VoronoiMapCellInfo tailInfo(std::int64_t count, std::int64_t bytes);
// The source of a nested layout of `node` with up to `limit` items: none without a node, for a package
// and for a folder with fewer than 2 children that hold bytes.
[[nodiscard]] std::optional<NestSource> nestSource(
    const DirNode* node, int limit, const HeuristicsDatabase& heuristics);

// "id:mass/4096" per item, joined by ","; sizes within one 4096-byte step give the same text.
[[nodiscard]] std::string itemsSignature(const std::vector<VoronoiItem>& items);
// "x/4,y/4" per vertex (truncated), joined by ";".
[[nodiscard]] std::string polygonSignature(const Polygon& polygon);

} // namespace bytemere::VoronoiItems
