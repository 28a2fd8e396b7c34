#include "app/model/maps/VoronoiRelaxer.h"

#include "app/model/common/CategoryPalette.h"

#include <QPromise>
#include <QThreadPool>

#include <iterator>
#include <utility>

namespace bytemere {

VoronoiRelaxer::VoronoiRelaxer(QObject* parent)
    : QObject(parent)
{
    connect(&watcher_, &QFutureWatcher<void>::finished, this, [this] {
        relaxing_ = false;
        emit finished();
    });
}

VoronoiRelaxer::~VoronoiRelaxer()
{
    watcher_.disconnect(this);
    if (relaxing_) {
        watcher_.waitForFinished();
    }
}

VoronoiRelaxer::Result VoronoiRelaxer::relax(Job job)
{
    for (int step = 0; step < topIterations; ++step) {
        if (job.map.iterate(1.0).error < topTolerance) {
            break;
        }
    }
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
                nested = nestCache.cells(source->second, cell.polygon, 1, cell.area);
            }
            fill = nodeColor(info->second.category, info->second.nodeID);
        }
        cells.push_back(VoronoiMapCell {
            cell.polygon, cell.polygon, cell.centroid, cell.area, info->second, 0, !nested.empty(), fill});
        cells.insert(cells.end(), std::make_move_iterator(nested.begin()), std::make_move_iterator(nested.end()));
    }
    return cells;
}

bool VoronoiRelaxer::start(Job job)
{
    if (relaxing_) {
        return false;
    }
    relaxing_ = true;
    startedGeneration_ = generation_;
    auto shared = std::make_shared<Job>(std::move(job));
    auto outcome = std::make_shared<std::optional<Result>>();
    outcome_ = outcome;
    auto promise = std::make_shared<QPromise<void>>();
    watcher_.setFuture(promise->future());
    promise->start();
    QThreadPool::globalInstance()->start([shared, outcome, promise] {
        *outcome = relax(std::move(*shared));
        promise->finish();
    });
    return true;
}

std::optional<VoronoiRelaxer::Result> VoronoiRelaxer::takeResult()
{
    if (relaxing_) {
        return std::nullopt;
    }
    const std::shared_ptr<std::optional<Result>> outcome = std::move(outcome_);
    if (!outcome || !*outcome || startedGeneration_ != generation_) {
        return std::nullopt;
    }
    return std::move(**outcome);
}

} // namespace bytemere
