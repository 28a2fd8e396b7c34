#include "core/voronoi/VoronoiTreemap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

namespace bytemere {

namespace {

constexpr double smallestPositive = std::numeric_limits<double>::denorm_min();
constexpr double greatest = std::numeric_limits<double>::max();
constexpr double emptyArea = 1e-9;
// How often a step's move is halved before the sites stay where they are.
constexpr int moveHalvings = 3;
// The geometry multiplies up to four coordinates together (a power distance times a reach); within this
// bound every such product stays finite.
constexpr double coordinateLimit = 1e75;

bool isUsableBoundary(const Polygon& polygon)
{
    return std::all_of(polygon.begin(), polygon.end(), [](const Point& point) {
        return std::abs(point.x) <= coordinateLimit && std::abs(point.y) <= coordinateLimit;
    });
}

double radicalInverse(unsigned long long n, unsigned base)
{
    double result = 0;
    double factor = 1.0 / base;
    while (n > 0) {
        result += static_cast<double>(n % base) * factor;
        n /= base;
        factor /= base;
    }
    return result;
}

// The point, or the first of the points halfway, a quarter of the way and so on toward `centre` (at most
// 8 halvings) that lies inside the boundary; `centre` when none does.
Point insideBoundary(const Polygon& boundary, Point point, Point centre)
{
    for (int halving = 0; halving < 8 && !polygonContains(boundary, point); ++halving) {
        point = Point {(centre.x + point.x) / 2, (centre.y + point.y) / 2};
    }
    return polygonContains(boundary, point) ? point : centre;
}

double totalMass(const std::vector<VoronoiSite>& sites)
{
    double total = 0;
    for (const VoronoiSite& site : sites) {
        total += site.mass;
    }
    return total <= smallestPositive ? smallestPositive : total;
}

// The area the mass asks for. Dividing last keeps the ordinary case exact to the last bit; an enormous
// mass that would overflow the product divides first instead, and a negative mass asks for nothing.
double targetArea(double area, double mass, double total)
{
    double target = area * mass / total;
    if (!std::isfinite(target)) {
        target = area * (mass / total);
    }
    return target > 0 ? target : 0;
}

enum class Clipped { unchanged, intoOut };

// What an edge of a cell lies on: the outline of the boundary, or the bisector with another site.
constexpr std::size_t boundaryEdge = std::numeric_limits<std::size_t>::max();

// Working polygons of one cell computation, kept across the cells of one list so that clipping
// allocates only while a polygon grows beyond anything seen before. labels[k] names what the edge from
// vertex k to the next one lies on.
struct ClipScratch {
    Polygon current;
    Polygon next;
    std::vector<std::size_t> labels;
    std::vector<std::size_t> nextLabels;
    std::vector<double> side;
};

// Keeps the part of `scratch.current` where 2 (d . x) + g <= 0 (one Sutherland-Hodgman step); the new
// edge lies on the bisector with site `neighbour`. Vertices on the line count as inside. A polygon wholly
// inside is left as it is (the step would copy it vertex by vertex); otherwise the part inside, possibly
// nothing, is written to `scratch.next`.
Clipped clip(ClipScratch& scratch, double dx, double dy, double g, std::size_t neighbour)
{
    const Polygon& polygon = scratch.current;
    const std::vector<std::size_t>& labels = scratch.labels;
    Polygon& out = scratch.next;
    std::vector<std::size_t>& outLabels = scratch.nextLabels;
    std::vector<double>& side = scratch.side;
    out.clear();
    outLabels.clear();
    const std::size_t count = polygon.size();
    if (count < 2) {
        return Clipped::intoOut;
    }
    side.resize(count);
    std::size_t inside = 0;
    for (std::size_t k = 0; k < count; ++k) {
        side[k] = 2 * (dx * polygon[k].x + dy * polygon[k].y) + g;
        inside += side[k] <= 0 ? 1 : 0;
    }
    if (inside == count) {
        return Clipped::unchanged;
    }
    if (inside == 0) {
        return Clipped::intoOut;
    }
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t n = k + 1 == count ? 0 : k + 1;
        const double sk = side[k];
        const double sn = side[n];
        const Point& vk = polygon[k];
        const Point& vn = polygon[n];
        if (sk <= 0) {
            out.push_back(vk);
            outLabels.push_back(labels[k]);
        }
        if ((sk <= 0) != (sn <= 0)) {
            const double denominator = sk - sn;
            out.push_back(Point {vk.x + (vn.x - vk.x) * sk / denominator, vk.y + (vn.y - vk.y) * sk / denominator});
            // Leaving the half-plane, the outline follows the bisector; entering it, the old edge again.
            outLabels.push_back(sk <= 0 ? neighbour : labels[k]);
        }
    }
    return Clipped::intoOut;
}

// The squared distance from `centre` to the farthest vertex of `polygon`.
double squaredReach(const Polygon& polygon, Point centre)
{
    double reach = 0;
    for (const Point& vertex : polygon) {
        const double dx = vertex.x - centre.x;
        const double dy = vertex.y - centre.y;
        reach = std::max(reach, dx * dx + dy * dy);
    }
    return reach;
}

// True when the whole disc of squared radius `reach` (radius `radius`) around `centre` lies so clearly inside the
// half-plane 2 (d . x) + g <= 0 that every vertex in it would test inside despite rounding, so the clip
// can be skipped: it would leave the polygon unchanged. Most sites lie far from a cell and are
// dismissed here with one test instead of one per vertex. The margin, a billionth of the magnitudes
// involved, dwarfs the rounding of the per-vertex test, so skipping never changes a cell.
bool wellInside(double dx, double dy, double g, Point centre, double reach, double radius)
{
    const double atCentre = 2 * (dx * centre.x + dy * centre.y) + g;
    const double lengthSquared = dx * dx + dy * dy;
    const double margin = 1e-9
        * (std::abs(g) + 2 * (std::abs(dx) + std::abs(dy)) * (std::abs(centre.x) + std::abs(centre.y) + radius) + 1);
    const double room = -atCentre - margin;
    // atCentre + 2 |d| sqrt(reach) <= -margin, squared on both sides.
    return room > 0 && 4 * lengthSquared * reach < room * room;
}

VoronoiCell cellOf(const VoronoiTreemap& map, std::size_t index, ClipScratch& scratch)
{
    const Polygon& boundary = map.boundary;
    const std::vector<VoronoiSite>& sites = map.sites;
    const VoronoiSite& site = sites[index];
    const VoronoiCell empty {site.id, {}, 0, site.position};
    if (boundary.size() < 3) {
        return empty;
    }
    const Point c = site.position;
    const double p = site.power;
    Polygon& current = scratch.current;
    Polygon& next = scratch.next;
    current.assign(boundary.begin(), boundary.end());
    scratch.labels.assign(current.size(), boundaryEdge);
    double reach = squaredReach(current, c);
    double radius = std::sqrt(reach);
    for (std::size_t j = 0; j < sites.size(); ++j) {
        if (j == index) {
            continue;
        }
        const Point f = sites[j].position;
        const double q = sites[j].power;
        // Two sites on one point with one power would both take the whole plane; the earlier one
        // keeps it, so the cells still partition the boundary.
        if (f == c && q == p) {
            if (j < index) {
                return empty;
            }
            continue;
        }
        const double dx = f.x - c.x;
        const double dy = f.y - c.y;
        const double g = q - p + (c.x * c.x + c.y * c.y) - (f.x * f.x + f.y * f.y);
        if (wellInside(dx, dy, g, c, reach, radius)) {
            continue;
        }
        if (clip(scratch, dx, dy, g, j) == Clipped::unchanged) {
            continue;
        }
        std::swap(current, next);
        std::swap(scratch.labels, scratch.nextLabels);
        if (current.size() < 3) {
            return empty;
        }
        reach = squaredReach(current, c);
        radius = std::sqrt(reach);
    }
    const double area = polygonArea(current);
    const Point centroid = polygonCentroid(current);
    return VoronoiCell {site.id, current, area, centroid};
}

// How strongly two neighbouring cells trade area when their powers change: moving the bisector of sites
// d apart by a change of power q moves it by q / (2 d), so the shared edge's length over 2 d is the
// area one cell gains and the other loses per unit of power.
struct Coupling {
    std::size_t neighbour = 0;
    double weight = 0;
};

// The cells of all sites, and for each site how it is coupled to its neighbours across shared edges.
std::vector<VoronoiCell> cellsWithCouplings(const VoronoiTreemap& map, std::vector<std::vector<Coupling>>& couplings)
{
    const std::size_t count = map.sites.size();
    std::vector<VoronoiCell> cells;
    cells.reserve(count);
    // Shared lengths as each cell measures them, so that the couplings can be made symmetric.
    std::vector<double> lengths(count * count, 0.0);
    ClipScratch scratch;
    for (std::size_t i = 0; i < count; ++i) {
        cells.push_back(cellOf(map, i, scratch));
        const Polygon& polygon = scratch.current;
        if (cells.back().polygon.empty()) {
            continue;
        }
        for (std::size_t k = 0; k < polygon.size(); ++k) {
            const std::size_t j = scratch.labels[k];
            if (j == boundaryEdge) {
                continue;
            }
            const Point& a = polygon[k];
            const Point& b = polygon[k + 1 == polygon.size() ? 0 : k + 1];
            lengths[i * count + j] += std::hypot(b.x - a.x, b.y - a.y);
        }
    }
    couplings.assign(count, {});
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = i + 1; j < count; ++j) {
            const double shared = (lengths[i * count + j] + lengths[j * count + i]) / 2;
            const Point a = map.sites[i].position;
            const Point b = map.sites[j].position;
            const double distance = std::hypot(b.x - a.x, b.y - a.y);
            if (!(shared > 0) || !(distance > 0)) {
                continue;
            }
            const double weight = shared / (2 * distance);
            if (std::isfinite(weight)) {
                couplings[i].push_back(Coupling {j, weight});
                couplings[j].push_back(Coupling {i, weight});
            }
        }
    }
    return cells;
}

// The change of powers that would, to first order, give every coupled cell the area it lacks
// (`residual`, target minus area): the solution of L x = residual, L being the weighted Laplacian of
// the couplings, by conjugate gradients with the diagonal as preconditioner. Sites without couplings
// get 0. L is singular (adding one number to every power changes no cell), so the solution is found up
// to that common number.
std::vector<double> powerStep(const std::vector<std::vector<Coupling>>& couplings, std::vector<double> residual)
{
    const std::size_t count = couplings.size();
    std::vector<double> diagonal(count, 0.0);
    double mean = 0;
    std::size_t coupled = 0;
    for (std::size_t i = 0; i < count; ++i) {
        for (const Coupling& coupling : couplings[i]) {
            diagonal[i] += coupling.weight;
        }
        if (diagonal[i] > 0) {
            mean += residual[i];
            ++coupled;
        } else {
            residual[i] = 0;
        }
    }
    std::vector<double> x(count, 0.0);
    if (coupled < 2) {
        return x;
    }
    // What the coupled cells lack in sum is what uncoupled ones hold; the system can only balance the rest.
    mean /= static_cast<double>(coupled);
    for (std::size_t i = 0; i < count; ++i) {
        if (diagonal[i] > 0) {
            residual[i] -= mean;
        }
    }
    const auto apply = [&](const std::vector<double>& v, std::vector<double>& out) {
        for (std::size_t i = 0; i < count; ++i) {
            double sum = diagonal[i] * v[i];
            for (const Coupling& coupling : couplings[i]) {
                sum -= coupling.weight * v[coupling.neighbour];
            }
            out[i] = sum;
        }
    };
    const auto precondition = [&](const std::vector<double>& r, std::vector<double>& z) {
        for (std::size_t i = 0; i < count; ++i) {
            z[i] = diagonal[i] > 0 ? r[i] / diagonal[i] : 0;
        }
    };
    const auto dot = [count](const std::vector<double>& a, const std::vector<double>& b) {
        double sum = 0;
        for (std::size_t i = 0; i < count; ++i) {
            sum += a[i] * b[i];
        }
        return sum;
    };
    std::vector<double>& r = residual;
    std::vector<double> z(count);
    std::vector<double> direction(count);
    std::vector<double> product(count);
    precondition(r, z);
    direction = z;
    double rz = dot(r, z);
    const double stop = rz * 1e-20;
    for (std::size_t step = 0; step < 2 * count && rz > stop; ++step) {
        apply(direction, product);
        const double curvature = dot(direction, product);
        if (!(curvature > 0)) {
            break;
        }
        const double alpha = rz / curvature;
        for (std::size_t i = 0; i < count; ++i) {
            x[i] += alpha * direction[i];
            r[i] -= alpha * product[i];
        }
        precondition(r, z);
        const double next = dot(r, z);
        const double beta = next / rz;
        rz = next;
        for (std::size_t i = 0; i < count; ++i) {
            direction[i] = z[i] + beta * direction[i];
        }
    }
    for (double& value : x) {
        if (!std::isfinite(value)) {
            value = 0;
        }
    }
    return x;
}

// Moves the powers along the step that balances the areas to first order, halved until no cell falls
// below half the smallest area or target there is and the areas come closer; answers the cells of the
// new powers (the given cells when no step was taken). The step is exact only for small changes: a
// long one can empty a cell or overshoot.
std::vector<VoronoiCell> balancePowers(VoronoiTreemap& map, const std::vector<std::vector<Coupling>>& couplings,
    const std::vector<VoronoiCell>& cells, const std::vector<double>& targets, const std::vector<double>& residual)
{
    const std::vector<double> direction = powerStep(couplings, residual);
    if (std::all_of(direction.begin(), direction.end(), [](double value) { return value == 0; })) {
        return cells;
    }
    const auto misfit = [&targets](const std::vector<VoronoiCell>& trial) {
        double sum = 0;
        for (std::size_t i = 0; i < trial.size(); ++i) {
            sum += (targets[i] - trial[i].area) * (targets[i] - trial[i].area);
        }
        return sum;
    };
    const double before = misfit(cells);
    double floorArea = greatest;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (cells[i].area > emptyArea) {
            floorArea = std::min({floorArea, cells[i].area / 2, targets[i] / 2});
        }
    }
    // Moving a bisector by a change of power q moves it by q / (2 d): the step starts no longer than one
    // that moves any bisector by half the distance of its sites. Beyond that the first-order model says
    // little, and a site whose cell is a sliver, coupled by almost nothing, asks for a step so long that
    // no halving would bring it back.
    double length = 1;
    for (std::size_t i = 0; i < map.sites.size(); ++i) {
        for (std::size_t j = i + 1; j < map.sites.size(); ++j) {
            const double dx = map.sites[i].position.x - map.sites[j].position.x;
            const double dy = map.sites[i].position.y - map.sites[j].position.y;
            const double change = std::abs(direction[i] - direction[j]);
            if (change * length > dx * dx + dy * dy) {
                length = (dx * dx + dy * dy) / change;
            }
        }
    }
    for (int attempt = 0; attempt < 8; ++attempt, length /= 2) {
        VoronoiTreemap trial = map;
        for (std::size_t i = 0; i < trial.sites.size(); ++i) {
            trial.sites[i].power += length * direction[i];
        }
        std::vector<VoronoiCell> trialCells = trial.cells();
        bool kept = true;
        for (std::size_t i = 0; i < cells.size() && kept; ++i) {
            kept = !(cells[i].area > emptyArea) || trialCells[i].area >= floorArea;
        }
        if (kept && misfit(trialCells) < before) {
            map.sites = std::move(trial.sites);
            return trialCells;
        }
    }
    return cells;
}

// A site without a cell takes enough power to own its own point again and about a disc of its target's
// area around it, but never so much that another site loses its own point.
void claimPosition(std::vector<VoronoiSite>& sites, std::size_t index, double target)
{
    VoronoiSite& site = sites[index];
    double strongest = -greatest;
    double nearest = greatest;
    for (std::size_t j = 0; j < sites.size(); ++j) {
        if (j == index) {
            continue;
        }
        const double dx = site.position.x - sites[j].position.x;
        const double dy = site.position.y - sites[j].position.y;
        const double distance = dx * dx + dy * dy;
        strongest = std::max(strongest, sites[j].power - distance);
        nearest = std::min(nearest, distance);
    }
    const double claim = strongest + std::min(target / std::numbers::pi, nearest / 2);
    if (std::isfinite(claim) && claim > site.power) {
        site.power = claim;
    }
}

// For every site the least, over all sites j, of power_j plus `share` times the shortest chain of
// squared distances from the site to j: the greatest powers at or below the given ones under which no
// two powers differ by more than `share` times the squared distance of their sites. With `sign` -1, the
// greatest of power_j minus that: the least such powers at or above the given ones. Dijkstra's
// algorithm on the complete graph, every site a source with its power as its start.
std::vector<double> powerEnvelope(const std::vector<VoronoiSite>& sites, double share, double sign)
{
    const std::size_t count = sites.size();
    std::vector<double> label(count);
    for (std::size_t i = 0; i < count; ++i) {
        label[i] = sign * sites[i].power;
    }
    std::vector<bool> settled(count, false);
    for (std::size_t round = 0; round < count; ++round) {
        std::size_t nearest = count;
        for (std::size_t i = 0; i < count; ++i) {
            if (!settled[i] && (nearest == count || label[i] < label[nearest])) {
                nearest = i;
            }
        }
        settled[nearest] = true;
        const Point from = sites[nearest].position;
        for (std::size_t i = 0; i < count; ++i) {
            if (!settled[i]) {
                const double dx = sites[i].position.x - from.x;
                const double dy = sites[i].position.y - from.y;
                label[i] = std::min(label[i], label[nearest] + share * (dx * dx + dy * dy));
            }
        }
    }
    for (double& value : label) {
        value *= sign;
    }
    return label;
}

// Gives every site a cell that holds its own point: each site is brought inside the boundary and apart
// from the others, and the powers move to the middle of the nearest ones below and above them under
// which no two powers differ by more than half the squared distance of their sites. Site i owns its
// point against site j while power_j - power_i < |position_i - position_j|^2; with half of that, it owns
// a disc of a quarter of that distance around it, so its cell is not empty. Both bounds keep the rule,
// and so does their middle.
void ownPoints(VoronoiTreemap& map)
{
    std::vector<VoronoiSite>& sites = map.sites;
    const Point centre = polygonCentroid(map.boundary);
    for (std::size_t i = 0; i < sites.size(); ++i) {
        sites[i].position = insideBoundary(map.boundary, sites[i].position, centre);
    }
    for (std::size_t i = 0; i < sites.size(); ++i) {
        map.separateSite(i);
    }
    constexpr double share = 0.5;
    const std::vector<double> lower = powerEnvelope(sites, share, 1);
    const std::vector<double> upper = powerEnvelope(sites, share, -1);
    for (std::size_t i = 0; i < sites.size(); ++i) {
        sites[i].power = (lower[i] + upper[i]) / 2;
    }
}

// True when a site with weight has no cell. A boundary of fewer than 3 vertices has no cells at all.
bool leavesASiteWithoutCell(const VoronoiTreemap& map)
{
    if (map.boundary.size() < 3) {
        return false;
    }
    const std::vector<VoronoiCell> cells = map.cells();
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (map.sites[i].mass > 0 && cells[i].polygon.empty()) {
            return true;
        }
    }
    return false;
}

// Adding one number to every power changes no cell: the least power is kept at the floor, so powers
// stay positive and small.
void normalisePowers(std::vector<VoronoiSite>& sites)
{
    double least = greatest;
    for (const VoronoiSite& site : sites) {
        if (std::isfinite(site.power)) {
            least = std::min(least, site.power);
        }
    }
    for (VoronoiSite& site : sites) {
        if (!std::isfinite(site.power)) {
            site.power = VoronoiTreemap::minimumPower;
        } else if (sites.size() >= 2) {
            site.power = site.power == least ? VoronoiTreemap::minimumPower
                                             : site.power - (least - VoronoiTreemap::minimumPower);
        }
        site.power = std::max(site.power, VoronoiTreemap::minimumPower);
    }
}

} // namespace

VoronoiTreemap::VoronoiTreemap(const std::vector<VoronoiItem>& items, Polygon boundaryPolygon)
    : boundary(std::move(boundaryPolygon))
{
    if (!isUsableBoundary(boundary)) {
        boundary.clear();
    }
    if (items.empty()) {
        return;
    }
    const PolygonBounds bounds = polygonBounds(boundary);
    const double area = polygonArea(boundary);
    const Point centre = polygonCentroid(boundary);
    double total = 0;
    for (const VoronoiItem& item : items) {
        total += item.mass;
    }
    if (total <= smallestPositive) {
        total = smallestPositive;
    }
    sites.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const unsigned long long n = i + 1;
        const Point seed = insideBoundary(boundary,
            Point {bounds.minX + (bounds.maxX - bounds.minX) * radicalInverse(n, 2),
                bounds.minY + (bounds.maxY - bounds.minY) * radicalInverse(n, 3)},
            centre);
        sites.push_back(VoronoiSite {items[i].id, items[i].mass, seed, targetArea(area, items[i].mass, total)});
        separateSite(i);
    }
}

std::vector<VoronoiCell> VoronoiTreemap::cells() const
{
    std::vector<VoronoiCell> result;
    result.reserve(sites.size());
    ClipScratch scratch;
    for (std::size_t i = 0; i < sites.size(); ++i) {
        result.push_back(cellOf(*this, i, scratch));
    }
    return result;
}

VoronoiCell VoronoiTreemap::siteCell(std::size_t index) const
{
    ClipScratch scratch;
    return cellOf(*this, index, scratch);
}

VoronoiIteration VoronoiTreemap::iterate(double moveFactor)
{
    std::vector<std::vector<Coupling>> couplings;
    VoronoiIteration result {cellsWithCouplings(*this, couplings), 0};
    const double total = totalMass(sites);
    const double area = polygonArea(boundary);
    std::vector<double> targets(sites.size());
    std::vector<double> residual(sites.size());
    for (std::size_t i = 0; i < sites.size(); ++i) {
        const VoronoiCell& cell = result.cells[i];
        targets[i] = targetArea(area, sites[i].mass, total);
        const double clamped = std::max(cell.area, emptyArea);
        result.error = std::max(result.error, std::abs(clamped - targets[i]) / std::max(targets[i], emptyArea));
        residual[i] = targets[i] - cell.area;
    }
    const std::vector<VoronoiCell> balanced = balancePowers(*this, couplings, result.cells, targets, residual);
    // Moving the sites reshapes every cell, and a cell can empty out on the way: the move is halved
    // until no site with weight is left without a cell, down to no move at all, where the balanced cells
    // stand. Only a site that had no cell before the step, or one whose cell a claim took, can still lack
    // one then: every site is then given its own point.
    const std::vector<VoronoiSite> unmoved = sites;
    double factor = moveFactor;
    for (int attempt = 0;; ++attempt) {
        sites = unmoved;
        for (std::size_t i = 0; i < sites.size(); ++i) {
            VoronoiSite& site = sites[i];
            const VoronoiCell& cell = balanced[i];
            if (cell.area > emptyArea) {
                site.position = Point {site.position.x + (cell.centroid.x - site.position.x) * factor,
                    site.position.y + (cell.centroid.y - site.position.y) * factor};
            }
        }
        for (std::size_t i = 0; i < sites.size(); ++i) {
            // Two cells never share a centroid, but a site without a cell can stand where another arrives.
            separateSite(i);
            if (!(balanced[i].area > emptyArea) && targets[i] > emptyArea) {
                claimPosition(sites, i, targets[i]);
            }
        }
        if (!leavesASiteWithoutCell(*this)) {
            break;
        }
        if (factor == 0) {
            ownPoints(*this);
            break;
        }
        factor = attempt + 1 < moveHalvings ? factor / 2 : 0;
    }
    normalisePowers(sites);
    return result;
}

std::vector<VoronoiCell> VoronoiTreemap::run(int maxIterations, double tolerance)
{
    for (int step = 0; step < maxIterations; ++step) {
        if (iterate(1.0).error < tolerance) {
            break;
        }
    }
    return cells();
}

void VoronoiTreemap::separateSite(std::size_t index)
{
    if (boundary.size() < 3) {
        return;
    }
    const auto taken = [this, index](Point point) {
        for (std::size_t j = 0; j < index; ++j) {
            if (sites[j].position == point) {
                return true;
            }
        }
        return false;
    };
    const Point anchor = sites[index].position;
    if (!taken(anchor)) {
        return;
    }
    // Points on the way from the site toward each vertex in turn, first halfway, then a quarter, then
    // three quarters and so on: inside whenever the boundary is convex or at least visible from there.
    const std::size_t vertexCount = boundary.size();
    for (unsigned round = 1; round <= 8; ++round) {
        const double fraction = radicalInverse(round, 2);
        for (std::size_t k = 0; k < vertexCount; ++k) {
            const Point& vertex = boundary[(index + k) % vertexCount];
            const Point candidate {
                anchor.x + (vertex.x - anchor.x) * fraction, anchor.y + (vertex.y - anchor.y) * fraction};
            if (polygonContains(boundary, candidate) && !taken(candidate)) {
                sites[index].position = candidate;
                return;
            }
        }
    }
    // No free point inside was found: a step too small to show, still enough to tell the sites apart.
    const PolygonBounds bounds = polygonBounds(boundary);
    const double step
        = std::max({bounds.maxX - bounds.minX, bounds.maxY - bounds.minY, std::abs(anchor.x), std::abs(anchor.y), 1.0})
        * 1e-9;
    // Each earlier site can block at most one step along the ray, so index + 1 steps always find a free
    // point unless rounding makes the steps meet; then the site shares its point, and the earlier site keeps
    // the cell.
    Point candidate = anchor;
    for (std::size_t k = 1; k <= index + 1 && taken(candidate); ++k) {
        const double angle = static_cast<double>(index) * 2.399963;
        candidate = Point {anchor.x + step * static_cast<double>(k) * std::cos(angle),
            anchor.y + step * static_cast<double>(k) * std::sin(angle)};
    }
    sites[index].position = candidate;
}

} // namespace bytemere
