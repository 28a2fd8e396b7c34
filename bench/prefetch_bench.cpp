// Directory prefetcher throughput on an in-memory tree: folders and entries a depth-first walk gets
// per second, by reader count. With no cost per entry the numbers measure the prefetcher itself
// (tickets, heap, lock and wake-ups); with a simulated cost per entry, close to what statx costs
// on a warm disk, they show how well the readers hide the reads from the walk.
#include "bench/bench_tree.h"
#include "core/scan/DirectoryPrefetcher.h"

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using bytemere::DirectoryPrefetcher;
using bytemere::DirIdentity;
using bytemere::DirReadResult;
using bytemere::FileSystem;
using bytemere::ObjType;
using bytemere::RawEntry;

const char* const root = bytemere::bench::treeRoot;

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
        while (std::chrono::steady_clock::now() < until) { }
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

std::vector<std::string> subfolders(const bytemere::FolderPlace&, const DirReadResult& read)
{
    std::vector<std::string> children;
    for (const RawEntry& entry : read.entries) {
        if (entry.objType == ObjType::directory) {
            children.push_back(entry.name);
        }
    }
    return children;
}

// The walk's use of the prefetcher: tickets for the subfolders of each folder asked for together
// right after taking it, children visited last first, every ticket taken once. Answers the number
// of entries.
std::int64_t walk(DirectoryPrefetcher& prefetcher)
{
    std::int64_t entries = 0;
    std::vector<DirectoryPrefetcher::TicketPtr> stack;
    stack.push_back(prefetcher.requestTicket(root));
    std::vector<std::string_view> names;
    while (!stack.empty()) {
        const DirectoryPrefetcher::TicketPtr ticket = std::move(stack.back());
        stack.pop_back();
        const DirReadResult read = prefetcher.take(*ticket);
        names.clear();
        for (const RawEntry& entry : read.entries) {
            ++entries;
            if (entry.objType == ObjType::directory) {
                names.push_back(entry.name);
            }
        }
        for (DirectoryPrefetcher::TicketPtr& child : prefetcher.requestChildTickets(names)) {
            stack.push_back(std::move(child));
        }
    }
    prefetcher.stop();
    return entries;
}

void BM_PrefetchWalk(benchmark::State& state)
{
    const int readers = static_cast<int>(state.range(0));
    const SlowFileSystem fileSystem(bytemere::bench::developerTree(), std::chrono::nanoseconds(state.range(1)));
    const auto folders = static_cast<std::int64_t>(bytemere::bench::developerTree().dirs().size());
    std::int64_t entries = 0;
    for (auto _ : state) {
        DirectoryPrefetcher prefetcher(fileSystem, readers, 4096, subfolders);
        entries = walk(prefetcher);
        benchmark::DoNotOptimize(entries);
    }
    state.SetItemsProcessed(state.iterations() * entries);
    state.counters["folders/s"]
        = benchmark::Counter(static_cast<double>(state.iterations() * folders), benchmark::Counter::kIsRate);
    state.counters["entries"] = static_cast<double>(entries);
}
// Readers × simulated nanoseconds per entry. Real time: the readers do the work, not this thread.
BENCHMARK(BM_PrefetchWalk)
    ->ArgNames({"readers", "nsPerEntry"})
    ->ArgsProduct({{0, 1, 2, 4, 8}, {0, 2500}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
