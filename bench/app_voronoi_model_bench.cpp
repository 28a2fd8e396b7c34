// One layout round of the Voronoi map at its largest: a scope of 43 and more folders, each large one
// holding 17 and more folders of its own, on a 1200 x 800 canvas. A fresh scope lays out the top level
// and every nested level from scratch; a round during a scan reseeds after growth and lays out again
// the nested levels whose parent cells moved.
#include "app/model/maps/VoronoiModel.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <cmath>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace {

using namespace bytemere;

constexpr double width = 1200;
constexpr double height = 800;

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "app_voronoi_model_bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// 50 folders below the root, each with 20 folders, sizes falling off as in a home folder. `growth`
// is added to every folder, so that rounds can see the tree change.
void feedTree(ScanSessionModel& session, std::int64_t growth)
{
    ScanDelta delta;
    delta.newDirectories.push_back({0, std::nullopt, "r", "/r", {}});
    std::uint32_t next = 1;
    std::int64_t rootBytes = 0;
    std::vector<DirAggregate> aggregates;
    for (int i = 0; i < 50; ++i) {
        const std::uint32_t folder = next++;
        const std::string path = "/r/f" + std::to_string(i);
        delta.newDirectories.push_back({folder, 0, "f" + std::to_string(i), path, {}});
        std::int64_t folderBytes = 0;
        for (int k = 0; k < 20; ++k) {
            const std::uint32_t child = next++;
            const auto bytes
                = static_cast<std::int64_t>(4e10 / std::pow(1.0 + i, 1.3) / std::pow(1.0 + k, 1.2)) + growth;
            delta.newDirectories.push_back(
                {child, folder, "c" + std::to_string(k), path + "/c" + std::to_string(k), {}});
            DirAggregate aggregate;
            aggregate.id = child;
            aggregate.totalBytes = bytes;
            aggregate.bytesByCategory[static_cast<std::size_t>(k % 22)] = bytes;
            aggregates.push_back(aggregate);
            folderBytes += bytes;
        }
        DirAggregate aggregate;
        aggregate.id = folder;
        aggregate.totalBytes = folderBytes;
        aggregate.bytesByCategory[static_cast<std::size_t>(i % 22)] = folderBytes;
        aggregates.push_back(aggregate);
        rootBytes += folderBytes;
    }
    DirAggregate root;
    root.totalBytes = rootBytes;
    aggregates.push_back(root);
    delta.updatedAggregates = std::move(aggregates);
    session.applyDelta(delta);
}

std::unique_ptr<ScanSessionModel> makeSession()
{
    application();
    auto fileSystem = std::make_shared<const InMemoryFileSystem>(VirtualFSBuilder("/r", 1).directory("/r").build());
    auto session = std::make_unique<ScanSessionModel>(HeuristicsDatabase(), fileSystem, 0);
    feedTree(*session, 0);
    return session;
}

void freshScope(benchmark::State& state)
{
    const auto session = makeSession();
    for (auto _ : state) {
        VoronoiModel model;
        model.update(session->root(), session->heuristics(), width, height);
        model.relax();
        benchmark::DoNotOptimize(model.renderCells().data());
    }
}
BENCHMARK(freshScope)->Unit(benchmark::kMillisecond);

// Every folder grows past a multiple of 4096 bytes between rounds, as during a scan.
void roundDuringScan(benchmark::State& state)
{
    const auto session = makeSession();
    VoronoiModel model;
    model.update(session->root(), session->heuristics(), width, height);
    model.relax();
    std::int64_t growth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        growth += 8192;
        feedTree(*session, growth);
        state.ResumeTiming();
        model.update(session->root(), session->heuristics(), width, height);
        model.relax();
        benchmark::DoNotOptimize(model.renderCells().data());
    }
}
BENCHMARK(roundDuringScan)->Unit(benchmark::kMillisecond);

// What the window waits for in a round during a scan when the map relaxes on a pool thread, as the
// map view has it: reading the tree, reseeding, and handing a copy of the map to the pool.
void mainThreadShareOfAWorkerRound(benchmark::State& state)
{
    const auto session = makeSession();
    VoronoiModel model;
    model.setRelaxOnWorker(true);
    std::int64_t growth = 0;
    std::int64_t version = 0;
    for (auto _ : state) {
        state.PauseTiming();
        while (model.isRelaxing()) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        growth += 8192;
        feedTree(*session, growth);
        ++version;
        state.ResumeTiming();
        model.round(session->root(), session->heuristics(), width, height, version, 1);
    }
    while (model.isRelaxing()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}
BENCHMARK(mainThreadShareOfAWorkerRound)->Unit(benchmark::kMillisecond);

// Nothing changed: a round that only updates finds the same signature.
void idleRound(benchmark::State& state)
{
    const auto session = makeSession();
    VoronoiModel model;
    model.update(session->root(), session->heuristics(), width, height);
    model.relax();
    for (auto _ : state) {
        model.update(session->root(), session->heuristics(), width, height);
        model.relax();
    }
}
BENCHMARK(idleRound)->Unit(benchmark::kMicrosecond);

} // namespace
