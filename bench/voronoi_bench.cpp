// The Voronoi map's layout work at its largest: the top level of 43 sites relaxed for up to 160 steps,
// nested levels of 17 sites for up to 60 steps, and a whole round that lays out both, as the map does
// after a new scope or a resize (when no nested layout can come from the cache).
#include "core/voronoi/VoronoiTreemap.h"

#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using bytemere::Polygon;
using bytemere::VoronoiCell;
using bytemere::VoronoiItem;
using bytemere::VoronoiTreemap;

constexpr double canvasWidth = 1200;
constexpr double canvasHeight = 800;

// Folder sizes fall off roughly as they do in a home folder: a few large, many small.
std::vector<VoronoiItem> itemsOf(int count)
{
    std::vector<VoronoiItem> items;
    for (int i = 0; i < count; ++i) {
        items.push_back(VoronoiItem {i, 1e9 / std::pow(1.0 + i, 1.3)});
    }
    return items;
}

std::vector<VoronoiCell> relaxed(VoronoiTreemap& map, int maxSteps, double tolerance)
{
    for (int step = 0; step < maxSteps; ++step) {
        if (map.iterate(1.0).error < tolerance) {
            break;
        }
    }
    return map.cells();
}

void topLevel(benchmark::State& state)
{
    const std::vector<VoronoiItem> items = itemsOf(43);
    for (auto _ : state) {
        VoronoiTreemap map(items, bytemere::rectanglePolygon(canvasWidth, canvasHeight));
        benchmark::DoNotOptimize(relaxed(map, 160, 0.02));
    }
}
BENCHMARK(topLevel)->Unit(benchmark::kMillisecond);

void nestedLevel(benchmark::State& state)
{
    VoronoiTreemap top(itemsOf(43), bytemere::rectanglePolygon(canvasWidth, canvasHeight));
    const Polygon parent = relaxed(top, 160, 0.02).front().polygon;
    const std::vector<VoronoiItem> items = itemsOf(17);
    for (auto _ : state) {
        VoronoiTreemap map(items, parent);
        benchmark::DoNotOptimize(relaxed(map, 60, 0.05));
    }
}
BENCHMARK(nestedLevel)->Unit(benchmark::kMillisecond);

// A fresh top level and a nested level of 17 sites in every top-level cell of at least 7000 square
// points: the most one layout round does.
void wholeRound(benchmark::State& state)
{
    const std::vector<VoronoiItem> topItems = itemsOf(43);
    const std::vector<VoronoiItem> nestedItems = itemsOf(17);
    for (auto _ : state) {
        VoronoiTreemap map(topItems, bytemere::rectanglePolygon(canvasWidth, canvasHeight));
        int nested = 0;
        for (const VoronoiCell& cell : relaxed(map, 160, 0.02)) {
            if (cell.polygon.size() > 2 && cell.area >= 7000) {
                VoronoiTreemap inner(nestedItems, cell.polygon);
                benchmark::DoNotOptimize(relaxed(inner, 60, 0.05));
                ++nested;
            }
        }
        state.counters["nested"] = nested;
    }
}
BENCHMARK(wholeRound)->Unit(benchmark::kMillisecond);

void allCells(benchmark::State& state)
{
    VoronoiTreemap map(
        itemsOf(static_cast<int>(state.range(0))), bytemere::rectanglePolygon(canvasWidth, canvasHeight));
    relaxed(map, 160, 0.02);
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.cells());
    }
}
BENCHMARK(allCells)->Arg(17)->Arg(43);

} // namespace
