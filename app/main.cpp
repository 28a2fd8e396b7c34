/*
 * Sets up the process: heap tuning, the application object, its style, names, icon theme and
 * window icon. It then runs the app's event loop. The app object lives in an inner block, so its
 * shutdown and destruction finish before the application object goes away, and the loop's status
 * is returned after both.
 */
#include "app/model/desktop/AppEnvironment.h"
#include "app/platform/ReaderPacedApplication.h"
#include "app/platform/SymbolIcon.h"
#include "app/widgets/ApplicationIcon.h"
#include "app/widgets/FocusRingStyle.h"
#include "app/windows/BytemereApp.h"
#include "core/platform/HeapTuning.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    bytemere::platform::keepHeapForScanning();
    bytemere::ReaderPacedApplication application(argc, argv);
    // QApplication takes ownership of the style object passed to it.
    QApplication::setStyle(new bytemere::FocusRingStyle);
    QApplication::setApplicationName(QStringLiteral("Bytemere"));
    QApplication::setOrganizationName(QStringLiteral("Bytemere"));
    QApplication::setDesktopFileName(QStringLiteral("org.bytemere.Bytemere"));
    bytemere::installIconTheme();
    QApplication::setWindowIcon(bytemere::applicationIcon());

    int status = 0;
    {
        // Built after the application object, because its windows need a running QApplication.
        bytemere::BytemereApp app(bytemere::processEnvironment());
        app.start();
        status = QApplication::exec();
        // Every scan thread is stopped and joined, and every window freed, before the models go.
        app.shutdown();
    }
    // The status is read from exec before shutdown, so teardown does not change the exit code.
    return status;
}
