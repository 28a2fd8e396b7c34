// Lookups in the path-cover index, as the views make them for every row they draw: small sets take the
// prefix scan, large ones the hashed byte walk.
#include "core/decisions/PathCoverIndex.h"

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using bytemere::PathCoverIndex;

const std::string home = "/home/someone";

PathCoverIndex<std::int64_t> indexOf(int count)
{
    std::vector<std::pair<std::string, std::int64_t>> entries;
    for (int i = 0; i < count; ++i) {
        entries.emplace_back(home + "/Projects/project-" + std::to_string(i) + "/node_modules", i);
    }
    return PathCoverIndex<std::int64_t>(std::move(entries));
}

// Rows of a typical outline: most are covered by nothing, a few lie inside a stored folder.
std::vector<std::string> rows()
{
    std::vector<std::string> paths;
    for (int i = 0; i < 64; ++i) {
        const std::string project = home + "/Projects/project-" + std::to_string(i % 12);
        paths.push_back(project + "/src/module-" + std::to_string(i) + "/file.cpp");
        if (i % 8 == 0) {
            paths.push_back(project + "/node_modules/package-" + std::to_string(i) + "/lib/index.js");
        }
    }
    return paths;
}

void coverLookup(benchmark::State& state)
{
    const auto index = indexOf(static_cast<int>(state.range(0)));
    const std::vector<std::string> paths = rows();
    for (auto _ : state) {
        for (const std::string& path : paths) {
            benchmark::DoNotOptimize(index.value(path));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(paths.size()));
}
BENCHMARK(coverLookup)->Arg(4)->Arg(16)->Arg(17)->Arg(256)->Arg(10000);

void exactLookup(benchmark::State& state)
{
    const auto index = indexOf(static_cast<int>(state.range(0)));
    const std::vector<std::string> paths = rows();
    for (auto _ : state) {
        for (const std::string& path : paths) {
            benchmark::DoNotOptimize(index.exactValue(path));
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(paths.size()));
}
BENCHMARK(exactLookup)->Arg(16)->Arg(10000);

void build(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(indexOf(static_cast<int>(state.range(0))));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(build)->Arg(16)->Arg(1000);

} // namespace
