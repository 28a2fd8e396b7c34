// The maps' widget tests run over a demonstration launch whose scan has finished.
#pragma once

#include "app/model/AppModel.h"
#include "app/model/ScanSessionModel.h"
#include "core/scan/ScanFixture.h"
#include "tests/support/QtEvents.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QTest>

#include <filesystem>
#include <memory>
#include <string>

namespace bytemere::testing {

inline std::unique_ptr<AppModel> scannedDemonstration(const TemporaryHome& home, const std::string& name)
{
    std::filesystem::create_directories(home.folder() / "tmp");
    const EnvironmentMap environment {{"HOME", home.home()}, {"XDG_DATA_HOME", home.dataHome()},
        {"TMPDIR", home.folder() / "tmp"}, {"XDG_DATA_DIRS", home.folder() / "share"}, {"BYTEMERE_FIXTURE", name}};
    std::unique_ptr<AppModel> app = AppModel::makeFromEnvironment(environment);
    app->session().scanWithCompletion(app->launchFixture()->rootPath);
    EXPECT_TRUE(waitForSignal(&app->session(), &ScanSessionModel::scanFinished));
    return app;
}

// A double click as the window system delivers it: press, release, double click, release.
inline void doubleClick(QWidget* widget, QPoint point)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseDClick(widget, Qt::LeftButton, {}, point);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, point);
}

} // namespace bytemere::testing
