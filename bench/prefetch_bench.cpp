// Directory prefetcher throughput on an in-memory tree: folders and entries a depth-first walk gets
// per second, by reader count. With no cost per entry the numbers measure the prefetcher itself
// (tickets, heap, lock and wake-ups); with a simulated cost per entry, close to what statx costs
// on a warm disk, they show how well the readers hide the reads from the walk.
#include "core/scan/DirectoryPrefetcher.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace {

using bytemere::DirectoryPrefetcher;
using bytemere::DirIdentity;
using bytemere::DirReadResult;
using bytemere::FileSystem;
using bytemere::InMemoryFileSystem;
using bytemere::ObjType;
using bytemere::RawEntry;
using bytemere::VirtualFSBuilder;

constexpr const char* root = "/home/bench";

// About 17,000 folders and 96,000 entries: projects of source folders, dependency folders nested
// two deep and build outputs, the shape that dominates a developer's home folder.
const InMemoryFileSystem& benchTree()
{
    static const InMemoryFileSystem tree = [] {
        VirtualFSBuilder builder(root, 1);
        const std::string base = root;
        for (int p = 0; p < 40; ++p) {
            const std::string project = base + "/projects/p" + std::to_string(p);
            for (int m = 0; m < 6; ++m) {
                for (int f = 0; f < 12; ++f) {
                    builder.addFile(project + "/src/module" + std::to_string(m) + "/file" + std::to_string(f) + ".rs", 4096);
                }
            }
            for (int k = 0; k < 60; ++k) {
                const std::string package = project + "/node_modules/pkg" + std::to_string(k);
                builder.addFile(package + "/package.json", 4096);
                for (int f = 0; f < 16; ++f) {
                    builder.addFile(package + "/lib/m" + std::to_string(f) + ".js", 4096);
                }
                for (int d = 0; d < 2; ++d) {
                    const std::string nested = package + "/node_modules/dep" + std::to_string(d);
                    builder.addFile(nested + "/index.js", 4096);
                    for (int f = 0; f < 6; ++f) {
                        builder.addFile(nested + "/lib/m" + std::to_string(f) + ".js", 4096);
                    }
                }
            }
            for (int f = 0; f < 40; ++f) {
                builder.addFile(project + "/target/debug/deps/lib" + std::to_string(f) + ".rlib", 65536);
            }
        }
        return builder.build();
    }();
    return tree;
}

// Spends a fixed time per listed entry, as the disk would on statx, then answers from the tree.
class SlowFileSystem final : public FileSystem {
public:
    SlowFileSystem(const FileSystem& inner, std::chrono::nanoseconds perEntry)
        : inner_(inner)
        , perEntry_(perEntry)
    {
    }

    std::optional<DirIdentity> dirIdentity(const std::string& path) const override { return inner_.dirIdentity(path); }
    DirReadResult readDirectory(const std::string& path) const override
    {
        DirReadResult result = inner_.readDirectory(path);
        const auto until = std::chrono::steady_clock::now() + perEntry_ * static_cast<long>(result.entries.size());
        while (std::chrono::steady_clock::now() < until) {
        }
        return result;
    }
    bool exists(const std::string& path) const override { return inner_.exists(path); }
    std::optional<std::string> readPrefix(const std::string& path, std::size_t count) const override
    {
        return inner_.readPrefix(path, count);
    }

private:
    const FileSystem& inner_;
    const std::chrono::nanoseconds perEntry_;
};

std::string childPath(const std::string& folder, const std::string& name)
{
    return folder == "/" ? "/" + name : folder + "/" + name;
}

std::vector<std::string> subfolders(const std::string& path, const DirReadResult& read)
{
    std::vector<std::string> children;
    for (const RawEntry& entry : read.entries) {
        if (entry.objType == ObjType::directory) {
            children.push_back(childPath(path, entry.name));
        }
    }
    return children;
}

// The walk's use of the prefetcher: a ticket for every folder pushed, children pushed in entry
// order and visited last first, every ticket taken once. Answers the number of entries.
std::int64_t walk(DirectoryPrefetcher& prefetcher)
{
    std::int64_t entries = 0;
    std::vector<std::pair<std::string, DirectoryPrefetcher::TicketPtr>> stack;
    stack.emplace_back(root, prefetcher.requestTicket(root));
    while (!stack.empty()) {
        auto [path, ticket] = std::move(stack.back());
        stack.pop_back();
        const DirReadResult read = prefetcher.take(*ticket);
        for (const RawEntry& entry : read.entries) {
            ++entries;
            if (entry.objType == ObjType::directory) {
                std::string child = childPath(path, entry.name);
                auto childTicket = prefetcher.requestTicket(child);
                stack.emplace_back(std::move(child), std::move(childTicket));
            }
        }
    }
    prefetcher.stop();
    return entries;
}

void BM_PrefetchWalk(benchmark::State& state)
{
    const int readers = static_cast<int>(state.range(0));
    const SlowFileSystem fileSystem(benchTree(), std::chrono::nanoseconds(state.range(1)));
    const auto folders = static_cast<std::int64_t>(benchTree().dirs().size());
    std::int64_t entries = 0;
    for (auto _ : state) {
        DirectoryPrefetcher prefetcher(fileSystem, readers, 4096, subfolders);
        entries = walk(prefetcher);
        benchmark::DoNotOptimize(entries);
    }
    state.SetItemsProcessed(state.iterations() * entries);
    state.counters["folders/s"] = benchmark::Counter(static_cast<double>(state.iterations() * folders),
                                                     benchmark::Counter::kIsRate);
    state.counters["entries"] = static_cast<double>(entries);
}
// Readers × simulated nanoseconds per entry. Real time: the readers do the work, not this thread.
BENCHMARK(BM_PrefetchWalk)
    ->ArgNames({"readers", "nsPerEntry"})
    ->ArgsProduct({{0, 1, 2, 4, 8}, {0, 2500}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
