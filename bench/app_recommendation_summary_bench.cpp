// What one recommendation's pane costs the interface thread at each version of a scan, for a home of
// 100,000 to 500,000 __pycache__ folders (in memory): one recommendation with that many instances.
// While a scan streams in, a new version of the tree comes up to four times a second (the pane's share
// of the space scanned follows the root's total) and a new version of the instances once a second.
// BM_TreeVersion times the pane following a tree version; BM_InstancesVersion the pane's own share of
// an instances version, the application's list of recommendations already made (the sidebar makes it
// first in the window). Neither may grow with the instances. BM_Summary times the sum the pane used to
// work out at every version (every instance sorted by path), which now runs on a worker.
#include "app/model/app/AppModel.h"
#include "app/model/recommendations/RecommendationSummaryModel.h"
#include "app/model/recommendations/RecommendationTexts.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"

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
    for (int index = 0; index < instances; ++index) {
        const std::string package
            = scanned + "/projects/p" + std::to_string(index / 100) + "/pkg" + std::to_string(index % 100);
        builder.addFile(package + "/module.py", 4096);
        builder.addFile(package + "/__pycache__/module.cpython-311.pyc", 4096 * (1 + index % 7));
    }
    const testing::TemporaryFolder& root = made.home->folder();
    std::filesystem::create_directories(root / "tmp");
    const EnvironmentMap environment {{"HOME", made.home->home()}, {"XDG_DATA_HOME", made.home->dataHome()},
        {"TMPDIR", root / "tmp"}, {"XDG_DATA_DIRS", root / "share"}};
    made.app = std::make_unique<AppModel>(AppPaths::fromEnvironment(environment),
        std::make_shared<const InMemoryFileSystem>(std::move(builder).build()), 1'700'000'000);
    made.app->session().scanWithCompletion(scanned);
    testing::waitForSignal(&made.app->session(), &ScanSessionModel::scanFinished, 600'000);
    made.pane = std::make_unique<RecommendationSummaryModel>(*made.app, ruleID);
    // The pane's first summary, on the worker for a group this large.
    if (!made.pane->summary()) {
        testing::waitForSignal(made.pane.get(), &RecommendationSummaryModel::headerChanged, 600'000);
    }
    return made;
}

void checkInstances(benchmark::State& state, const Fixture& made)
{
    if (made.pane->rowCount() != state.range(0)) {
        state.SkipWithError("the pane does not list every instance");
    }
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
