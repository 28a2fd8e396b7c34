// Relaxes the top level of the Voronoi map and lays out its drawable cells, here or on a pool thread.
// A relaxation works on values only (a copy of the map, the cells' information, the nested levels'
// sources and the nested cache), never on a DirNode. A result is handed back only while it is for the
// map as it stands: the owner says when the map changed other than by a relaxation.
#pragma once

#include "app/model/maps/VoronoiItems.h"
#include "app/model/maps/VoronoiMapCell.h"
#include "app/model/maps/VoronoiMapCellInfo.h"
#include "app/model/maps/VoronoiNestCache.h"
#include "core/voronoi/VoronoiCell.h"
#include "core/voronoi/VoronoiTreemap.h"

#include <QFutureWatcher>
#include <QObject>

#include <cstdint>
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

    explicit VoronoiRelaxer(QObject* parent = nullptr);
    // Waits for a relaxation under way: it holds only its own values, and waiting (a frame at most)
    // leaves no pool thread working for an owner that is gone.
    ~VoronoiRelaxer() override;
    Q_DISABLE_COPY_MOVE(VoronoiRelaxer)

    // Relaxes the job's map here: up to topIterations steps, stopping below topTolerance.
    [[nodiscard]] static Result relax(Job job);
    // The drawable cells of a top level, in site order, each folder's cell followed by its nested cells;
    // cells of fewer than 3 vertices or without information are left out.
    [[nodiscard]] static std::vector<VoronoiMapCell> renderCells(const std::vector<VoronoiCell>& topCells,
        const std::unordered_map<std::int64_t, VoronoiMapCellInfo>& topInfo,
        const std::unordered_map<std::int64_t, VoronoiItems::NestSource>& nestSources, VoronoiNestCache& nestCache);

    // Starts relaxing `job` on a pool thread; `finished` follows on this object's thread. Does nothing
    // (and answers false) while a relaxation is under way.
    bool start(Job job);
    [[nodiscard]] bool isRelaxing() const noexcept { return relaxing_; }
    // The map changed other than by a relaxation: a relaxation under way is for an older map.
    void mapChanged() noexcept { ++generation_; }
    // After `finished`: the result when it is for the map as it stands, none when the map changed
    // meanwhile.
    [[nodiscard]] std::optional<Result> takeResult();

signals:
    void finished();

private:
    std::uint64_t generation_ = 0;
    std::uint64_t startedGeneration_ = 0;
    bool relaxing_ = false;
    // Where the worker leaves its result; read once the watcher reports the work finished.
    std::shared_ptr<std::optional<Result>> outcome_;
    QFutureWatcher<void> watcher_;
};

} // namespace bytemere
