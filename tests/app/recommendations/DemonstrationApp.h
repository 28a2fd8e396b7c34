// The busy developer's demonstration scanned to the end, with the state files in a temporary home, for
// the tests of the recommendation panes.
#pragma once

#include "app/model/AppModel.h"
#include "app/model/ScanSessionModel.h"
#include "tests/support/QtEvents.h"
#include "tests/support/QtWidgets.h"
#include "tests/support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <filesystem>
#include <memory>

namespace bytemere::testing {

class DemonstrationApp {
public:
    DemonstrationApp()
    {
        widgetApplication();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        std::filesystem::create_directories(home_.folder() / "tmp");
        const EnvironmentMap environment {{"HOME", home_.home()}, {"XDG_DATA_HOME", home_.dataHome()},
                                          {"TMPDIR", home_.folder() / "tmp"}, {"XDG_DATA_DIRS", home_.folder() / "share"},
                                          {"BYTEMERE_FIXTURE", "busy-developer"}};
        app_ = AppModel::makeFromEnvironment(environment);
        scan();
    }

    void scan()
    {
        app_->session().scanWithCompletion(app_->launchFixture()->rootPath);
        EXPECT_TRUE(waitForSignal(&app_->session(), &ScanSessionModel::scanFinished));
    }

    [[nodiscard]] AppModel& app() const { return *app_; }

private:
    TemporaryHome home_;
    std::unique_ptr<AppModel> app_;
};

} // namespace bytemere::testing
