// What one recommendation's pane costs the interface thread at each version of a scan, for a home of
// 100,000 to 500,000 __pycache__ folders (in memory): one recommendation with that many instances.
// While a scan streams in, a new version of the tree comes up to four times a second (the pane's share
// of the space scanned follows the root's total) and a new version of the instances once a second.
// BM_TreeVersion times the pane following a tree version; BM_InstancesVersion the pane's own share of
// an instances version, the application's list of recommendations already made (the sidebar makes it
// first in the window). Neither may grow with the instances. BM_Summary times the sum the pane used to
// work out at every version (every instance sorted by path), which now runs on a worker.
// BM_ScanVersion is a version of a scan that goes on finding caches: a delta of 1,000 more comes in,
// and the version it makes (at the end of its window) is followed by what it sets off, with the pane
// and the recommendations list (its groups closed) open, for 2.5 s; the time is the interface thread's processor time
// over that, the delta included. It may grow with what the delta brings, not with what came before.
// BM_ScanVersionOpen is the same with the group open in the list, one row for each of its instances;
// BM_ScanVersionOpenSelected with one of them selected too, its row found again at each version.
#include "app/model/app/AppModel.h"
#include "app/model/recommendations/RecommendationSummaryModel.h"
#include "app/model/recommendations/RecommendationTexts.h"
#include "app/model/recommendations/RecommendationsModel.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "bench/bench_clock.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/support/PythonPackages.h"
#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"

#include <QEventLoop>
#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace bytemere {
namespace {

const std::string scanned = "/home/bench";
const std::string ruleID = "build.python.caches";

struct Fixture {
    std::unique_ptr<testing::TemporaryHome> home = std::make_unique<testing::TemporaryHome>();
    std::unique_ptr<AppModel> app;
    std::unique_ptr<RecommendationSummaryModel> pane;
    std::unique_ptr<RecommendationsModel> list;
};

// A package's module and its __pycache__ with the compiled module, a hundred packages to a project.
Fixture& fixture(int instances)
{
    static std::map<int, Fixture> built;
    auto found = built.find(instances);
    if (found != built.end()) {
        return found->second;
    }
    testing::qtApplication();
    Fixture& made = built[instances];
    VirtualFSBuilder builder(scanned, 1);
    testing::addPythonPackages(builder, scanned, instances, 7);
    const testing::TemporaryFolder& root = made.home->folder();
    std::filesystem::create_directories(root / "tmp");
    const EnvironmentMap environment {{"HOME", made.home->home()}, {"XDG_DATA_HOME", made.home->dataHome()},
        {"TMPDIR", root / "tmp"}, {"XDG_DATA_DIRS", root / "share"}};
    made.app = std::make_unique<AppModel>(AppPaths::fromEnvironment(environment),
        std::make_shared<const InMemoryFileSystem>(std::move(builder).build()), 1'700'000'000);
    made.app->session().scanWithCompletion(scanned);
    testing::waitForSignal(&made.app->session(), &ScanSessionModel::scanFinished, 600'000);
    made.pane = std::make_unique<RecommendationSummaryModel>(*made.app, ruleID);
    made.list = std::make_unique<RecommendationsModel>(*made.app);
    // The pane's first summary, on the worker for a group this large.
    if (!made.pane->summary()) {
        testing::waitForSignal(made.pane.get(), &RecommendationSummaryModel::headerChanged, 600'000);
    }
    return made;
}

void checkInstances(benchmark::State& state, const Fixture& made)
{
    if (made.pane->rowCount() < state.range(0)) {
        state.SkipWithError("the pane does not list every instance");
    }
}

// Runs the event loop for `milliseconds`, sleeping while it has nothing to do, so the thread's
// processor time is its work.
void runEvents(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// `count` more packages under the scanned folder, each with a __pycache__ the recognizer matched, as a
// delta of a scan brings them; their folder ids start at `firstID`.
ScanDelta moreCaches(const ScanSessionModel& session, std::uint32_t firstID, int count)
{
    ScanDelta delta;
    const std::uint32_t root = session.root()->id();
    for (int index = 0; index < count; ++index) {
        const std::uint32_t package = firstID + 2 * static_cast<std::uint32_t>(index);
        delta.newDirectories.push_back(DirRecord {package, root, "more" + std::to_string(package), {}, {}});
        delta.newDirectories.push_back(DirRecord {package + 1, package, "__pycache__", {}, {}});
        DirAggregate cache;
        cache.id = package + 1;
        cache.totalBytes = 4096 * (1 + index % 7);
        cache.totalCount = 1;
        cache.ruleID = ruleID;
        DirAggregate folder = cache;
        folder.id = package;
        folder.totalBytes += 4096;
        folder.totalCount = 3;
        folder.ruleID.reset();
        delta.updatedAggregates.push_back(cache);
        delta.updatedAggregates.push_back(folder);
    }
    return delta;
}

void BM_TreeVersion(benchmark::State& state)
{
    Fixture& made = fixture(static_cast<int>(state.range(0)));
    checkInstances(state, made);
    ScanSessionModel& session = made.app->session();
    for (auto _ : state) {
        emit session.versionChanged();
        benchmark::DoNotOptimize(made.pane->header());
    }
}
BENCHMARK(BM_TreeVersion)->Arg(100'000)->Arg(250'000)->Arg(500'000)->Unit(benchmark::kMillisecond);

void BM_InstancesVersion(benchmark::State& state)
{
    Fixture& made = fixture(static_cast<int>(state.range(0)));
    checkInstances(state, made);
    ScanSessionModel& session = made.app->session();
    for (auto _ : state) {
        emit session.instancesVersionChanged();
        benchmark::DoNotOptimize(made.pane->header());
    }
}
BENCHMARK(BM_InstancesVersion)->Arg(100'000)->Arg(250'000)->Arg(500'000)->Unit(benchmark::kMillisecond);

// A version of a scan finding 1,000 more caches, with the pane and the list open, the group open in the
// list when `groupOpen`, its last instance selected when `selected`.
void scanVersions(benchmark::State& state, bool groupOpen, bool selected = false)
{
    constexpr int perVersion = 1000;
    Fixture& made = fixture(static_cast<int>(state.range(0)));
    checkInstances(state, made);
    if (groupOpen != made.list->expanded().contains(ruleID)) {
        made.list->toggleExpanded(ruleID);
    }
    if (selected) {
        made.list->setSelection(made.list->rowID(made.list->rowCount() - 1));
    } else {
        made.app->setTarget(std::nullopt);
    }
    ScanSessionModel& session = made.app->session();
    // Past every folder of the scan.
    std::uint32_t next = static_cast<std::uint32_t>(session.nodeCount()) + 16;
    while (session.nodeForID(next) != nullptr) {
        next += 1024;
    }
    runEvents(1500);
    double deltaMs = 0;
    for (auto _ : state) {
        const ScanDelta delta = moreCaches(session, next, perVersion);
        const double cpuBefore = bench::threadCpuMs();
        session.applyDelta(delta);
        deltaMs += bench::threadCpuMs() - cpuBefore;
        next += 2 * perVersion;
        runEvents(2500);
        state.SetIterationTime((bench::threadCpuMs() - cpuBefore) / 1000);
    }
    // The delta's own share: the folders into the tree and the instances into the index.
    state.counters["deltaMs"] = benchmark::Counter(deltaMs / static_cast<double>(state.iterations()));
    if (made.pane->rowCount() < state.range(0) + perVersion) {
        state.SkipWithError("the pane did not take in the caches found");
    }
    if (groupOpen && made.list->rowCount() < state.range(0) + perVersion) {
        state.SkipWithError("the list did not take in the caches found");
    }
}

// A version at each size, as the interface thread's processor time over a few of them.
void versionsAtEachSize(benchmark::internal::Benchmark* bench)
{
    bench->Arg(100'000)->Arg(250'000)->Arg(500'000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);
}

void BM_ScanVersion(benchmark::State& state)
{
    scanVersions(state, false);
}
BENCHMARK(BM_ScanVersion)->Apply(versionsAtEachSize);

void BM_ScanVersionOpen(benchmark::State& state)
{
    scanVersions(state, true);
}
BENCHMARK(BM_ScanVersionOpen)->Apply(versionsAtEachSize);

void BM_ScanVersionOpenSelected(benchmark::State& state)
{
    scanVersions(state, true, true);
}
BENCHMARK(BM_ScanVersionOpenSelected)->Apply(versionsAtEachSize);

void BM_Summary(benchmark::State& state)
{
    Fixture& made = fixture(static_cast<int>(state.range(0)));
    checkInstances(state, made);
    const Recommendation* group = made.pane->group();
    for (auto _ : state) {
        benchmark::DoNotOptimize(recommendationTexts::groupSummary(*group));
    }
}
BENCHMARK(BM_Summary)->Arg(100'000)->Arg(250'000)->Arg(500'000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bytemere
