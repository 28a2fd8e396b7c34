// Demonstration launches for the app's tests: the fixture's folder tree scanned to the end, the state
// files in a temporary home.
#pragma once

#include "app/model/app/AppModel.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/scan/ScanFixture.h"

#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace bytemere::testing {

// Scans the demonstration's folder tree again and waits for the end.
inline void scanDemonstration(AppModel& app)
{
    app.session().scanWithCompletion(app.launchFixture()->rootPath);
    EXPECT_TRUE(waitForSignal(&app.session(), &ScanSessionModel::scanFinished));
}

// The app model of the demonstration `name` with its scan finished.
inline std::unique_ptr<AppModel> scannedDemonstration(const TemporaryHome& home, const std::string& name)
{
    std::filesystem::create_directories(home.folder() / "tmp");
    const EnvironmentMap environment {{"HOME", home.home()}, {"XDG_DATA_HOME", home.dataHome()},
        {"TMPDIR", home.folder() / "tmp"}, {"XDG_DATA_DIRS", home.folder() / "share"}, {"BYTEMERE_FIXTURE", name}};
    std::unique_ptr<AppModel> app = AppModel::makeFromEnvironment(environment);
    scanDemonstration(*app);
    return app;
}

} // namespace bytemere::testing
