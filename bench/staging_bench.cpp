// The staging model's cost per item with 10,000 staged items over a scanned in-memory tree: staging
// them, reconciling the list after a scan, and a removal run through a recording remover; and what the
// interface thread spends refusing a staging of 150,000 caches that staged.json could not hold.
#include "app/model/app/StagingModel.h"
#include "app/model/common/WorkerPool.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/decisions/RecordingFileRemover.h"
#include "core/scan/VirtualFSBuilder.h"
#include "core/taxonomy/HeuristicsDatabase.h"

#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"

#include <unistd.h>

#include <benchmark/benchmark.h>

namespace bytemere {
namespace {

const std::string home = "/home/bench";
constexpr std::int64_t itemBytes = 2 * 1048576; // notable, so the tree knows every file

// 100 folders of 100 files each.
struct StagedTree {
    std::shared_ptr<const InMemoryFileSystem> fileSystem;
    std::vector<StagingModel::Candidate> candidates;
    std::vector<std::string> paths;
};

const StagedTree& stagedTree(std::size_t count)
{
    static StagedTree tree = [count] {
        StagedTree built;
        VirtualFSBuilder builder(home, 1);
        for (std::size_t i = 0; i < count; ++i) {
            const std::string path = home + "/data/" + std::to_string(i / 100) + "/" + std::to_string(i % 100) + ".bin";
            builder.addFile(path, itemBytes);
            built.candidates.push_back(
                {path, QString::number(i), itemBytes, false, std::nullopt, SafetyClass::unknown, false});
            built.paths.push_back(path);
        }
        built.fileSystem = std::make_shared<const InMemoryFileSystem>(builder.build());
        return built;
    }();
    return tree;
}

std::unique_ptr<ScanSessionModel> scannedSession(const StagedTree& tree)
{
    auto session
        = std::make_unique<ScanSessionModel>(HeuristicsDatabase::builtIn(home), tree.fileSystem, 1'700'000'000);
    session->scan(home);
    while (session->isScanning()) {
        testing::waitForSignal(session.get(), &ScanSessionModel::isScanningChanged);
    }
    return session;
}

std::unique_ptr<StagingModel> stagingModel(
    const std::string& storePath, PresenceProbe presence, WorkerPool& saves, ScanSessionModel* session)
{
    StagingModel::Services services {
        StagingStore(storePath),
        std::make_shared<RecordingFileRemover>(),
        home,
        platform::Trash(home + "/.local/share/Trash", static_cast<std::uint32_t>(::getuid())),
        {},
        [] { return std::int64_t {1'700'000'000}; },
        std::move(presence),
    };
    // Every item of the benchmarks is in the tree or on the in-memory disk: the saves pool serves for
    // presence checks too.
    return std::make_unique<StagingModel>(std::move(services), saves, saves, session);
}

void stageItems(benchmark::State& state)
{
    testing::qtApplication();
    const StagedTree& tree = stagedTree(static_cast<std::size_t>(state.range(0)));
    const testing::TemporaryFolder folder;
    WorkerPool saves(QStringLiteral("bench saves"));
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(folder / "staged.json");
        auto staging = stagingModel(folder / "staged.json", presenceIn(tree.fileSystem), saves, nullptr);
        state.ResumeTiming();
        staging->stage(tree.candidates); // one policy check per item, one save (waited for)
        saves.waitForDone();
        benchmark::DoNotOptimize(staging->file().items.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(stageItems)->Arg(10000)->Unit(benchmark::kMillisecond);

void reconcileAfterScan(benchmark::State& state)
{
    testing::qtApplication();
    const StagedTree& tree = stagedTree(static_cast<std::size_t>(state.range(0)));
    const testing::TemporaryFolder folder;
    WorkerPool saves(QStringLiteral("bench saves"));
    auto session = scannedSession(tree);
    auto staging = stagingModel(folder / "staged.json", presenceIn(tree.fileSystem), saves, session.get());
    staging->stage(tree.candidates);
    for (auto _ : state) {
        staging->reconcile(); // every item is in the tree: nothing is dropped or saved
        benchmark::DoNotOptimize(staging->file().items.size());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(reconcileAfterScan)->Arg(10000)->Unit(benchmark::kMillisecond);

// The whole run as the user waits for it: worker, hand-over to the main thread, tree edits, report and
// the final save.
void removalRun(benchmark::State& state)
{
    testing::qtApplication();
    const StagedTree& tree = stagedTree(static_cast<std::size_t>(state.range(0)));
    const testing::TemporaryFolder folder;
    WorkerPool saves(QStringLiteral("bench saves"));
    for (auto _ : state) {
        state.PauseTiming();
        auto session = scannedSession(tree);
        auto staging = stagingModel(folder / "staged.json", presenceIn(tree.fileSystem), saves, session.get());
        staging->stage(tree.candidates);
        saves.waitForDone();
        state.ResumeTiming();
        staging->remove(tree.paths, RemovalMethod::deletePermanently);
        testing::waitForSignal(staging.get(), &StagingModel::removalFinished);
        saves.waitForDone();
        benchmark::DoNotOptimize(staging->lastReport()->removedCount);
        state.PauseTiming();
        staging.reset();
        session.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(removalRun)->Arg(10000)->Unit(benchmark::kMillisecond);

// "Stage N Items for Deletion" on a group of Python caches too many for staged.json, a few of them staged
// before: the policy checks every item, the list is merged and measured, and the staging is refused with
// its notice, nothing changed.
void refuseStagingPastTheLimit(benchmark::State& state)
{
    testing::qtApplication();
    std::vector<StagingModel::Candidate> candidates;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const std::string package = home + "/projects/p" + std::to_string(i / 100) + "/pkg" + std::to_string(i % 100);
        candidates.push_back({package + "/__pycache__", QStringLiteral("__pycache__"), 16384, true,
            std::string("build.python.caches"), SafetyClass::regenerable, false});
    }
    const testing::TemporaryFolder folder;
    WorkerPool saves(QStringLiteral("bench saves"));
    auto staging = stagingModel(
        folder / "staged.json", [](const std::string&) { return PathPresence::present; }, saves, nullptr);
    staging->stage({candidates.begin(), candidates.begin() + 3});
    saves.waitForDone();
    for (auto _ : state) {
        staging->stage(candidates);
        state.PauseTiming();
        if (staging->file().items.size() != 3 || !staging->notice()) {
            state.SkipWithError("the staging was not refused");
            break;
        }
        staging->clearNotice();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(refuseStagingPastTheLimit)->Arg(150000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bytemere
