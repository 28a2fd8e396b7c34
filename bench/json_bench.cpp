// What a state file of up to the size limit costs to load: hostile shapes that would nest or fan out
// into gigabytes of values, and a large staging list the program could have written. Each case is read
// from disk through the staging list's store, as at start-up; "peak_MiB" is the most heap in use during
// the load (the file's text included), "usable" whether the list loaded.
#include "core/decisions/StagingStore.h"
#include "core/platform/StateFile.h"

#include "tests/support/TemporaryFolder.h"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

#include <benchmark/benchmark.h>

namespace {

std::atomic<std::size_t> inUse {0};
std::atomic<std::size_t> peak {0};

void* allocate(std::size_t size)
{
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    const std::size_t now
        = inUse.fetch_add(malloc_usable_size(memory), std::memory_order_relaxed) + malloc_usable_size(memory);
    std::size_t seen = peak.load(std::memory_order_relaxed);
    while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) { }
    return memory;
}

void release(void* memory) noexcept
{
    if (memory != nullptr) {
        inUse.fetch_sub(malloc_usable_size(memory), std::memory_order_relaxed);
        std::free(memory);
    }
}

} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}
void* operator new[](std::size_t size)
{
    return allocate(size);
}
void operator delete(void* memory) noexcept
{
    release(memory);
}
void operator delete[](void* memory) noexcept
{
    release(memory);
}
void operator delete(void* memory, std::size_t) noexcept
{
    release(memory);
}
void operator delete[](void* memory, std::size_t) noexcept
{
    release(memory);
}

namespace bytemere {
namespace {

constexpr std::size_t limit = platform::stateFileSizeLimit;

// `head`, then `piece` as often as fits below the size limit with `tail`, then `tail`.
std::string filled(std::string_view head, std::string_view piece, std::string_view tail)
{
    std::string text(head);
    text.reserve(limit);
    while (text.size() + piece.size() + tail.size() < limit) {
        text += piece;
    }
    text += tail;
    return text;
}

// An object of distinct keys, each holding 0, up to the size limit.
std::string distinctKeys()
{
    std::string text = "{";
    text.reserve(limit);
    for (std::size_t i = 0; text.size() + 32 < limit; ++i) {
        text += (i == 0 ? "\"" : ",\"") + std::to_string(i) + "\":0";
    }
    return text + "}";
}

std::string stagingList(std::size_t bytes)
{
    std::string text = "{\"version\": 1, \"items\": [";
    for (std::size_t i = 0; text.size() < bytes; ++i) {
        text += (i == 0 ? "" : ", ");
        text += "{\"bytesAtStaging\": 123456789, \"isDirectory\": true, \"path\": \"~/Projects/some project/build/"
            + std::to_string(i)
            + "\", \"ruleID\": \"build-output\", \"safety\": \"regenerable\", \"stagedAt\": 1700000000}";
    }
    return text + "]}";
}

void loadCase(benchmark::State& state, const std::string& text)
{
    testing::TemporaryFolder folder;
    const std::string path = folder.write("staged.json", text);
    bool usable = false;
    std::size_t peakBytes = 0;
    for (auto _ : state) {
        peak.store(inUse.load());
        const std::size_t before = inUse.load();
        StagingStore store(path);
        const StagingFile file = store.load();
        usable = !store.foundUnusableFile();
        benchmark::DoNotOptimize(file);
        peakBytes = std::max(peakBytes, peak.load() - before);
    }
    state.counters["peak_MiB"] = static_cast<double>(peakBytes) / (1 << 20);
    state.counters["usable"] = usable ? 1 : 0;
    state.counters["file_MiB"] = static_cast<double>(text.size()) / (1 << 20);
}

void registerCases()
{
    const std::pair<const char*, std::string> cases[] {
        {"unclosed_brackets", std::string(limit - 1, '[')},
        {"empty_objects", filled("[", "{},", "{}]")},
        {"empty_arrays", filled("[", "[],", "[]]")},
        {"zeros", filled("[", "0,", "0]")},
        {"long_strings", filled("[", "\"aaaaaaaaaaaaaaaa\",", "\"\"]")},
        {"distinct_keys", distinctKeys()},
        {"staging_list_1MiB", stagingList(1 << 20)},
        {"staging_list_8MiB", stagingList(8 << 20)},
    };
    for (const auto& [name, text] : cases) {
        benchmark::RegisterBenchmark(
            (std::string("StateFileLoad/") + name).c_str(), [text](benchmark::State& state) { loadCase(state, text); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(2);
    }
}

const bool registered = (registerCases(), true);

} // namespace
} // namespace bytemere
