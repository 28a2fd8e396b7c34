#include "app/platform/SymbolIcon.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bytemere"));
    QApplication::setOrganizationName(QStringLiteral("Bytemere"));
    bytemere::installIconTheme();

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Bytemere"));
    window.resize(1100, 700);
    window.show();
    return QApplication::exec();
}
