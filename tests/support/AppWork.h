// Lets the work an app model sends to its workers (the stores' saves, presence checks) finish, and the
// answers come back, before a test looks at the outcome.
#pragma once

#include "app/model/app/AppModel.h"

#include <QCoreApplication>

namespace bytemere::testing {

// An answer may start more work (a presence check ends in a save), hence a few rounds.
inline void settle(AppModel& app)
{
    for (int round = 0; round < 3; ++round) {
        app.waitForSaves();
        QCoreApplication::processEvents();
    }
}

} // namespace bytemere::testing
