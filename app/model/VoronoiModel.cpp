/*
 * Lays out a scope folder as a weighted Voronoi treemap and answers the view's questions about it.
 * round is the entry: it compares a key of scope, tree version, size, scan and database with the
 * last one, then calls update and relax. update builds the top items (the largest sized children
 * plus one gathered tail) and then starts a fresh map, rescales it or reseeds it, marking it
 * dirty. relax iterates a copy, publishes the top cells and rebuilds the render cells, which nest
 * subdivides recursively with a per-folder cache. Every setter emits its signal only on a real
 * change.
 */
#include "app/model/VoronoiModel.h"

#include "app/model/CategoryPalette.h"
#include "app/model/MapCellSafety.h"
#include "app/model/ScanSessionModel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace bytemere {

namespace {

// The golden angle in radians: new sites spread around the centre without lining up.
constexpr double goldenAngle = 2.399963;
// The distance from the boundary's centre at which reseed places the site of an item the map did
// not hold before.
constexpr double newSiteRadius = 24;

// The integer part of `value` in decimal; values beyond 64 bits are clamped, not undefined.
std::string truncatedText(double value)
{
    // The integer part of the clamped value must fit int64_t, whose cast is undefined beyond it;
    // example: 1e19 becomes 9.2e18 and reads "9200000000000000000".
    constexpr double limit = 9.2e18;
    // The negated test also lets NaN and infinities in; NaN becomes 0 and an infinity takes the
    // clamp with its sign.
    if (!(std::abs(value) < limit)) {
        value = std::isnan(value) ? 0 : std::copysign(limit, value);
    }
    return std::to_string(static_cast<std::int64_t>(std::trunc(value)));
}

} // namespace

VoronoiModel::VoronoiModel(QObject* parent)
    : QObject(parent)
{
}

VoronoiModel::~VoronoiModel() = default;

// --- Setters: each notifies only when the value changes.

void VoronoiModel::setRenderCells(std::vector<RenderCell> cells)
{
    // The whole vector is compared before the move, so a round that yields equal cells emits
    // nothing.
    if (cells != renderCells_) {
        renderCells_ = std::move(cells);
        emit renderCellsChanged();
    }
}

void VoronoiModel::setTopCells(std::vector<VoronoiCell> cells)
{
    if (cells != topCells_) {
        topCells_ = std::move(cells);
        emit topCellsChanged();
    }
}

void VoronoiModel::setSize(MapSize size)
{
    if (size != size_) {
        size_ = size;
        emit sizeChanged();
    }
}

void VoronoiModel::setScopeID(std::optional<std::uint32_t> id)
{
    if (id != scopeID_) {
        scopeID_ = id;
        emit scopeIDChanged();
    }
}

void VoronoiModel::setHaveScope(bool have)
{
    if (have != haveScope_) {
        haveScope_ = have;
        emit haveScopeChanged();
    }
}

void VoronoiModel::setSignature(std::string signature)
{
    if (signature != signature_) {
        signature_ = std::move(signature);
        emit signatureChanged();
    }
}

void VoronoiModel::setDirty(bool dirty)
{
    if (dirty != dirty_) {
        dirty_ = dirty;
        emit dirtyChanged();
    }
}

// --- Items and signatures

VoronoiModel::Items VoronoiModel::topItems(const DirNode& folder, int limit) const
{
    Items result;
    // update sets the database before its first call here and clear resets it; while it is null no
    // items are made.
    if (heuristics_ == nullptr) {
        return result;
    }
    std::vector<const DirNode*> children;
    children.reserve(folder.children().size());
    for (const DirNode* child : folder.children()) {
        // Children with zero bytes get no cell at all, as a site needs mass.
        if (child->totalBytes() >= 1) {
            children.push_back(child);
        }
    }
    // stable_sort keeps the children's own order among equal sizes, so the head and tail split and
    // the signature stay the same for the same tree.
    std::stable_sort(children.begin(), children.end(),
        [](const DirNode* left, const DirNode* right) { return left->totalBytes() > right->totalBytes(); });

    // A negative limit counts as zero, putting every sized child into the tail; example: 30 sized
    // children with limit 12 give 12 heads and one tail item for the other 18.
    const std::size_t headCount = std::min(children.size(), static_cast<std::size_t>(std::max(limit, 0)));
    for (std::size_t i = 0; i < headCount; ++i) {
        const DirNode* head = children[i];
        // The node id widened to int64 is the key shared by the items, the infos and the heads.
        const auto id = static_cast<std::int64_t>(head->id());
        result.items.push_back(VoronoiItem {id, std::max(static_cast<double>(head->totalBytes()), 1.0)});
        result.infos.insert_or_assign(id, headInfo(*head));
        result.heads.push_back(head);
    }
    std::int64_t tailBytes = 0;
    for (std::size_t i = headCount; i < children.size(); ++i) {
        tailBytes += children[i]->totalBytes();
    }
    // Leftover children become one item under gatheringID only when they hold at least one byte,
    // its info counting how many folders it gathers.
    if (tailBytes >= 1) {
        const auto tailCount = static_cast<std::int64_t>(children.size() - headCount);
        result.items.push_back(VoronoiItem {gatheringID, static_cast<double>(tailBytes)});
        result.infos.insert_or_assign(gatheringID, tailInfo(tailCount, tailBytes));
    }
    return result;
}

CellInfo VoronoiModel::headInfo(const DirNode& node) const
{
    // Without a database the safety falls back to the default for the node's dominant category.
    const SafetyClass safety = heuristics_ != nullptr ? mapCellSafety(node, *heuristics_)
                                                      : defaultSafety(nodeDominantCategory(node));
    return CellInfo {node.name(), nodeDominantCategory(node), safety, node.totalBytes(), node.id(), node.path(), false};
}

CellInfo VoronoiModel::tailInfo(std::int64_t count, std::int64_t bytes)
{
    // A tail cell has no node id and no path, so nodeForCell and cellForScanPath pass it by, and
    // its isOther flag keeps it undivided and in the aggregate colour.
    return CellInfo {"\xE2\x80\xA6" "and " + std::to_string(count) + " more", FileCategory::other,
        SafetyClass::unknown, bytes, std::nullopt, std::nullopt, true};
}

std::string VoronoiModel::itemsSignature(const std::vector<VoronoiItem>& items)
{
    // Masses are counted in truncated 4096-byte steps, so small growth during a scan keeps the
    // signature and spares a reseed; example: item 7 of 10000 bytes and item 9 of 5000 give
    // "7:2,9:1".
    std::string text;
    for (const VoronoiItem& item : items) {
        if (!text.empty()) {
            text += ',';
        }
        text += std::to_string(item.id);
        text += ':';
        text += truncatedText(item.mass / 4096);
    }
    return text;
}

std::string VoronoiModel::polygonSignature(const Polygon& polygon)
{
    // Coordinates are quartered and truncated, so small shifts within the same 4-unit step keep
    // the signature and let nest reuse its cache; example: vertex (10.6, 7.9) reads "2,1".
    std::string text;
    for (const Point& vertex : polygon) {
        if (!text.empty()) {
            text += ';';
        }
        text += truncatedText(vertex.x * 0.25);
        text += ',';
        text += truncatedText(vertex.y * 0.25);
    }
    return text;
}

// --- Rounds

void VoronoiModel::update(const DirNode* scope, const HeuristicsDatabase& heuristics, double width, double height)
{
    // Without a scope, or on a canvas not larger than minimumCanvas, the round leaves everything
    // as it was; the negated tests turn NaN sizes away too.
    if (scope == nullptr || !(width > minimumCanvas) || !(height > minimumCanvas)) {
        return;
    }
    // Stored before topItems, which makes nothing while it is null.
    heuristics_ = &heuristics;

    Items items = topItems(*scope, topM);
    // The infos and head nodes are kept by id for buildRenderCells, which matches cells to them.
    topInfo_ = std::move(items.infos);
    topHeadByID_.clear();
    for (const DirNode* head : items.heads) {
        topHeadByID_.insert_or_assign(static_cast<std::int64_t>(head->id()), head);
    }

    // A scope with no sized child empties the map; haveScope false then makes the next round with
    // items start a fresh map.
    if (items.items.empty()) {
        setTopCells({});
        setRenderCells({});
        map_.reset();
        setHaveScope(false);
        return;
    }

    // A different scope, or items after an empty round, starts a new treemap over the full canvas
    // rectangle instead of adapting the old one.
    const bool newScope = !scopeID_ || *scopeID_ != scope->id() || !haveScope_;
    if (newScope || !map_) {
        map_ = VoronoiTreemap(items.items, rectanglePolygon(width, height));
        setScopeID(scope->id());
        setHaveScope(true);
        setSize(MapSize {width, height});
        setSignature(itemsSignature(items.items));
        nestCache_.clear();
        setDirty(true);
        // The unrelaxed cells go out at once; dirty is set, so relax, which round calls next,
        // publishes the settled ones.
        setTopCells(map_->cells());
        return;
    }

    // A change of more than half a unit in either dimension rescales the existing sites, so cells
    // keep their places relative to the canvas; smaller changes are ignored.
    if (std::abs(width - size_.width) > 0.5 || std::abs(height - size_.height) > 0.5) {
        rescale(width, height);
        setSize(MapSize {width, height});
        setDirty(true);
    }

    std::string signature = itemsSignature(items.items);
    // An unchanged signature ends the round here; otherwise reseed keeps the sites of ids still
    // present and adds sites for new ones.
    if (signature == signature_) {
        return;
    }
    setSignature(std::move(signature));
    reseed(items.items);
    setDirty(true);
}

void VoronoiModel::rescale(double width, double height)
{
    if (!map_) {
        return;
    }
    const PolygonBounds bounds = polygonBounds(map_->boundary);
    const double oldWidth = bounds.maxX - bounds.minX;
    const double oldHeight = bounds.maxY - bounds.minY;
    // Factors are taken against the boundary's bounds, sizes under 1 counted as 1 to avoid
    // dividing by zero; example: 400 wide to 800 wide gives sx 2.
    const double sx = width / (oldWidth > 1 ? oldWidth : 1);
    const double sy = height / (oldHeight > 1 ? oldHeight : 1);
    for (VoronoiSite& site : map_->sites) {
        site.position = Point {sx * site.position.x, sy * site.position.y};
        // Power is multiplied by the area factor sx times sy; example: 400 by 300 stretched to 800
        // by 300 doubles every power.
        site.power *= sx * sy;
    }
    map_->boundary = rectanglePolygon(width, height);
    // Every nested layout was fitted to the old polygons, so the cache is dropped.
    nestCache_.clear();
}

void VoronoiModel::reseed(const std::vector<VoronoiItem>& items)
{
    if (!map_) {
        return;
    }
    std::unordered_map<std::int64_t, std::size_t> indexByID;
    for (std::size_t i = 0; i < map_->sites.size(); ++i) {
        indexByID.emplace(map_->sites[i].id, i);
    }
    const PolygonBounds bounds = polygonBounds(map_->boundary);
    const double cx = (bounds.minX + bounds.maxX) / 2;
    const double cy = (bounds.minY + bounds.maxY) / 2;

    std::vector<VoronoiSite> sites;
    sites.reserve(items.size());
    // Sites follow the order of the new items, and ids no longer among them lose their sites; a
    // surviving id keeps its position and power with its new mass, a new one gets power 1 at angle
    // i times the golden angle, 24 from the centre; example: a new item at index 2 sits at 4.8
    // radians.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const VoronoiItem& item = items[i];
        if (auto found = indexByID.find(item.id); found != indexByID.end()) {
            VoronoiSite site = map_->sites[found->second];
            site.mass = item.mass;
            sites.push_back(site);
        } else {
            const double angle = static_cast<double>(i) * goldenAngle;
            sites.push_back(VoronoiSite {item.id, item.mass,
                Point {cx + newSiteRadius * std::cos(angle), cy + newSiteRadius * std::sin(angle)}, 1.0});
        }
    }
    map_->sites = std::move(sites);
    // A new site can land exactly on a surviving one; the two would share one cell for good.
    for (std::size_t i = 0; i < map_->sites.size(); ++i) {
        map_->separateSite(i);
    }
}

void VoronoiModel::relax()
{
    // Runs only after update has marked the map dirty.
    if (!map_ || !dirty_) {
        return;
    }
    // Iteration works on a copy, so map_ and the published cells change only once relaxation has
    // finished.
    VoronoiTreemap relaxed = *map_;
    // Stops after topIterations steps or as soon as one step's error falls below topTolerance.
    for (int step = 0; step < topIterations; ++step) {
        if (relaxed.iterate(1.0).error < topTolerance) {
            break;
        }
    }
    setTopCells(relaxed.cells());
    map_ = std::move(relaxed);
    setDirty(false);
    // Render cells are rebuilt from the new top cells after every relaxation.
    buildRenderCells();
}

void VoronoiModel::round(const DirNode* scope, const HeuristicsDatabase& heuristics, double width, double height,
    std::int64_t treeVersion, std::uint64_t scanIdentity)
{
    // A different scan identity drops everything from the previous scan before this round.
    if (scanIdentity_ && *scanIdentity_ != scanIdentity) {
        clear();
    }
    scanIdentity_ = scanIdentity;
    // The key covers everything the outcome rests on, the database by address; an identical key
    // with nothing dirty returns at once, so repeated calls cost little.
    const RoundKey key {scope != nullptr ? std::optional<std::uint32_t>(scope->id()) : std::nullopt, treeVersion,
        width, height, scanIdentity, &heuristics};
    if (lastRound_ == key && !dirty_) {
        return;
    }
    lastRound_ = key;
    update(scope, heuristics, width, height);
    relax();
}

void VoronoiModel::clear()
{
    // Puts every member back to its starting value; setters still emit for values that change.
    setRenderCells({});
    map_.reset();
    setTopCells({});
    topInfo_.clear();
    topHeadByID_.clear();
    setSize(MapSize {});
    setScopeID(std::nullopt);
    setHaveScope(false);
    setSignature({});
    setDirty(false);
    heuristics_ = nullptr;
    nestCache_.clear();
    lastRound_.reset();
    scanIdentity_.reset();
}

// --- Drawable cells

void VoronoiModel::buildRenderCells()
{
    std::vector<RenderCell> cells;
    for (const VoronoiCell& cell : topCells_) {
        // A polygon of two vertices or fewer has no area to draw or hit.
        if (cell.polygon.size() <= 2) {
            continue;
        }
        const auto info = topInfo_.find(cell.id);
        if (info == topInfo_.end()) {
            continue;
        }
        std::vector<RenderCell> nested;
        // The gathered tail keeps the aggregate colour and is never subdivided.
        HsbColor fill = aggregateColor();
        if (!info->second.isOther) {
            const auto head = topHeadByID_.find(cell.id);
            nested = nest(head != topHeadByID_.end() ? head->second : nullptr, cell.polygon, 1, cell.area);
            fill = nodeColor(info->second.category, info->second.nodeID);
        }
        // A top cell uses its polygon in both places, where nested cells get an inset copy, and
        // its nested cells follow it directly; hitTest relies on this order.
        cells.push_back(RenderCell {cell.polygon, cell.polygon, cell.centroid, cell.area, info->second, 0,
            !nested.empty(), fill});
        cells.insert(cells.end(), std::make_move_iterator(nested.begin()), std::make_move_iterator(nested.end()));
    }
    setRenderCells(std::move(cells));
}

std::vector<RenderCell> VoronoiModel::nest(const DirNode* node, const Polygon& polygon, int depth, double area)
{
    // Recursion ends at a null node, past maxDepth, below minNestArea or at a folder flagged as a
    // package.
    if (node == nullptr || depth > maxDepth || area < minNestArea || node->flags().contains(NodeFlags::package)) {
        return {};
    }
    const auto withBytes = std::count_if(node->children().begin(), node->children().end(),
        [](const DirNode* child) { return child->totalBytes() >= 1; });
    // A folder with fewer than two sized children is left undivided.
    if (withBytes < 2) {
        return {};
    }
    const Items items = topItems(*node, nestTopM);
    // One item would only repeat the parent's cell, so fewer than two give no division.
    if (items.items.size() < 2) {
        return {};
    }
    std::string polySig = polygonSignature(polygon);
    std::string itemsSig = itemsSignature(items.items);
    // One layout per folder id is reused only when both the parent polygon and the items match by
    // signature; the cached cells include every deeper level.
    if (const auto cached = nestCache_.find(node->id());
        cached != nestCache_.end() && cached->second.polySig == polySig && cached->second.itemsSig == itemsSig) {
        return cached->second.cells;
    }

    // A new layout relaxes from its seeds inside the parent polygon for at most nestIterations
    // steps, stopping early below nestTolerance.
    VoronoiTreemap layout(items.items, polygon);
    for (int step = 0; step < nestIterations; ++step) {
        if (layout.iterate(1.0).error < nestTolerance) {
            break;
        }
    }
    std::unordered_map<std::int64_t, const DirNode*> headByID;
    for (const DirNode* head : items.heads) {
        headByID.insert_or_assign(static_cast<std::int64_t>(head->id()), head);
    }
    std::vector<RenderCell> result;
    for (const VoronoiCell& cell : layout.cells()) {
        if (cell.polygon.size() <= 2) {
            continue;
        }
        const auto info = items.infos.find(cell.id);
        if (info == items.infos.end()) {
            continue;
        }
        const DirNode* child = nullptr;
        if (!info->second.isOther) {
            if (const auto head = headByID.find(cell.id); head != headByID.end()) {
                child = head->second;
            }
        }
        // Children are laid out first so the parent's has-nested flag is known, yet the parent
        // still precedes them in the result.
        std::vector<RenderCell> deeper = nest(child, cell.polygon, depth + 1, cell.area);
        const HsbColor fill
            = info->second.isOther ? aggregateColor() : nodeColor(info->second.category, info->second.nodeID);
        // The second polygon is pulled nestInset toward the centroid by insetPolygon.
        result.push_back(RenderCell {cell.polygon, insetPolygon(cell.polygon, cell.centroid, nestInset),
            cell.centroid, cell.area, info->second, depth, !deeper.empty(), fill});
        result.insert(result.end(), std::make_move_iterator(deeper.begin()), std::make_move_iterator(deeper.end()));
    }
    nestCache_.insert_or_assign(node->id(), NestEntry {std::move(polySig), std::move(itemsSig), result});
    return result;
}

// --- Questions of the view

std::optional<RenderCell> VoronoiModel::hitTest(double x, double y) const
{
    // Searching from the end finds the deepest cell first, since nested cells come after the cell
    // holding them.
    for (auto cell = renderCells_.rbegin(); cell != renderCells_.rend(); ++cell) {
        if (polygonContains(cell->polygon, Point {x, y})) {
            return *cell;
        }
    }
    return std::nullopt;
}

std::optional<RenderCell> VoronoiModel::cellForScanPath(std::string_view path) const
{
    const RenderCell* best = nullptr;
    for (const RenderCell& cell : renderCells_) {
        if (!cell.info.path) {
            continue;
        }
        const std::string& folder = *cell.info.path;
        // A folder holds the path when equal or when the path goes on past it at a '/', so "/a/bc"
        // is not under "/a/b"; the deepest holder wins, the first found on ties.
        const bool holds = path == folder
            || (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
        if (holds && (best == nullptr || cell.depth > best->depth)) {
            best = &cell;
        }
    }
    return best != nullptr ? std::optional<RenderCell>(*best) : std::nullopt;
}

DirNode* VoronoiModel::nodeForCell(const RenderCell& cell, const ScanSessionModel& session)
{
    if (!cell.info.nodeID || !cell.info.path) {
        return nullptr;
    }
    // The node must still carry the cell's path, so an id now naming another folder gives null.
    DirNode* node = session.nodeForID(*cell.info.nodeID);
    return node != nullptr && node->path() == *cell.info.path ? node : nullptr;
}

Polygon insetPolygon(const Polygon& polygon, Point centroid, double inset)
{
    if (polygon.size() < 3) {
        return polygon;
    }
    // One factor from the vertex nearest the centroid scales every vertex alike; example: nearest
    // 20 and inset 4 give 0.8, moving a vertex 50 away to 40.
    double nearest = std::numeric_limits<double>::max();
    for (const Point& vertex : polygon) {
        nearest = std::min(nearest, std::hypot(vertex.x - centroid.x, vertex.y - centroid.y));
    }
    // Fewer than three vertices, a nearest vertex within inset plus 1, or a NaN distance return
    // the polygon unchanged.
    if (!(nearest > inset + 1)) {
        return polygon;
    }
    const double scale = (nearest - inset) / nearest;
    Polygon result;
    result.reserve(polygon.size());
    for (const Point& vertex : polygon) {
        result.push_back(Point {centroid.x + (vertex.x - centroid.x) * scale, centroid.y + (vertex.y - centroid.y) * scale});
    }
    return result;
}

} // namespace bytemere
