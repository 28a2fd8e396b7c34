// Building the staged list's entries, risk groups and rows for 10,000 staged items over a scanned
// in-memory tree (half of them scanned folders, half files), as the list and the summary do on every
// redraw. The list stays responsive while one round takes well under 50 ms.
#include "app/model/app/StagedEntry.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/model/staging/StagedOutline.h"
#include "core/decisions/HomePath.h"
#include "core/platform/Trash.h"
#include "core/scan/VirtualFSBuilder.h"
#include "core/taxonomy/HeuristicsDatabase.h"

#include "tests/support/QtEvents.h"

#include <benchmark/benchmark.h>

namespace bytemere {
namespace {

const std::string home = "/home/bench";
// Number of staged items; half are folders and half files.
constexpr std::size_t itemCount = 10000;

struct Fixture {
    std::unique_ptr<ScanSessionModel> session;
    HeuristicsDatabase rules = HeuristicsDatabase::builtIn(home);
    platform::Trash trash {home + "/.local/share/Trash", 1000};
    std::vector<StagedItem> items;
};

Fixture& fixture()
{
    // Built once by this lambda on first use; later calls return the same scanned session and
    // items.
    static Fixture built = [] {
        Fixture made;
        VirtualFSBuilder builder(home, 1);
        const SafetyClass safeties[] {
            SafetyClass::regenerable, SafetyClass::usuallySafe, SafetyClass::userData, SafetyClass::unknown};
        for (std::size_t i = 0; i < itemCount; ++i) {
            // A hundred folders per parent, e.g. i = 1234 gives /home/bench/data/12/34.
            const std::string folder = home + "/data/" + std::to_string(i / 100) + "/" + std::to_string(i % 100);
            // Every folder holds a 2 MiB payload, so staged folders have real content in the
            // scanned tree.
            builder.addFile(folder + "/payload.bin", 2 * 1048576);
            const bool isFolder = i % 2 == 0;
            // Even items stage the folder and odd items its payload file.
            const std::string path = isFolder ? folder : folder + "/payload.bin";
            made.items.push_back(StagedItem {
                abbreviateHome(path, home), 1'700'000'000, 1048576, isFolder, std::nullopt, safeties[i % 4]});
        }
        made.session = std::make_unique<ScanSessionModel>(
            made.rules, std::make_shared<const InMemoryFileSystem>(builder.build()), 1'700'000'000);
        made.session->scan(home);
        // Waits again after each signal until scanning has ended, since one signal alone does not
        // prove the scan is finished.
        while (made.session->isScanning()) {
            testing::waitForSignal(made.session.get(), &ScanSessionModel::isScanningChanged);
        }
        return made;
    }();
    return built;
}

void buildEntries(benchmark::State& state)
{
    // Sets up the Qt application before the fixture, whose scan needs a running event loop to
    // finish.
    testing::qtApplication();
    Fixture& data = fixture();
    const StagedEntrySources sources {home, data.trash, data.session.get(), data.rules};
    for (auto _ : state) {
        std::vector<StagedEntry> entries;
        // Entries are rebuilt from scratch each round, as on a redraw; the reserve keeps
        // reallocation out of the timed work.
        entries.reserve(data.items.size());
        for (const StagedItem& item : data.items) {
            entries.push_back(makeStagedEntry(item, sources));
        }
        benchmark::DoNotOptimize(riskGroups(entries));
        benchmark::DoNotOptimize(flattenStagedRows(entries, {}, data.session.get()));
    }
    // Counts 10,000 items per round, so the report gives a per-item rate.
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * data.items.size()));
}
BENCHMARK(buildEntries)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace bytemere
