#pragma once

#include "app/model/app/AppModel.h"
#include "app/model/app/Settings.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/windows/BytemereApp.h"
#include "app/windows/MainWindow.h"
#include "app/windows/WindowManager.h"

#include "tests/support/QtEvents.h"
#include "tests/support/QtWidgets.h"
#include "tests/support/TemporaryFolder.h"

#include <QApplication>
#include <QObject>
#include <QTest>

#include <filesystem>
#include <memory>

#include <gtest/gtest.h>

namespace bytemere::testing {

// The whole application launched on the busy developer's demonstration, in a home of its own, with the
// scan finished: what the window tests click, type and measure.
class LaunchedApp : public ::testing::Test {
protected:
    LaunchedApp()
    {
        widgetApplication();
        std::filesystem::create_directories(home_.folder() / "tmp");
    }

    std::unique_ptr<BytemereApp> launch()
    {
        auto app = std::make_unique<BytemereApp>(
            AppModel::makeFromEnvironment({{"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()},
                {"TMPDIR", home_.folder() / "tmp"}, {"BYTEMERE_FIXTURE", "busy-developer"}}),
            std::make_unique<Settings>(QString::fromStdString(home_.folder() / "settings.ini")),
            defaultMainWindowParts(), false);
        app->start();
        if (!app->app().session().hasRoot() || app->app().session().isScanning()) {
            EXPECT_TRUE(waitForSignal(&app->app().session(), &ScanSessionModel::scanFinished));
        }
        return app;
    }

    static MainWindow* mainWindow(BytemereApp& app)
    {
        return qobject_cast<MainWindow*>(app.windows().window(WindowID::main));
    }

    // The main window of `app`, shown and made the active window, as a user finds it after launch.
    static MainWindow* shownMainWindow(BytemereApp& app)
    {
        MainWindow* window = mainWindow(app);
        if (window != nullptr) {
            window->show();
            QApplication::setActiveWindow(window);
            EXPECT_TRUE(QTest::qWaitForWindowActive(window));
        }
        return window;
    }

    TemporaryHome home_;
};

} // namespace bytemere::testing
