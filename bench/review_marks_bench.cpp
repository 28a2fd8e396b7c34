// Marking many category instances reviewed at once, as the recommendations' "Mark as Reviewed" does for
// a whole group: the part on the interface thread (the new marks, then, once the worker has merged them
// into the list and indexed it, publishing that answer) and, apart, the whole change with its write of
// reviewed.json on the worker. 10,000 and 20,000
// instances, into an empty list and into a list that already holds them.
#include "app/model/app/ReviewMarksModel.h"
#include "app/model/common/WorkerPool.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/scan/VirtualFSBuilder.h"
#include "core/taxonomy/HeuristicsDatabase.h"

#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>

#include <benchmark/benchmark.h>

namespace bytemere {
namespace {

const std::string home = "/home/bench";

std::vector<CategoryInstance> instances(std::size_t count)
{
    std::vector<CategoryInstance> made;
    made.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        CategoryInstance instance;
        instance.path = home + "/data/" + std::to_string(i / 100) + "/" + std::to_string(i % 100) + ".bin";
        instance.name = std::to_string(i % 100) + ".bin";
        instance.bytes = 2 * 1048576;
        made.push_back(std::move(instance));
    }
    return made;
}

struct Marking {
    Marking()
        : session(HeuristicsDatabase::builtIn(home),
            std::make_shared<const InMemoryFileSystem>(VirtualFSBuilder(home, 1).directory(home).build()),
            1'700'000'000)
    {
    }

    std::unique_ptr<ReviewMarksModel> model(const std::string& storePath)
    {
        return std::make_unique<ReviewMarksModel>(
            ReviewMarkStore(storePath), home, [] { return std::int64_t {1'700'000'000}; },
            [](const std::string&) { return PathPresence::present; }, session, saves, saves);
    }

    ScanSessionModel session; // never scans: every instance is a file outside the tree
    WorkerPool saves {QStringLiteral("bench saves")};
    const testing::TemporaryFolder folder;
};

// The interface thread's share: the call, and the answer it gets back; the merge and the write run on the
// worker, untimed.
void markInstancesOnTheInterfaceThread(benchmark::State& state)
{
    testing::qtApplication();
    const std::vector<CategoryInstance> marked = instances(static_cast<std::size_t>(state.range(0)));
    const bool again = state.range(1) != 0;
    Marking marking;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(marking.folder / "reviewed.json");
        auto model = marking.model(marking.folder / "reviewed.json");
        if (again) {
            model->markInstances(marked);
            marking.saves.waitForDone();
            QCoreApplication::processEvents();
        }
        marking.saves.waitForDone();
        state.ResumeTiming();
        model->markInstances(marked);
        state.PauseTiming();
        marking.saves.waitForDone();
        state.ResumeTiming();
        QCoreApplication::processEvents();
        state.PauseTiming();
        benchmark::DoNotOptimize(model->marks().marks.size());
        marking.saves.waitForDone();
        model.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(markInstancesOnTheInterfaceThread)
    ->ArgsProduct({{10000, 20000}, {0, 1}})
    ->ArgNames({"instances", "again"})
    ->Unit(benchmark::kMillisecond);

// The whole change, its write on the worker included.
void markInstancesAndWrite(benchmark::State& state)
{
    testing::qtApplication();
    const std::vector<CategoryInstance> marked = instances(static_cast<std::size_t>(state.range(0)));
    Marking marking;
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(marking.folder / "reviewed.json");
        auto model = marking.model(marking.folder / "reviewed.json");
        state.ResumeTiming();
        model->markInstances(marked);
        marking.saves.waitForDone();
        QCoreApplication::processEvents();
        marking.saves.waitForDone();
        state.PauseTiming();
        model.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(markInstancesAndWrite)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bytemere
