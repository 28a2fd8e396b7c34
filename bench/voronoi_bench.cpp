// The Voronoi map's layout work at its largest: the top level of 43 sites relaxed for up to 160 steps,
// nested levels of 17 sites for up to 60 steps, and a whole round that lays out both, as the map does
// after a new scope or a resize (when no nested layout can come from the cache). The settledError
// benchmarks report how close the cells' areas come to their masses' shares once a layout has used its
// steps: the mean and the worst relative error over generated folders, and the share of cells within
// 20% of their target.
#include "core/voronoi/VoronoiTreemap.h"

#include <algorithm>
#include <cmath>
#include <random>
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

std::vector<VoronoiCell> relaxed(VoronoiTreemap& map, int maxSteps, double tolerance, int* steps = nullptr)
{
    int step = 0;
    while (step < maxSteps) {
        ++step;
        if (map.iterate(1.0).error < tolerance) {
            break;
        }
    }
    if (steps != nullptr) {
        *steps = step;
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

// Children of a generated folder as the map takes them: the largest `heads` in size order, then one
// item gathering the rest. Sizes are log-uniform between 4 KiB and `largest` bytes (a system folder
// such as /usr, where a 4 KiB folder sits beside several hundred megabytes), or fall off as in a home
// folder when `falloff` is set, with some noise.
std::vector<VoronoiItem> generatedFolder(std::mt19937_64& random, int children, int heads, bool falloff)
{
    std::vector<double> sizes;
    std::uniform_real_distribution<double> unit(0, 1);
    for (int i = 0; i < children; ++i) {
        const double size = falloff ? 4e10 / std::pow(1.0 + i, 1.3) * (0.5 + unit(random))
                                    : 4096 * std::pow(4e8 / 4096, unit(random));
        sizes.push_back(std::round(size));
    }
    std::sort(sizes.begin(), sizes.end(), std::greater<>());
    std::vector<VoronoiItem> items;
    double tail = 0;
    for (int i = 0; i < children; ++i) {
        if (i < heads) {
            items.push_back(VoronoiItem {i, sizes[static_cast<std::size_t>(i)]});
        } else {
            tail += sizes[static_cast<std::size_t>(i)];
        }
    }
    if (tail > 0) {
        items.push_back(VoronoiItem {-1, tail});
    }
    return items;
}

struct AreaErrors {
    double sum = 0;
    double worst = 0;
    int cells = 0;
    int within = 0; // cells within 20% of their target
    int layouts = 0;
    int steps = 0;

    void add(const VoronoiTreemap& map, const std::vector<VoronoiCell>& cells, int stepsTaken)
    {
        ++layouts;
        steps += stepsTaken;
        double total = 0;
        for (const auto& site : map.sites) {
            total += site.mass;
        }
        const double area = bytemere::polygonArea(map.boundary);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const double target = area * map.sites[i].mass / total;
            const double error = std::abs(cells[i].area - target) / target;
            sum += error;
            worst = std::max(worst, error);
            ++this->cells;
            within += error <= 0.2 ? 1 : 0;
        }
    }

    void report(benchmark::State& state) const
    {
        state.counters["meanError"] = sum / cells;
        state.counters["worstError"] = worst;
        state.counters["within20%"] = static_cast<double>(within) / cells;
        state.counters["steps"] = static_cast<double>(steps) / layouts;
    }
};

// A top level of 43 sites (42 folders and the gathering cell, out of 60 children) on the map's canvas,
// 20 generated folders per iteration. Argument: 1 for home-folder sizes, 0 for log-uniform sizes.
void settledErrorTop(benchmark::State& state)
{
    const bool falloff = state.range(0) != 0;
    AreaErrors errors;
    for (auto _ : state) {
        errors = {};
        std::mt19937_64 random(35);
        for (int folder = 0; folder < 20; ++folder) {
            VoronoiTreemap map(
                generatedFolder(random, 60, 42, falloff), bytemere::rectanglePolygon(canvasWidth, canvasHeight));
            int steps = 0;
            const std::vector<VoronoiCell> cells = relaxed(map, 160, 0.02, &steps);
            errors.add(map, cells, steps);
        }
    }
    errors.report(state);
}
BENCHMARK(settledErrorTop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Nested levels of 17 sites (16 folders and the gathering cell, out of 30 children) in the cells of a
// settled top level, 20 of them per iteration.
void settledErrorNested(benchmark::State& state)
{
    const bool falloff = state.range(0) != 0;
    VoronoiTreemap top(itemsOf(43), bytemere::rectanglePolygon(canvasWidth, canvasHeight));
    const std::vector<VoronoiCell> parents = relaxed(top, 160, 0.02);
    AreaErrors errors;
    for (auto _ : state) {
        errors = {};
        std::mt19937_64 random(36);
        for (std::size_t folder = 0; folder < 20; ++folder) {
            VoronoiTreemap map(generatedFolder(random, 30, 16, falloff), parents[folder].polygon);
            int steps = 0;
            const std::vector<VoronoiCell> cells = relaxed(map, 60, 0.05, &steps);
            errors.add(map, cells, steps);
        }
    }
    errors.report(state);
}
BENCHMARK(settledErrorNested)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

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
