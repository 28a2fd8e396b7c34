#include "app/model/maps/VoronoiModel.h"

#include "app/model/common/CategoryPalette.h"
#include "app/model/common/SetAndNotify.h"
#include "app/model/maps/MapCellSafety.h"
#include "app/model/session/ScanSessionModel.h"

#include <QPromise>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>

namespace bytemere {

namespace {

// The golden angle in radians: new sites spread around the centre without lining up.
constexpr double goldenAngle = 2.399963;
constexpr double newSiteRadius = 24;

// The integer part of `value` in decimal; values beyond 64 bits are clamped, not undefined.
std::string truncatedText(double value)
{
    constexpr double limit = 9.2e18;
    if (!(std::abs(value) < limit)) {
        value = std::isnan(value) ? 0 : std::copysign(limit, value);
    }
    return std::to_string(static_cast<std::int64_t>(std::trunc(value)));
}

} // namespace

VoronoiModel::VoronoiModel(QObject* parent)
    : QObject(parent)
{
    connect(&relaxWatcher_, &QFutureWatcher<void>::finished, this, &VoronoiModel::finishBackgroundRelax);
}

// A relaxation under way holds only its own values; waiting for it (a frame at most) leaves no pool
// thread working for a model that is gone.
VoronoiModel::~VoronoiModel()
{
    relaxWatcher_.disconnect(this);
    if (relaxing_) {
        relaxWatcher_.waitForFinished();
    }
}

// --- Setters: each notifies only when the value changes.

void VoronoiModel::setRenderCells(std::vector<VoronoiMapCell> cells)
{
    setAndNotify(this, renderCells_, std::move(cells), &VoronoiModel::renderCellsChanged);
}

void VoronoiModel::setTopCells(std::vector<VoronoiCell> cells)
{
    setAndNotify(this, topCells_, std::move(cells), &VoronoiModel::topCellsChanged);
}

void VoronoiModel::setSize(MapSize size)
{
    setAndNotify(this, size_, size, &VoronoiModel::sizeChanged);
}

void VoronoiModel::setScopeID(std::optional<std::uint32_t> id)
{
    setAndNotify(this, scopeID_, id, &VoronoiModel::scopeIDChanged);
}

void VoronoiModel::setHaveScope(bool have)
{
    setAndNotify(this, haveScope_, have, &VoronoiModel::haveScopeChanged);
}

void VoronoiModel::setSignature(std::string signature)
{
    setAndNotify(this, signature_, std::move(signature), &VoronoiModel::signatureChanged);
}

void VoronoiModel::setDirty(bool dirty)
{
    setAndNotify(this, dirty_, dirty, &VoronoiModel::dirtyChanged);
}

// --- Items and signatures

VoronoiModel::Items VoronoiModel::topItems(const DirNode& folder, int limit) const
{
    Items result;
    if (heuristics_ == nullptr) {
        return result;
    }
    std::vector<const DirNode*> children;
    children.reserve(folder.children().size());
    for (const DirNode* child : folder.children()) {
        if (child->totalBytes() >= 1) {
            children.push_back(child);
        }
    }
    std::stable_sort(children.begin(), children.end(),
        [](const DirNode* left, const DirNode* right) { return left->totalBytes() > right->totalBytes(); });

    const std::size_t headCount = std::min(children.size(), static_cast<std::size_t>(std::max(limit, 0)));
    for (std::size_t i = 0; i < headCount; ++i) {
        const DirNode* head = children[i];
        const auto id = static_cast<std::int64_t>(head->id());
        result.items.push_back(VoronoiItem {id, std::max(static_cast<double>(head->totalBytes()), 1.0)});
        result.infos.insert_or_assign(id, headInfo(*head));
        result.heads.push_back(head);
    }
    std::int64_t tailBytes = 0;
    for (std::size_t i = headCount; i < children.size(); ++i) {
        tailBytes += children[i]->totalBytes();
    }
    if (tailBytes >= 1) {
        const auto tailCount = static_cast<std::int64_t>(children.size() - headCount);
        result.items.push_back(VoronoiItem {gatheringID, static_cast<double>(tailBytes)});
        result.infos.insert_or_assign(gatheringID, tailInfo(tailCount, tailBytes));
    }
    return result;
}

VoronoiMapCellInfo VoronoiModel::headInfo(const DirNode& node) const
{
    const SafetyClass safety
        = heuristics_ != nullptr ? mapCellSafety(node, *heuristics_) : defaultSafety(nodeDominantCategory(node));
    return VoronoiMapCellInfo {
        std::string(node.name()), nodeDominantCategory(node), safety, node.totalBytes(), node.id(), node.path(), false};
}

VoronoiMapCellInfo VoronoiModel::tailInfo(std::int64_t count, std::int64_t bytes)
{
    return VoronoiMapCellInfo {"\xE2\x80\xA6"
                               "and "
            + std::to_string(count) + " more",
        FileCategory::other, SafetyClass::unknown, bytes, std::nullopt, std::nullopt, true};
}

std::string VoronoiModel::itemsSignature(const std::vector<VoronoiItem>& items)
{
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
    if (scope == nullptr || !(width > minimumCanvas) || !(height > minimumCanvas)) {
        return;
    }
    heuristics_ = &heuristics;

    Items items = topItems(*scope, topM);
    topInfo_ = std::move(items.infos);
    topHeadByID_.clear();
    for (const DirNode* head : items.heads) {
        topHeadByID_.insert_or_assign(static_cast<std::int64_t>(head->id()), head);
    }

    if (items.items.empty()) {
        setTopCells({});
        setRenderCells({});
        map_.reset();
        mapChangedOutsideRelax();
        setHaveScope(false);
        return;
    }

    const bool newScope = !scopeID_ || *scopeID_ != scope->id() || !haveScope_;
    if (newScope || !map_) {
        map_ = VoronoiTreemap(items.items, rectanglePolygon(width, height));
        mapChangedOutsideRelax();
        setScopeID(scope->id());
        setHaveScope(true);
        setSize(MapSize {width, height});
        setSignature(itemsSignature(items.items));
        nestCache_.clear();
        setDirty(true);
        setTopCells(map_->cells());
        return;
    }

    if (std::abs(width - size_.width) > 0.5 || std::abs(height - size_.height) > 0.5) {
        rescale(width, height);
        setSize(MapSize {width, height});
        setDirty(true);
    }

    std::string signature = itemsSignature(items.items);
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
    const double sx = width / (oldWidth > 1 ? oldWidth : 1);
    const double sy = height / (oldHeight > 1 ? oldHeight : 1);
    for (VoronoiSite& site : map_->sites) {
        site.position = Point {sx * site.position.x, sy * site.position.y};
        site.power *= sx * sy;
    }
    map_->boundary = rectanglePolygon(width, height);
    nestCache_.clear();
    mapChangedOutsideRelax();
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
    mapChangedOutsideRelax();
}

void VoronoiModel::relax()
{
    if (!map_ || !dirty_) {
        return;
    }
    apply(relaxed(RelaxJob {*map_, topInfo_, topNestSources(), nestCache_}));
}

void VoronoiModel::relaxInBackground()
{
    if (!map_ || !dirty_ || relaxing_) {
        return;
    }
    relaxing_ = true;
    relaxingGeneration_ = mapGeneration_;
    // The cache travels with the job and comes back with the result; a dropped result loses it, and
    // the next relaxation lays those nested levels out afresh.
    auto job = std::make_shared<RelaxJob>(RelaxJob {*map_, topInfo_, topNestSources(), std::move(nestCache_)});
    nestCache_.clear();
    auto outcome = std::make_shared<std::optional<RelaxResult>>();
    relaxOutcome_ = outcome;
    auto promise = std::make_shared<QPromise<void>>();
    relaxWatcher_.setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([job, outcome, promise] {
        *outcome = relaxed(std::move(*job));
        promise->finish();
    });
}

void VoronoiModel::finishBackgroundRelax()
{
    relaxing_ = false;
    const std::shared_ptr<std::optional<RelaxResult>> outcome = std::move(relaxOutcome_);
    if (!outcome || !*outcome) {
        return;
    }
    if (relaxingGeneration_ == mapGeneration_) {
        apply(std::move(**outcome));
    } else {
        relaxInBackground();
    }
}

void VoronoiModel::apply(RelaxResult result)
{
    setTopCells(std::move(result.topCells));
    map_ = std::move(result.map);
    setDirty(false);
    nestCache_ = std::move(result.nestCache);
    setRenderCells(std::move(result.renderCells));
}

VoronoiModel::RelaxResult VoronoiModel::relaxed(RelaxJob job)
{
    for (int step = 0; step < topIterations; ++step) {
        if (job.map.iterate(1.0).error < topTolerance) {
            break;
        }
    }
    RelaxResult result {std::move(job.map), {}, {}, std::move(job.nestCache)};
    result.topCells = result.map.cells();
    result.renderCells = renderCellsOf(result.topCells, job.topInfo, job.nestSources, result.nestCache);
    return result;
}

void VoronoiModel::round(const DirNode* scope, const HeuristicsDatabase& heuristics, double width, double height,
    std::int64_t treeVersion, std::uint64_t scanIdentity)
{
    if (scanIdentity_ && *scanIdentity_ != scanIdentity) {
        clear();
    }
    scanIdentity_ = scanIdentity;
    const RoundKey key {scope != nullptr ? std::optional<std::uint32_t>(scope->id()) : std::nullopt, treeVersion, width,
        height, scanIdentity, &heuristics};
    if (lastRound_ == key && !dirty_) {
        return;
    }
    lastRound_ = key;
    update(scope, heuristics, width, height);
    if (relaxOnWorker_) {
        relaxInBackground();
    } else {
        relax();
    }
}

void VoronoiModel::clear()
{
    setRenderCells({});
    map_.reset();
    mapChangedOutsideRelax();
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

std::optional<VoronoiModel::NestSource> VoronoiModel::nestSource(const DirNode* node) const
{
    if (node == nullptr || node->flags().contains(NodeFlags::package)) {
        return std::nullopt;
    }
    const auto withBytes = std::count_if(node->children().begin(), node->children().end(),
        [](const DirNode* child) { return child->totalBytes() >= 1; });
    if (withBytes < 2) {
        return std::nullopt;
    }
    Items items = topItems(*node, nestTopM);
    if (items.items.size() < 2) {
        return std::nullopt;
    }
    return NestSource {node->id(), std::move(items.items), std::move(items.infos)};
}

std::unordered_map<std::int64_t, VoronoiModel::NestSource> VoronoiModel::topNestSources() const
{
    std::unordered_map<std::int64_t, NestSource> sources;
    for (const auto& [id, head] : topHeadByID_) {
        if (std::optional<NestSource> source = nestSource(head)) {
            sources.emplace(id, std::move(*source));
        }
    }
    return sources;
}

void VoronoiModel::buildRenderCells()
{
    setRenderCells(renderCellsOf(topCells_, topInfo_, topNestSources(), nestCache_));
}

std::vector<VoronoiMapCell> VoronoiModel::renderCellsOf(const std::vector<VoronoiCell>& topCells,
    const std::unordered_map<std::int64_t, VoronoiMapCellInfo>& topInfo,
    const std::unordered_map<std::int64_t, NestSource>& nestSources,
    std::unordered_map<std::uint32_t, NestEntry>& nestCache)
{
    std::vector<VoronoiMapCell> cells;
    for (const VoronoiCell& cell : topCells) {
        if (cell.polygon.size() <= 2) {
            continue;
        }
        const auto info = topInfo.find(cell.id);
        if (info == topInfo.end()) {
            continue;
        }
        std::vector<VoronoiMapCell> nested;
        HsbColor fill = aggregateColor();
        if (!info->second.isOther) {
            if (const auto source = nestSources.find(cell.id); source != nestSources.end()) {
                nested = nestedCells(source->second, cell.polygon, 1, cell.area, nestCache);
            }
            fill = nodeColor(info->second.category, info->second.nodeID);
        }
        cells.push_back(VoronoiMapCell {
            cell.polygon, cell.polygon, cell.centroid, cell.area, info->second, 0, !nested.empty(), fill});
        cells.insert(cells.end(), std::make_move_iterator(nested.begin()), std::make_move_iterator(nested.end()));
    }
    return cells;
}

std::vector<VoronoiMapCell> VoronoiModel::nest(const DirNode* node, const Polygon& polygon, int depth, double area)
{
    if (node == nullptr || depth > maxDepth || area < minNestArea) {
        return {};
    }
    const std::optional<NestSource> source = nestSource(node);
    return source ? nestedCells(*source, polygon, depth, area, nestCache_) : std::vector<VoronoiMapCell> {};
}

std::vector<VoronoiMapCell> VoronoiModel::nestedCells(const NestSource& source, const Polygon& polygon, int depth,
    double area, std::unordered_map<std::uint32_t, NestEntry>& nestCache)
{
    // Nested cells are laid out one level deep: their own folders are never nested again, so the
    // sources of a nested level need no nodes below it.
    static_assert(maxDepth == 1);
    if (depth > maxDepth || area < minNestArea) {
        return {};
    }
    std::string polySig = polygonSignature(polygon);
    std::string itemsSig = itemsSignature(source.items);
    if (const auto cached = nestCache.find(source.nodeID);
        cached != nestCache.end() && cached->second.polySig == polySig && cached->second.itemsSig == itemsSig) {
        return cached->second.cells;
    }

    VoronoiTreemap layout(source.items, polygon);
    for (int step = 0; step < nestIterations; ++step) {
        if (layout.iterate(1.0).error < nestTolerance) {
            break;
        }
    }
    std::vector<VoronoiMapCell> result;
    for (const VoronoiCell& cell : layout.cells()) {
        if (cell.polygon.size() <= 2) {
            continue;
        }
        const auto info = source.infos.find(cell.id);
        if (info == source.infos.end()) {
            continue;
        }
        const HsbColor fill
            = info->second.isOther ? aggregateColor() : nodeColor(info->second.category, info->second.nodeID);
        result.push_back(VoronoiMapCell {cell.polygon, insetPolygon(cell.polygon, cell.centroid, nestInset),
            cell.centroid, cell.area, info->second, depth, false, fill});
    }
    nestCache.insert_or_assign(source.nodeID, NestEntry {std::move(polySig), std::move(itemsSig), result});
    return result;
}

// --- Questions of the view

std::optional<VoronoiMapCell> VoronoiModel::hitTest(double x, double y) const
{
    for (auto cell = renderCells_.rbegin(); cell != renderCells_.rend(); ++cell) {
        if (polygonContains(cell->polygon, Point {x, y})) {
            return *cell;
        }
    }
    return std::nullopt;
}

std::optional<VoronoiMapCell> VoronoiModel::cellForScanPath(std::string_view path) const
{
    const VoronoiMapCell* best = nullptr;
    for (const VoronoiMapCell& cell : renderCells_) {
        if (!cell.info.path) {
            continue;
        }
        const std::string& folder = *cell.info.path;
        const bool holds
            = path == folder || (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
        if (holds && (best == nullptr || cell.depth > best->depth)) {
            best = &cell;
        }
    }
    return best != nullptr ? std::optional<VoronoiMapCell>(*best) : std::nullopt;
}

DirNode* VoronoiModel::nodeForCell(const VoronoiMapCell& cell, const ScanSessionModel& session)
{
    if (!cell.info.nodeID || !cell.info.path) {
        return nullptr;
    }
    DirNode* node = session.nodeForID(*cell.info.nodeID);
    return node != nullptr && node->path() == *cell.info.path ? node : nullptr;
}

Polygon insetPolygon(const Polygon& polygon, Point centroid, double inset)
{
    if (polygon.size() < 3) {
        return polygon;
    }
    double nearest = std::numeric_limits<double>::max();
    for (const Point& vertex : polygon) {
        nearest = std::min(nearest, std::hypot(vertex.x - centroid.x, vertex.y - centroid.y));
    }
    if (!(nearest > inset + 1)) {
        return polygon;
    }
    const double scale = (nearest - inset) / nearest;
    Polygon result;
    result.reserve(polygon.size());
    for (const Point& vertex : polygon) {
        result.push_back(
            Point {centroid.x + (vertex.x - centroid.x) * scale, centroid.y + (vertex.y - centroid.y) * scale});
    }
    return result;
}

} // namespace bytemere
