// The tree outline at 100,000 visible rows (1,000 open folders of 99 files each under the scope):
// rebuilding the rows after a tree version bump, and the whole update of the list view when a version
// bump takes one row away (the rows announced as removed and changed, not a reset, and the view's layout).
//
// A folder of 1,000,000 small files (BYTEMERE_BENCH_HUGE_FILES sets another count), each shown as a
// row: the longest stretch the interface thread goes without returning to its event loop when the
// folder's listing arrives, when it is opened and closed again, when its last file is revealed or
// selected, and when the tree version changes with it open and one of its files selected; and when it is
// closed and opened from the keyboard, its rows moving into place. Stretches are read by wall
// clock (a 1 ms timer's late firings, which include waiting for a core on a busy machine) and by the thread's own CPU
// time.
#include "app/browse/TreeListView.h"
#include "app/model/app/AppModel.h"
#include "app/model/browse/SessionTreeRowSource.h"
#include "app/model/browse/TreeOutlineModel.h"
#include "app/model/browse/TreeRows.h"
#include "app/model/session/ScanSessionModel.h"
#include "bench/bench_clock.h"
#include "bench/bench_outline.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace {

using namespace bytemere;

constexpr int folderCount = 1000;
constexpr int filesPerFolder = 99;

std::string filePath(int folder, int file)
{
    return bench::OpenOutline::filePath(folder, file);
}

// A scanned tree of folderCount folders with filesPerFolder small files each, every folder open.
using Outline = bench::OpenOutline;

Outline& outline()
{
    static Outline shared(folderCount, filesPerFolder);
    return shared;
}

void BM_TreeRowsRebuild(benchmark::State& state)
{
    Outline& tree = outline();
    SessionTreeRowSource source(tree.app->session());
    const DirNode& scope = *tree.app->session().root();
    const FolderIDSet& expanded = tree.view->model().expanded();
    std::size_t rows = 0;
    std::size_t runs = 0;
    for (auto _ : state) {
        TreeRows built = treeRows::flattenRows(scope, expanded, {}, std::nullopt, source);
        rows = built.size();
        runs = built.runs.size();
        benchmark::DoNotOptimize(built);
    }
    state.counters["rows"] = static_cast<double>(rows);
    // The list keeps runs of neighbouring rows; file records are shared with the session's listings.
    state.counters["runs"] = static_cast<double>(runs);
}
BENCHMARK(BM_TreeRowsRebuild)->Unit(benchmark::kMillisecond);

void BM_TreeViewUpdateAfterVersionBump(benchmark::State& state)
{
    Outline& tree = outline();
    int next = 0;
    for (auto _ : state) {
        // Each removal bumps the tree version: the rows are rebuilt, one is announced removed, the
        // rest changed, and the view lays itself out again.
        const int folder = next % folderCount;
        const int file = filesPerFolder - 1 - next / folderCount;
        ++next;
        tree.app->session().removePath(filePath(folder, file));
        QCoreApplication::processEvents();
    }
    state.counters["rows"] = static_cast<double>(tree.view->model().rowCount());
}
BENCHMARK(BM_TreeViewUpdateAfterVersionBump)->Unit(benchmark::kMillisecond)->Iterations(50);

// --- One folder of very many files

int hugeFileCount()
{
    bool valid = false;
    const int count = qEnvironmentVariableIntValue("BYTEMERE_BENCH_HUGE_FILES", &valid);
    return valid && count > 0 ? count : 1'000'000;
}

constexpr int otherFileCount = 200;

// The longest time the interface thread spent away from its event loop.
struct Stretch {
    double wallMs = 0;
    double cpuMs = 0;
    double actionCpuMs = 0; // of it, the call an input event makes, before the event loop runs

    void include(const Stretch& other)
    {
        wallMs = std::max(wallMs, other.wallMs);
        cpuMs = std::max(cpuMs, other.cpuMs);
        actionCpuMs = std::max(actionCpuMs, other.actionCpuMs);
    }
};

// Runs `action` (as an input event would), then the event loop until `done` holds and `settleMs` more
// (layout and painting come in later turns), timing every turn by a 1 ms timer's firings.
Stretch measureStretches(const std::function<void()>& action, const std::function<bool()>& done, int settleMs)
{
    constexpr double intervalMs = 1;
    Stretch longest;
    QElapsedTimer wall;
    wall.start();
    double cpuStart = bytemere::bench::threadCpuMs();
    action();
    const double actionCpu = bytemere::bench::threadCpuMs() - cpuStart;
    longest.include({static_cast<double>(wall.nsecsElapsed()) / 1e6, actionCpu, actionCpu});

    QEventLoop loop;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(static_cast<int>(intervalMs));
    bool finished = false;
    QElapsedTimer settling;
    wall.restart();
    cpuStart = bytemere::bench::threadCpuMs();
    QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
        const double cpuNow = bytemere::bench::threadCpuMs();
        longest.include({static_cast<double>(wall.nsecsElapsed()) / 1e6 - intervalMs, cpuNow - cpuStart, 0});
        if (!finished && done()) {
            finished = true;
            settling.start();
        }
        if (finished && settling.elapsed() >= settleMs) {
            loop.quit();
        }
        wall.restart();
        cpuStart = bytemere::bench::threadCpuMs();
    });
    probe.start();
    loop.exec();
    return longest;
}

// /huge/many: hugeFileCount() files of 4 to 52 KiB and no subfolder, so each file is a row once open;
// /huge/other: a few notable files whose removal changes the tree's version without touching the big listing.
struct HugeFolder {
    QTemporaryDir home;
    std::unique_ptr<AppModel> app;
    std::unique_ptr<TreeListView> view;
    std::uint32_t manyID = 0;
    int nextOther = 0;

    HugeFolder()
    {
        bench::widgetApplication();
        VirtualFSBuilder builder("/huge", 1);
        const int count = hugeFileCount();
        char name[32];
        for (int file = 0; file < count; ++file) {
            std::snprintf(name, sizeof name, "/huge/many/f%07d", file);
            builder.addFile(name, 4096 * (1 + file % 13));
        }
        for (int file = 0; file < otherFileCount; ++file) {
            builder.addFile("/huge/other/o" + std::to_string(1000 + file), 2 * 1048576);
        }
        app = bench::scannedApp(home, std::make_shared<const InMemoryFileSystem>(std::move(builder).build()), "/huge");
        manyID = app->session().nodeForPath("/huge/many")->id();
        view = bench::shownOutline(*app);
        QCoreApplication::processEvents();
    }

    [[nodiscard]] TreeOutlineModel& model() const { return view->model(); }
    // Opens the folder unless it is open, and waits for its rows (not timed).
    void open() const
    {
        if (!isOpen()) {
            model().toggleFolder(manyID);
            measureStretches([] {}, [this] { return !app->session().isListing() && isOpen(); }, 100);
        }
    }
    // The rows of the open folder's files are all there (the list is shown them as it scrolls).
    [[nodiscard]] bool isOpen() const { return model().rows().size() > static_cast<std::size_t>(hugeFileCount()); }
    // The open folder's smallest file, far down the outline.
    [[nodiscard]] const CategoryInstance& lastFile() const
    {
        const TreeRows& rows = model().rows();
        std::size_t row = rows.size() - 1;
        while (rows.at(row).kind != TreeRowItem::Kind::file) {
            --row;
        }
        return *rows.at(row).file;
    }
};

HugeFolder& hugeFolder()
{
    static HugeFolder shared;
    return shared;
}

void reportStretch(benchmark::State& state, const Stretch& longest)
{
    state.counters["longestWallMs"] = longest.wallMs;
    state.counters["longestCpuMs"] = longest.cpuMs;
    state.counters["actionCpuMs"] = longest.actionCpuMs;
    state.counters["rows"] = static_cast<double>(hugeFolder().model().rows().size());
    state.counters["rowsShown"] = static_cast<double>(hugeFolder().model().rowCount());
}

// The first opening: the listing is read on a worker (not timed) and the rows come in when it arrives.
void BM_HugeFolderListingArrives(benchmark::State& state)
{
    HugeFolder& huge = hugeFolder();
    Stretch longest;
    for (auto _ : state) {
        const Stretch stretch = measureStretches([&] { huge.model().toggleFolder(huge.manyID); },
            [&] { return !huge.app->session().isListing() && huge.isOpen(); }, 300);
        state.SetIterationTime(stretch.wallMs / 1e3);
        longest.include(stretch);
    }
    reportStretch(state, longest);
}
BENCHMARK(BM_HugeFolderListingArrives)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// Closing and opening again, the listing already read.
void BM_HugeFolderCloseAndReopen(benchmark::State& state)
{
    HugeFolder& huge = hugeFolder();
    Stretch longest;
    for (auto _ : state) {
        Stretch stretch
            = measureStretches([&] { huge.model().toggleFolder(huge.manyID); }, [&] { return !huge.isOpen(); }, 100);
        stretch.include(
            measureStretches([&] { huge.model().toggleFolder(huge.manyID); }, [&] { return huge.isOpen(); }, 100));
        state.SetIterationTime(stretch.wallMs / 1e3);
        longest.include(stretch);
    }
    reportStretch(state, longest);
}
BENCHMARK(BM_HugeFolderCloseAndReopen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Closing and opening again from the keyboard, the rows moving into place with the opening spring until
// they rest: the motion draws pictures of what the list shows, never every row. `motions` counts the
// presses that moved rows (none when the style has widget animations off).
void BM_HugeFolderCloseAndReopenInMotion(benchmark::State& state)
{
    HugeFolder& huge = hugeFolder();
    huge.open();
    TreeList& list = huge.view->list();
    list.scrollToTop();
    huge.model().setSelection(TreeRowID::node(huge.manyID));
    const auto press = [&](Qt::Key key, int& motions) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&list, &event);
        motions += list.isMovingRows() ? 1 : 0;
    };
    Stretch longest;
    int motions = 0;
    for (auto _ : state) {
        Stretch stretch = measureStretches(
            [&] { press(Qt::Key_Left, motions); }, [&] { return !huge.isOpen() && !list.isMovingRows(); }, 50);
        stretch.include(measureStretches(
            [&] { press(Qt::Key_Right, motions); }, [&] { return huge.isOpen() && !list.isMovingRows(); }, 50));
        state.SetIterationTime(stretch.wallMs / 1e3);
        longest.include(stretch);
    }
    reportStretch(state, longest);
    state.counters["motions"] = motions;
}
BENCHMARK(BM_HugeFolderCloseAndReopenInMotion)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Revealing the folder's last file, with the folder closed: every row down to it is shown to the list.
void BM_HugeFolderRevealLastFile(benchmark::State& state)
{
    HugeFolder& huge = hugeFolder();
    huge.open();
    const std::string last = huge.lastFile().path;
    Stretch longest;
    for (auto _ : state) {
        huge.model().toggleFolder(huge.manyID);
        measureStretches([] {}, [&] { return !huge.isOpen(); }, 50);
        const Stretch stretch = measureStretches(
            [&] { huge.app->revealInTree(last); }, [&] { return huge.model().rowOf(TreeRowID::file(last)) >= 0; }, 100);
        state.SetIterationTime(stretch.wallMs / 1e3);
        longest.include(stretch);
    }
    reportStretch(state, longest);
}
BENCHMARK(BM_HugeFolderRevealLastFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Selecting the folder's last file (as following the inspector's target does) with only the first rows
// shown: every row down to it is shown to the list, which selects it and scrolls it into view.
void BM_HugeFolderSelectLastFile(benchmark::State& state)
{
    HugeFolder& huge = hugeFolder();
    huge.open();
    const TreeRowID last = TreeRowID::file(huge.lastFile().path);
    const TreeList& list = huge.view->list();
    Stretch longest;
    for (auto _ : state) {
        // Closed and opened again, the folder shows its first rows only.
        huge.model().setSelection(TreeRowID::node(huge.manyID));
        huge.model().toggleFolder(huge.manyID);
        measureStretches([] {}, [&] { return !huge.isOpen(); }, 50);
        huge.model().toggleFolder(huge.manyID);
        measureStretches([] {}, [&] { return huge.isOpen(); }, 50);
        const Stretch stretch = measureStretches([&] { huge.model().setSelection(last); },
            [&] {
                const int row = huge.model().rowOf(last);
                return row >= 0 && list.currentIndex().row() == row
                    && list.viewport()->rect().contains(list.visualRect(list.currentIndex()));
            },
            100);
        state.SetIterationTime(stretch.wallMs / 1e3);
        longest.include(stretch);
    }
    reportStretch(state, longest);
}
BENCHMARK(BM_HugeFolderSelectLastFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// Typing a letter no name starts with, the folder open and its last file selected (every row shown to
// the list): the search reads every name of the outline and finds none.
void BM_HugeFolderTypeWithoutMatch(benchmark::State& state)
{
    HugeFolder& huge = hugeFolder();
    huge.open();
    huge.model().setSelection(TreeRowID::file(huge.lastFile().path));
    TreeList& list = huge.view->list();
    Stretch longest;
    for (auto _ : state) {
        // Settled past the keyboard's input interval, so that each key starts a search of its own.
        const Stretch stretch = measureStretches(
            [&] {
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Z, Qt::NoModifier, QStringLiteral("z"));
                QApplication::sendEvent(&list, &press);
            },
            [] { return true; }, QApplication::keyboardInputInterval() + 10);
        state.SetIterationTime(stretch.wallMs / 1e3);
        longest.include(stretch);
    }
    reportStretch(state, longest);
}
BENCHMARK(BM_HugeFolderTypeWithoutMatch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// A change of the tree elsewhere with the folder open and its last file selected.
void BM_HugeFolderVersionBump(benchmark::State& state)
{
    HugeFolder& huge = hugeFolder();
    huge.open();
    // The last file: the list is shown every row down to it.
    huge.model().setSelection(TreeRowID::file(huge.lastFile().path));
    Stretch longest;
    for (auto _ : state) {
        const std::string removed = "/huge/other/o" + std::to_string(1000 + huge.nextOther++ % otherFileCount);
        const qint64 version = huge.app->session().version();
        const Stretch stretch = measureStretches([&] { huge.app->session().removePath(removed); },
            [&] { return huge.app->session().version() != version; }, 50);
        state.SetIterationTime(stretch.wallMs / 1e3);
        longest.include(stretch);
    }
    reportStretch(state, longest);
}
BENCHMARK(BM_HugeFolderVersionBump)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// Removing one of the open folder's files: its listing loses the file (edited on a worker, for so many
// files) and is kept, not read again; `editMs` is the time until the edited listing is in.
void BM_HugeFolderFileRemoved(benchmark::State& state)
{
    HugeFolder& huge = hugeFolder();
    huge.open();
    ScanSessionModel& session = huge.app->session();
    const DirNode& many = *session.nodeForID(huge.manyID);
    Stretch longest;
    double longestEditMs = 0;
    int next = 0;
    for (auto _ : state) {
        char removed[32];
        std::snprintf(removed, sizeof removed, "/huge/many/f%07d", next++);
        const SharedFileList before = session.folderListing(many).files;
        QElapsedTimer edit;
        edit.start();
        double editMs = 0;
        const Stretch stretch = measureStretches([&] { session.removePath(removed); },
            [&] {
                const SharedFileList now = session.folderListing(many).files;
                if (session.isListing() || !now || now == before) {
                    return false;
                }
                if (editMs == 0) {
                    editMs = static_cast<double>(edit.nsecsElapsed()) / 1e6;
                }
                return true;
            },
            50);
        state.SetIterationTime(stretch.wallMs / 1e3);
        longest.include(stretch);
        longestEditMs = std::max(longestEditMs, editMs);
    }
    reportStretch(state, longest);
    state.counters["editMs"] = longestEditMs;
}
BENCHMARK(BM_HugeFolderFileRemoved)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace
