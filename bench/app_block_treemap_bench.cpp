// The block treemap at the largest canvas it meets (2560 x 1440): laying out a scope of 10,000 and
// 100,000 child folders; drawing the boxes and labels of a nested tree from a cached layout; and the
// repaints of the map widget itself, whole and for one move of the pointer.
#include "app/maps/BlockTreemapCanvas.h"
#include "app/maps/BlockTreemapPainting.h"
#include "app/maps/BlockTreemapView.h"
#include "app/model/app/AppModel.h"
#include "app/model/maps/BlockTreemapLayout.h"
#include "app/model/session/ScanSessionModel.h"
#include "bench/bench_outline.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QWindow>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using namespace bytemere;

constexpr double width = 2560;
constexpr double height = 1440;

// Sizes falling off as in a home folder, so that the tail folds as it does in real scans.
std::int64_t sizeOf(int rank, int level)
{
    return static_cast<std::int64_t>(4e10 / std::pow(1.0 + rank, 1.1 + 0.1 * level)) + 4096;
}

// A scope /r whose `count` children hold no folders of their own.
ScanDelta flatTree(int count)
{
    ScanDelta delta;
    delta.newDirectories.push_back({0, std::nullopt, "r", "/r", {}});
    std::int64_t total = 0;
    for (int i = 0; i < count; ++i) {
        const auto id = static_cast<std::uint32_t>(i + 1);
        delta.newDirectories.push_back({id, 0, "f" + std::to_string(i), "/r/f" + std::to_string(i), {}});
        DirAggregate aggregate;
        aggregate.id = id;
        aggregate.totalBytes = sizeOf(i, 0);
        aggregate.ownBytes = aggregate.totalBytes;
        aggregate.bytesByCategory[static_cast<std::size_t>(i % 22)] = aggregate.totalBytes;
        total += aggregate.totalBytes;
        delta.updatedAggregates.push_back(aggregate);
    }
    DirAggregate root;
    root.totalBytes = total;
    delta.updatedAggregates.push_back(root);
    return delta;
}

// Three levels: 60 folders of 30 folders of 10 folders (18,000 leaves), the map a busy home shows.
ScanDelta nestedTree()
{
    ScanDelta delta;
    delta.newDirectories.push_back({0, std::nullopt, "r", "/r", {}});
    std::uint32_t next = 1;
    std::vector<DirAggregate> aggregates;
    std::int64_t rootBytes = 0;
    for (int a = 0; a < 60; ++a) {
        const std::uint32_t first = next++;
        const std::string firstPath = "/r/a" + std::to_string(a);
        delta.newDirectories.push_back({first, 0, "a" + std::to_string(a), firstPath, {}});
        std::int64_t firstBytes = 0;
        for (int b = 0; b < 30; ++b) {
            const std::uint32_t second = next++;
            const std::string secondPath = firstPath + "/b" + std::to_string(b);
            delta.newDirectories.push_back({second, first, "b" + std::to_string(b), secondPath, {}});
            std::int64_t secondBytes = 0;
            for (int c = 0; c < 10; ++c) {
                const std::uint32_t third = next++;
                delta.newDirectories.push_back(
                    {third, second, "c" + std::to_string(c), secondPath + "/c" + std::to_string(c), {}});
                DirAggregate leaf;
                leaf.id = third;
                leaf.totalBytes = sizeOf(a, 0) / (1 + b) / (1 + c);
                leaf.ownBytes = leaf.totalBytes;
                leaf.bytesByCategory[static_cast<std::size_t>((a + b + c) % 22)] = leaf.totalBytes;
                aggregates.push_back(leaf);
                secondBytes += leaf.totalBytes;
            }
            DirAggregate middle;
            middle.id = second;
            middle.totalBytes = secondBytes;
            middle.bytesByCategory[static_cast<std::size_t>((a + b) % 22)] = secondBytes;
            aggregates.push_back(middle);
            firstBytes += secondBytes;
        }
        DirAggregate top;
        top.id = first;
        top.totalBytes = firstBytes;
        top.bytesByCategory[static_cast<std::size_t>(a % 22)] = firstBytes;
        aggregates.push_back(top);
        rootBytes += firstBytes;
    }
    DirAggregate root;
    root.totalBytes = rootBytes;
    aggregates.push_back(root);
    delta.updatedAggregates = std::move(aggregates);
    return delta;
}

std::unique_ptr<ScanSessionModel> makeSession(const ScanDelta& delta)
{
    bench::widgetApplication();
    auto fileSystem = std::make_shared<const InMemoryFileSystem>(VirtualFSBuilder("/r", 1).directory("/r").build());
    auto session = std::make_unique<ScanSessionModel>(HeuristicsDatabase(), fileSystem, 0);
    session->applyDelta(delta);
    return session;
}

void layoutOfChildFolders(benchmark::State& state)
{
    const auto session = makeSession(flatTree(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        std::vector<BlockTreemapCell> cells;
        cells.reserve(BlockTreemapLayout::reservedCells);
        BlockTreemapLayout::layout(*session->root(), 0, session->heuristics(), cells, QRectF(0, 0, width, height));
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(layoutOfChildFolders)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void layoutOfNestedTree(benchmark::State& state)
{
    const auto session = makeSession(nestedTree());
    std::size_t count = 0;
    for (auto _ : state) {
        std::vector<BlockTreemapCell> cells;
        cells.reserve(BlockTreemapLayout::reservedCells);
        BlockTreemapLayout::layout(*session->root(), 0, session->heuristics(), cells, QRectF(0, 0, width, height));
        count = cells.size();
        benchmark::DoNotOptimize(cells.data());
    }
    state.counters["cells"] = static_cast<double>(count);
}
BENCHMARK(layoutOfNestedTree)->Unit(benchmark::kMillisecond);

// Passes 1 and 3 over a cached layout: what the map draws when its pictures are drawn anew.
void drawBoxesAndLabels(benchmark::State& state)
{
    const auto session = makeSession(nestedTree());
    std::vector<BlockTreemapCell> cells;
    BlockTreemapLayout::layout(*session->root(), 0, session->heuristics(), cells, QRectF(0, 0, width, height));
    QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32_Premultiplied);
    const QPalette palette = QApplication::palette();
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        BlockTreemapPainting::paintCells(painter, cells);
        BlockTreemapPainting::paintLabels(painter, cells, palette);
    }
    state.counters["cells"] = static_cast<double>(cells.size());
}
BENCHMARK(drawBoxesAndLabels)->Unit(benchmark::kMillisecond);

// The map widget over the nested tree, shown offscreen at 2560 x 1440 with its pictures drawn.
struct MapWidget {
    MapWidget()
    {
        bench::widgetApplication();
        char pattern[] = "/tmp/bytemere-bench-XXXXXX";
        folder = ::mkdtemp(pattern);
        std::filesystem::create_directories(folder + "/tmp");
        // A demonstration launch keeps every state file in the temporary folder; its tree is then
        // replaced by the benchmark's own.
        app = AppModel::makeFromEnvironment({{"HOME", folder}, {"XDG_DATA_HOME", folder + "/data"},
            {"TMPDIR", folder + "/tmp"}, {"BYTEMERE_FIXTURE", "busy-developer"}});
        app->session().applyDelta(nestedTree());
        view = std::make_unique<BlockTreemapView>(*app);
        view->canvas().setFixedSize(static_cast<int>(width), static_cast<int>(height));
        view->show();
        for (int turn = 0; turn < 1000 && !(view->windowHandle() != nullptr && view->windowHandle()->isExposed());
             ++turn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        QCoreApplication::processEvents();
        view->canvas().repaint();
    }
    ~MapWidget()
    {
        view.reset();
        app.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string folder;
    std::unique_ptr<AppModel> app;
    std::unique_ptr<BlockTreemapView> view;
};

void repaintWithCachedLayout(benchmark::State& state)
{
    MapWidget map;
    BlockTreemapCanvas& canvas = map.view->canvas();
    const std::uint64_t layouts = canvas.store().layoutCount();
    for (auto _ : state) {
        canvas.repaint();
    }
    state.counters["cells"] = static_cast<double>(canvas.store().cached().size());
    state.counters["width"] = canvas.width();
    if (canvas.store().layoutCount() != layouts || canvas.store().cached().empty()) {
        state.SkipWithError("the layout ran again");
    }
}
BENCHMARK(repaintWithCachedLayout)->Unit(benchmark::kMillisecond);

// The pointer moves between two boxes: the old and new outline and card are repainted.
void hoverRepaint(benchmark::State& state)
{
    MapWidget map;
    BlockTreemapCanvas& canvas = map.view->canvas();
    const QPointF points[] = {{width * 0.3, height * 0.4}, {width * 0.6, height * 0.5}};
    int turn = 0;
    canvas.setHoverPoint(points[0]);
    canvas.repaint();
    for (auto _ : state) {
        QRegion region = canvas.hoverRegion();
        turn = 1 - turn;
        canvas.setHoverPoint(points[turn]);
        region += canvas.hoverRegion();
        canvas.repaint(region);
    }
    state.counters["pixels"] = static_cast<double>(
        canvas.hoverRegion().boundingRect().width() * canvas.hoverRegion().boundingRect().height());
}
BENCHMARK(hoverRepaint)->Unit(benchmark::kMillisecond);

} // namespace
