// The busy developer's demonstration scanned to the end, with the state files in a temporary home, for
// the tests of the recommendation panes.
#pragma once

#include "tests/support/Demonstration.h"
#include "tests/support/QtWidgets.h"

#include <QLocale>

#include <memory>

namespace bytemere::testing {

class DemonstrationApp {
public:
    DemonstrationApp()
    {
        widgetApplication();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        app_ = scannedDemonstration(home_, "busy-developer");
    }

    [[nodiscard]] AppModel& app() const { return *app_; }

private:
    TemporaryHome home_;
    std::unique_ptr<AppModel> app_;
};

} // namespace bytemere::testing
