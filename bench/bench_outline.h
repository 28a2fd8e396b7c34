// The application's pieces the widget benchmarks share: a QApplication on the offscreen platform
// (unless QT_QPA_PLATFORM names another), and a scanned in-memory tree shown in the tree outline with
// every folder open.
#pragma once

#include "app/browse/TreeListView.h"
#include "app/model/app/AppModel.h"
#include "app/model/browse/TreeOutlineModel.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/VirtualFSBuilder.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace bytemere::bench {

inline QApplication& widgetApplication()
{
    static int argc = 1;
    static char name[] = "bytemere-bench";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        return new QApplication(argc, argv);
    }();
    return *app;
}

// An app model over the in-memory `disk`, its state files in `home`, with `root` scanned to its end.
inline std::unique_ptr<AppModel> scannedApp(
    const QTemporaryDir& home, std::shared_ptr<const InMemoryFileSystem> disk, const std::string& root)
{
    const std::string folder = home.path().toStdString();
    const EnvironmentMap environment {{"HOME", folder}, {"XDG_DATA_HOME", folder + "/data"}, {"TMPDIR", folder}};
    auto app = std::make_unique<AppModel>(AppPaths::fromEnvironment(environment), std::move(disk), 1'700'000'000);
    app->session().scanWithCompletion(root);
    QEventLoop loop;
    QObject::connect(&app->session(), &ScanSessionModel::scanFinished, &loop, &QEventLoop::quit);
    loop.exec();
    return app;
}

// The tree outline of `app`, shown at 800 by 600.
inline std::unique_ptr<TreeListView> shownOutline(AppModel& app)
{
    auto view = std::make_unique<TreeListView>(app);
    view->resize(800, 600);
    view->show();
    return view;
}

// `folders` folders under /data with `filesPerFolder` small files each, scanned, and shown in a tree
// outline with every folder open and its listing in.
struct OpenOutline {
    QTemporaryDir home;
    std::unique_ptr<AppModel> app;
    std::unique_ptr<TreeListView> view;

    static std::string filePath(int folder, int file)
    {
        return "/data/f" + std::to_string(10000 + folder) + "/file" + std::to_string(100 + file);
    }

    OpenOutline(int folders, int filesPerFolder)
    {
        widgetApplication();
        VirtualFSBuilder builder("/data", 1);
        for (int folder = 0; folder < folders; ++folder) {
            for (int file = 0; file < filesPerFolder; ++file) {
                builder.addFile(filePath(folder, file), 4096 * (1 + file % 7));
            }
        }
        app = scannedApp(home, std::make_shared<const InMemoryFileSystem>(std::move(builder).build()), "/data");
        view = shownOutline(*app);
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

} // namespace bytemere::bench
