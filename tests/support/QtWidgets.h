// One QApplication for a test program that builds widgets (offscreen, as ctest sets QT_QPA_PLATFORM).
#pragma once

#include <QApplication>

namespace bytemere::testing {

inline QApplication& widgetApplication()
{
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return *existing;
    }
    static int argc = 1;
    static char name[] = "bytemere-widget-test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit Qt's own globals may already be gone.
    static auto* application = new QApplication(argc, argv);
    return *application;
}

} // namespace bytemere::testing
