// Relaxes the top level of the Voronoi map and lays out its drawable cells, here or on a pool thread.
// A relaxation works on values only (a copy of the map, the cells' information, the nested levels'
// sources and the nested cache), never on a DirNode, so it may outlive the relaxer. A result is handed
// back only while it is for the map as it stands: the owner says when the map changed other than by a
// relaxation, and the relaxation under way then gives up at its next step.
#pragma once

#include "app/model/common/WorkerPool.h"
#include "app/model/maps/VoronoiItems.h"
#include "app/model/maps/VoronoiMapCell.h"
#include "app/model/maps/VoronoiMapCellInfo.h"
#include "app/model/maps/VoronoiNestCache.h"
#include "core/voronoi/VoronoiCell.h"
#include "core/voronoi/VoronoiTreemap.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace bytemere {

class VoronoiRelaxer final : public QObject {
    Q_OBJECT

public:
    static constexpr int topIterations = 160; // relaxation steps of the top level per round
    static constexpr double topTolerance = 0.02; // the top level stops relaxing below this area error

    // Everything a relaxation reads, as values.
    struct Job {
        VoronoiTreemap map;
        std::unordered_map<std::int64_t, VoronoiMapCellInfo> topInfo;
        std::unordered_map<std::int64_t, VoronoiItems::NestSource> nestSources; // by top-level site id
        VoronoiNestCache nestCache;
    };
    struct Result {
        VoronoiTreemap map;
        std::vector<VoronoiCell> topCells;
        std::vector<VoronoiMapCell> renderCells;
        VoronoiNestCache nestCache;
    };

    // Relaxations run on `pool`, which must outlive the relaxer; without one, on a pool of its own.
    explicit VoronoiRelaxer(WorkerPool* pool = nullptr, QObject* parent = nullptr);
    // Does not wait for a relaxation under way: it gives up at its next step, and its result is dropped.
    ~VoronoiRelaxer() override = default;
    Q_DISABLE_COPY_MOVE(VoronoiRelaxer)

    // Relaxes the job's map here: up to topIterations steps, stopping below topTolerance, or as soon as
    // `wanted` answers false (the result is then unused).
    [[nodiscard]] static Result relax(Job job, const std::function<bool()>& wanted = {});
    // The drawable cells of a top level, in site order, each folder's cell followed by its nested cells;
    // cells of fewer than 3 vertices or without information are left out.
    [[nodiscard]] static std::vector<VoronoiMapCell> renderCells(const std::vector<VoronoiCell>& topCells,
        const std::unordered_map<std::int64_t, VoronoiMapCellInfo>& topInfo,
        const std::unordered_map<std::int64_t, VoronoiItems::NestSource>& nestSources, VoronoiNestCache& nestCache);

    // Starts relaxing `job` on a pool thread; `finished` follows on this object's thread unless the map
    // changed meanwhile. Does nothing (and answers false) while a relaxation is under way.
    bool start(Job job);
    [[nodiscard]] bool isRelaxing() const noexcept { return relaxing_; }
    // The map changed other than by a relaxation: a relaxation under way is for an older map, so it is
    // dropped, and the next start() begins at once.
    void mapChanged();
    // After `finished`: the result, once.
    [[nodiscard]] std::optional<Result> takeResult();

signals:
    void finished();

private:
    bool relaxing_ = false;
    std::optional<Result> result_;
    std::unique_ptr<WorkerPool> ownPool_;
    BackgroundWork work_; // after the pool, so it goes first
};

} // namespace bytemere
