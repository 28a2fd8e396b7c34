// The menu bar every window of the application carries: File, Edit, View and Help, built from the one
// shortcut table, with the commands that work whatever window is in front ("Close Window", "Quit
// Bytemere", "Settings…", "Check for Updates…"). A window adds its own commands in front of them.
#pragma once

#include <QList>
#include <QObject>

#include <map>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace bytemere {

class WindowManager;

class ApplicationMenus : public QObject {
    Q_OBJECT

public:
    enum class Menu { file, edit, view, help };

    // Fills `bar` for `window` (which owns this object); `windows` must outlive it.
    ApplicationMenus(QMenuBar& bar, QWidget& window, WindowManager& windows);

    // The menu, added to the bar in its place when it is first asked for (a window without view
    // commands shows no View menu).
    QMenu* menu(Menu which);
    // Adds actions to a menu: in the file menu before "Close Window", elsewhere at the end of the
    // commands added so far, before the application's own items. A nullptr entry adds a separator.
    void addCommands(Menu which, const QList<QAction*>& actions);

    [[nodiscard]] QAction* settingsAction() const { return settings_; }
    [[nodiscard]] QAction* quitAction() const { return quit_; }
    [[nodiscard]] QAction* updatesAction() const { return updates_; }

private:
    struct Entry {
        QMenu* menu;
        // Commands go in before it.
        QAction* anchor;
    };

    QMenuBar& bar_;
    std::map<Menu, Entry> menus_;
    QAction* settings_;
    QAction* quit_;
    QAction* updates_;
};

} // namespace bytemere
