/*
 * Relaxes a copy of the top-level treemap, either in place through the static relax or on a pool
 * thread through start, and builds the drawable cells, asking the nest cache for each folder's
 * nested layout. A job carries only values. Through its BackgroundWork ticket, a job that
 * mapChanged supersedes gives up between steps. A finished job stores its result and emits
 * finished, and the owner collects the result once with takeResult.
 */
#include "app/model/maps/VoronoiRelaxer.h"

#include "app/model/common/CategoryPalette.h"

#include <iterator>
#include <utility>

namespace bytemere {

namespace {

// A one-thread pool is made only when none is given; because it leaves work in flight at teardown,
// destroying the relaxer does not wait for a running job.
std::unique_ptr<WorkerPool> poolUnlessGiven(WorkerPool* given)
{
    return given != nullptr
        ? nullptr
        : std::make_unique<WorkerPool>(QStringLiteral("Bytemere relax"), 1, WorkerPool::Teardown::leaveWorkInFlight);
}

} // namespace

// ownPool_ is declared before work_, so it already exists when work_ binds to *ownPool_.
VoronoiRelaxer::VoronoiRelaxer(WorkerPool* pool, QObject* parent)
    : QObject(parent)
    , ownPool_(poolUnlessGiven(pool))
    , work_(pool != nullptr ? *pool : *ownPool_, this)
{
}

VoronoiRelaxer::Result VoronoiRelaxer::relax(Job job, const std::function<bool()>& wanted)
{
    // An empty `wanted` means never give up; it is asked before every step and once more after the
    // loop.
    const auto givenUp = [&wanted] { return wanted && !wanted(); };
    for (int step = 0; step < topIterations; ++step) {
        if (givenUp()) {
            return Result {};
        }
        if (job.map.iterate(1.0).error < topTolerance) {
            break;
        }
    }
    if (givenUp()) {
        return Result {};
    }
    // The map and the nest cache are moved into the result; renderCells then updates that cache in
    // place, so its new entries travel back with the result.
    Result result {std::move(job.map), {}, {}, std::move(job.nestCache)};
    result.topCells = result.map.cells();
    result.renderCells = renderCells(result.topCells, job.topInfo, job.nestSources, result.nestCache);
    return result;
}

std::vector<VoronoiMapCell> VoronoiRelaxer::renderCells(const std::vector<VoronoiCell>& topCells,
    const std::unordered_map<std::int64_t, VoronoiMapCellInfo>& topInfo,
    const std::unordered_map<std::int64_t, VoronoiItems::NestSource>& nestSources, VoronoiNestCache& nestCache)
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
                // Only a folder's own cell with a nest source gets nested cells, at depth 1; the
                // nest cache still returns none when the cell is under its minimum area.
                nested = nestCache.cells(source->second, cell.polygon, 1, cell.area);
            }
            fill = nodeColor(info->second.category, info->second.nodeID);
        }
        // The top cell is drawn without inset at depth 0, its nested flag is set only when cells
        // came back, and its nested cells follow it directly in the list.
        cells.push_back(VoronoiMapCell {
            cell.polygon, cell.polygon, cell.centroid, cell.area, info->second, 0, !nested.empty(), fill});
        cells.insert(cells.end(), std::make_move_iterator(nested.begin()), std::make_move_iterator(nested.end()));
    }
    return cells;
}

bool VoronoiRelaxer::start(Job job)
{
    // Only one job at a time: mapChanged clears this flag, so the next start can go ahead even
    // while the old job's thread is still winding down.
    if (relaxing_) {
        return false;
    }
    relaxing_ = true;
    result_.reset();
    // The job is moved into the work lambda, and its `wanted` check is the ticket's isCurrent,
    // which turns false once mapChanged supersedes the work.
    work_.run(
        [job = std::move(job)](const BackgroundWork::Ticket& ticket) mutable {
            return relax(std::move(job), [&ticket] { return ticket.isCurrent(); });
        },
        [this](Result result) {
            relaxing_ = false;
            result_ = std::move(result);
            emit finished();
        });
    return true;
}

void VoronoiRelaxer::mapChanged()
{
    // Superseding makes the running job stale, so it stops at its next check and its completion is
    // not delivered.
    work_.supersede();
    relaxing_ = false;
}

std::optional<VoronoiRelaxer::Result> VoronoiRelaxer::takeResult()
{
    // result_ is left empty, so a second call answers nullopt.
    return std::exchange(result_, std::nullopt);
}

} // namespace bytemere
