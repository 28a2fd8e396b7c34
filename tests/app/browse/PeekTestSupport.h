// The widget application of the peek tests.
#pragma once

#include <QApplication>

namespace bytemere::testing {

// One QApplication for the program, never destroyed: theme icons register clean-ups that must not run
// after a static application object has gone.
inline QApplication& peekApplication()
{
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        return *existing;
    }
    static int argc = 1;
    static char name[] = "bytemere-peek-test";
    static char* argv[] = {name, nullptr};
    return *new QApplication(argc, argv);
}

} // namespace bytemere::testing
