// The tree outline at 100,000 visible rows (1,000 open folders of 99 files each under the scope):
// rebuilding the rows after a tree version bump, and the whole update of the list view when a version
// bump takes one row away (the rows announced as removed and changed, not a reset, and the view's layout).
#include "app/browse/TreeListView.h"
#include "app/model/app/AppModel.h"
#include "app/model/browse/SessionTreeRowSource.h"
#include "app/model/browse/TreeOutlineModel.h"
#include "app/model/browse/TreeRows.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace {

using namespace bytemere;

constexpr int folderCount = 1000;
constexpr int filesPerFolder = 99;

QApplication& application()
{
    static int argc = 1;
    static char name[] = "app_tree_bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static auto* app = new QApplication(argc, argv);
    return *app;
}

std::string filePath(int folder, int file)
{
    return "/data/f" + std::to_string(10000 + folder) + "/file" + std::to_string(100 + file);
}

// A scanned tree of folderCount folders with filesPerFolder small files each, every folder open.
struct Outline {
    QTemporaryDir home;
    std::unique_ptr<AppModel> app;
    std::unique_ptr<TreeListView> view;

    Outline()
    {
        application();
        VirtualFSBuilder builder("/data", 1);
        for (int folder = 0; folder < folderCount; ++folder) {
            for (int file = 0; file < filesPerFolder; ++file) {
                builder.addFile(filePath(folder, file), 4096 * (1 + file % 7));
            }
        }
        auto disk = std::make_shared<const InMemoryFileSystem>(std::move(builder).build());
        const std::string folder = home.path().toStdString();
        const EnvironmentMap environment {{"HOME", folder}, {"XDG_DATA_HOME", folder + "/data"}, {"TMPDIR", folder}};
        app = std::make_unique<AppModel>(AppPaths::fromEnvironment(environment), disk, 1'700'000'000);
        app->session().scanWithCompletion("/data");
        QEventLoop loop;
        QObject::connect(&app->session(), &ScanSessionModel::scanFinished, &loop, &QEventLoop::quit);
        loop.exec();
        view = std::make_unique<TreeListView>(*app);
        view->resize(800, 600);
        view->show();
        for (DirNode* child : app->session().root()->children()) {
            view->model().toggleFolder(child->id());
        }
        // The opened folders' listings are read on workers: let them come in.
        while (app->session().isListing()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        QCoreApplication::processEvents();
    }
};

Outline& outline()
{
    static Outline shared;
    return shared;
}

void BM_TreeRowsRebuild(benchmark::State& state)
{
    Outline& tree = outline();
    SessionTreeRowSource source(tree.app->session());
    const DirNode& scope = *tree.app->session().root();
    const FolderIDSet& expanded = tree.view->model().expanded();
    std::size_t rows = 0;
    for (auto _ : state) {
        TreeRows built = treeRows::flattenRows(scope, expanded, {}, std::nullopt, source);
        rows = built.items.size();
        benchmark::DoNotOptimize(built);
    }
    state.counters["rows"] = static_cast<double>(rows);
    // The list's own cost per row; file records are shared with the session's listings, not copied.
    state.counters["bytesPerRow"] = static_cast<double>(sizeof(TreeRowItem));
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

} // namespace
