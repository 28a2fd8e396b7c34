/*
 * Keeps the Voronoi map's state between rounds. round decides whether anything changed. update
 * then builds, rescales or reseeds the treemap of the scope's largest children. relax or
 * relaxInBackground then hands the map, the top-cell info, the nested sources and the nest cache
 * to VoronoiRelaxer, and apply stores its result. Drawable cells are filled only by apply, so
 * after a change they follow only once a relaxation finishes. dirty_ marks a map that still needs
 * relaxing. topHeadByID_ holds raw tree pointers only from update until the relax step of the same
 * round.
 */
#include "app/model/maps/VoronoiModel.h"

#include "app/model/common/SetAndNotify.h"
#include "app/model/maps/VoronoiMapQueries.h"

#include <cmath>
#include <utility>

namespace bytemere {

namespace {

// The golden angle in radians: new sites spread around the centre without lining up.
constexpr double goldenAngle = 2.399963;
// New sites are placed this many points from the canvas centre.
constexpr double newSiteRadius = 24;

} // namespace

VoronoiModel::VoronoiModel(QObject* parent)
    : QObject(parent)
{
    // A background relaxation reports back through this connection, which applies its result on
    // this object's thread.
    connect(&relaxer_, &VoronoiRelaxer::finished, this, &VoronoiModel::finishBackgroundRelax);
}

VoronoiModel::VoronoiModel(WorkerPool& relaxations, QObject* parent)
    : QObject(parent)
    , relaxer_(&relaxations)
{
    connect(&relaxer_, &VoronoiRelaxer::finished, this, &VoronoiModel::finishBackgroundRelax);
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

// --- Rounds

void VoronoiModel::update(const DirNode* scope, const HeuristicsDatabase& heuristics, double width, double height)
{
    // The negated tests also refuse NaN sizes. The model is then left exactly as it was.
    if (scope == nullptr || !(width > minimumCanvas) || !(height > minimumCanvas)) {
        return;
    }
    // Kept for takeTopNestSources later in the round, so the caller's database must still exist
    // when relax runs.
    heuristics_ = &heuristics;

    VoronoiItems::Choice choice = VoronoiItems::choose(*scope, topM, heuristics);
    topInfo_ = std::move(choice.infos);
    // The heads are rebuilt on every update and point into the current tree.
    topHeadByID_.clear();
    for (const DirNode* head : choice.heads) {
        topHeadByID_.insert_or_assign(static_cast<std::int64_t>(head->id()), head);
    }

    // When no child holds bytes, everything is emptied and haveScope_ is set false, so the next
    // non-empty update builds a fresh map.
    if (choice.items.empty()) {
        setTopCells({});
        setRenderCells({});
        map_.reset();
        relaxer_.mapChanged();
        setHaveScope(false);
        return;
    }

    // A fresh map is built when the scope changes, when the last update found nothing, or when no
    // map exists yet.
    const bool newScope = !scopeID_ || *scopeID_ != scope->id() || !haveScope_;
    if (newScope || !map_) {
        map_ = VoronoiTreemap(choice.items, rectanglePolygon(width, height));
        relaxer_.mapChanged();
        setScopeID(scope->id());
        setHaveScope(true);
        setSize(MapSize {width, height});
        setSignature(VoronoiItems::itemsSignature(choice.items));
        // Cached nested layouts belong to the old map's geometry.
        nestCache_.clear();
        setDirty(true);
        setTopCells(map_->cells());
        return;
    }

    // Size changes of half a point or less keep the sites as they are.
    if (std::abs(width - size_.width) > 0.5 || std::abs(height - size_.height) > 0.5) {
        rescale(width, height);
        setSize(MapSize {width, height});
        setDirty(true);
    }

    std::string signature = VoronoiItems::itemsSignature(choice.items);
    // Equal signatures leave the sites and dirty_ untouched, so coarse-equal size changes cost
    // nothing.
    if (signature == signature_) {
        return;
    }
    setSignature(std::move(signature));
    reseed(choice.items);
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
    // Each denominator is at least 1 point. Power scales with area, so it is multiplied by sx*sy:
    // doubling both sides multiplies it by 4.
    const double sx = width / (oldWidth > 1 ? oldWidth : 1);
    const double sy = height / (oldHeight > 1 ? oldHeight : 1);
    for (VoronoiSite& site : map_->sites) {
        site.position = Point {sx * site.position.x, sy * site.position.y};
        site.power *= sx * sy;
    }
    map_->boundary = rectanglePolygon(width, height);
    nestCache_.clear();
    relaxer_.mapChanged();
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
            // A surviving site keeps its position and power, and only its mass follows the new
            // size.
            VoronoiSite site = map_->sites[found->second];
            site.mass = item.mass;
            sites.push_back(site);
        } else {
            // New site i sits on a 24-point circle around the centre at i golden angles, with
            // power 1.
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
    relaxer_.mapChanged();
}

void VoronoiModel::relax()
{
    if (!map_ || !dirty_) {
        // The head pointers are valid only for this round, so they are dropped even when nothing
        // is relaxed.
        topHeadByID_.clear();
        return;
    }
    // This relaxes on the calling thread and applies the result at once.
    apply(VoronoiRelaxer::relax(VoronoiRelaxer::Job {*map_, topInfo_, takeTopNestSources(), nestCache_}));
}

void VoronoiModel::relaxInBackground()
{
    // A running relaxation is left alone. dirty_ stays set, so the next round gets past its early
    // return and tries again.
    if (!map_ || !dirty_ || relaxer_.isRelaxing()) {
        topHeadByID_.clear();
        return;
    }
    // The cache travels with the job and comes back with the result; a dropped result loses it, and
    // the next relaxation lays those nested levels out afresh.
    relaxer_.start(VoronoiRelaxer::Job {*map_, topInfo_, takeTopNestSources(), std::move(nestCache_)});
    // The moved-from cache is reset to a known empty state.
    nestCache_.clear();
}

void VoronoiModel::finishBackgroundRelax()
{
    // Only a result the relaxer still hands over is applied.
    if (std::optional<VoronoiRelaxer::Result> result = relaxer_.takeResult()) {
        apply(std::move(*result));
    }
}

void VoronoiModel::apply(VoronoiRelaxer::Result result)
{
    setTopCells(std::move(result.topCells));
    map_ = std::move(result.map);
    // dirty_ is cleared here, so later rounds with the same key return early.
    setDirty(false);
    nestCache_ = std::move(result.nestCache);
    setRenderCells(std::move(result.renderCells));
}

void VoronoiModel::round(const DirNode* scope, const HeuristicsDatabase& heuristics, double width, double height,
    std::int64_t treeVersion, std::uint64_t scanIdentity)
{
    // A new scan clears everything, because folder ids and tree versions restart with it.
    if (scanIdentity_ && *scanIdentity_ != scanIdentity) {
        clear();
    }
    scanIdentity_ = scanIdentity;
    // The key also holds the database's address, so switching databases forces a new round.
    const RoundKey key {scope != nullptr ? std::optional<std::uint32_t>(scope->id()) : std::nullopt, treeVersion, width,
        height, scanIdentity, &heuristics};
    // The same inputs on a relaxed map need no work.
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
    relaxer_.mapChanged();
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

std::unordered_map<std::int64_t, VoronoiItems::NestSource> VoronoiModel::takeTopNestSources()
{
    std::unordered_map<std::int64_t, VoronoiItems::NestSource> sources;
    // Without a database, as after clear, no nested sources are made and only the top level is
    // relaxed.
    if (heuristics_ != nullptr) {
        for (const auto& [id, head] : topHeadByID_) {
            if (std::optional<VoronoiItems::NestSource> source
                = VoronoiItems::nestSource(head, nestTopM, *heuristics_)) {
                sources.emplace(id, std::move(*source));
            }
        }
    }
    // Emptied here so that no raw tree pointer outlives the round that read it.
    topHeadByID_.clear();
    return sources;
}

// --- Questions of the view

std::optional<VoronoiMapCell> VoronoiModel::hitTest(double x, double y) const
{
    const std::optional<std::size_t> index = VoronoiMapQueries::hitTest(renderCells_, Point {x, y});
    // The cell is returned as a copy, so it stays valid after later rounds replace renderCells_.
    return index ? std::optional<VoronoiMapCell>(renderCells_[*index]) : std::nullopt;
}

std::optional<VoronoiMapCell> VoronoiModel::cellForScanPath(std::string_view path) const
{
    const std::optional<std::size_t> index = VoronoiMapQueries::cellForScanPath(renderCells_, path);
    return index ? std::optional<VoronoiMapCell>(renderCells_[*index]) : std::nullopt;
}

} // namespace bytemere
