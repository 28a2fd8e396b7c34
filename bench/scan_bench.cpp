// The whole scan on an in-memory tree with the shipped rules, its events read as the application
// reads them, and what one snapshot costs to carry from the walk to the consumer.
#include "bench/bench_tree.h"
#include "core/scan/EventStream.h"
#include "core/scan/ScanEngine.h"
#include "core/taxonomy/HeuristicsDatabase.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using namespace bytemere;

constexpr std::int64_t referenceTime = 1'800'000'000;

// Entries per second of a whole scan: every folder read, every entry classified and counted, every
// event drained in the slices the application takes per turn of its event loop.
void BM_ScanInMemory(benchmark::State& state)
{
    // The tree is static: the engine shares it without owning it.
    const std::shared_ptr<const FileSystem> tree(std::shared_ptr<void> {}, &bench::developerTree());
    const auto rules = std::make_shared<const HeuristicsDatabase>(HeuristicsDatabase::builtIn(bench::treeRoot));
    ScanEngine engine(tree, rules);
    ScanOptions options;
    options.referenceDateSec = referenceTime;
    options.readerThreads = static_cast<int>(state.range(0));

    std::int64_t entries = 0;
    std::int64_t snapshots = 0;
    std::vector<ScanEvent> slice;
    for (auto _ : state) {
        EventStream stream = engine.events(bench::treeRoot, options);
        snapshots = 0;
        while (auto event = stream.next()) {
            slice.push_back(std::move(*event));
            stream.drain(slice, 63);
            for (const ScanEvent& each : slice) {
                if (std::holds_alternative<ScanDelta>(each)) {
                    ++snapshots;
                } else if (const auto* summary = std::get_if<ScanSummary>(&each)) {
                    entries = summary->totalCount;
                }
            }
            slice.clear();
        }
    }
    state.SetItemsProcessed(state.iterations() * entries);
    state.counters["entries"] = static_cast<double>(entries);
    state.counters["snapshots"] = static_cast<double>(snapshots);
}
BENCHMARK(BM_ScanInMemory)->ArgName("readers")->Arg(0)->Arg(8)->UseRealTime()->Unit(benchmark::kMillisecond);

// One snapshot as a batch of 4096 entries of a dependency tree makes it: about one new folder in
// ten entries, an aggregate for each of them and for their ancestors, a rule id on the recognized
// ones, a few notable files. Each iteration copies it as the walk builds it, sends it through the
// event stream, drains it on the consumer's side and frees it.
ScanDelta typicalSnapshot(int newFolders)
{
    ScanDelta delta;
    const std::string parent = std::string(bench::treeRoot) + "/projects/p7/node_modules/pkg12/node_modules";
    for (int i = 0; i < newFolders; ++i) {
        const std::string name = "dep" + std::to_string(i);
        delta.newDirectories.push_back(
            DirRecord {static_cast<std::uint32_t>(1000 + i), 999u, name, parent + "/" + name, {}});
    }
    for (int i = 0; i < newFolders + 12; ++i) {
        DirAggregate aggregate;
        aggregate.id = static_cast<std::uint32_t>(988 + i);
        aggregate.totalBytes = 4096 * (i + 1);
        aggregate.totalCount = i + 1;
        aggregate.bytesByCategory[3] = aggregate.totalBytes;
        aggregate.bytesByStratum[1] = aggregate.totalBytes;
        if (i % 8 == 0) {
            aggregate.ruleID = "build.node.modules";
        }
        delta.updatedAggregates.push_back(aggregate);
    }
    for (int i = 0; i < 4; ++i) {
        delta.notableFiles.push_back(FileRecord {static_cast<std::uint64_t>(50 + i), 1000u, "bundle.js",
            parent + "/dep0/dist/bundle.js", 2 << 20, 2 << 20, referenceTime, Stratum::recent,
            FileCategory::buildArtifacts, SafetyClass::regenerable, std::string("build.node.modules")});
    }
    return delta;
}

void BM_SnapshotRoundTrip(benchmark::State& state)
{
    const ScanDelta prototype = typicalSnapshot(static_cast<int>(state.range(0)));
    auto [stream, sender] = EventStream::make();
    std::vector<ScanEvent> slice;
    for (auto _ : state) {
        sender.send(ScanDelta(prototype));
        stream.drain(slice, 64);
        benchmark::DoNotOptimize(slice.data());
        slice.clear();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.counters["snapshots/s"]
        = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SnapshotRoundTrip)->ArgName("newFolders")->Arg(40)->Arg(400)->Arg(4096);

} // namespace
