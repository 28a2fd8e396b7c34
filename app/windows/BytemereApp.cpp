#include "app/windows/BytemereApp.h"

#include "app/model/app/AppModel.h"
#include "app/model/app/LaunchFixture.h"
#include "app/model/app/Settings.h"
#include "app/model/app/StagingModel.h"
#include "app/model/desktop/MountedVolumes.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/platform/DesktopIconLoading.h"
#include "app/platform/FolderChooser.h"
#include "app/widgets/RowAccessibility.h"
#include "app/widgets/WindowPlacement.h"
#include "app/windows/ApplicationMenus.h"
#include "app/windows/CommandShortcuts.h"
#include "app/windows/MainWindow.h"
#include "app/windows/WelcomeWindow.h"

#include <QAction>
#include <QMenuBar>
#include <QTimer>

namespace bytemere {

BytemereApp::BytemereApp(const EnvironmentMap& environment, QObject* parent)
    : BytemereApp(AppModel::makeFromEnvironment(environment, std::make_shared<DesktopIconLoading>()),
        std::make_unique<Settings>(), defaultMainWindowParts(), true, parent)
{
}

BytemereApp::BytemereApp(std::unique_ptr<AppModel> app, std::unique_ptr<Settings> settings, MainWindowParts parts,
    bool listsVolumes, QObject* parent)
    : QObject(parent)
    , app_(std::move(app))
    , settings_(std::move(settings))
    , parts_(std::move(parts))
    , listsVolumes_(listsVolumes)
{
    installAccessibility();
    registerWindows();
    notices_ = std::make_unique<NoticePresenter>(*app_, windows_);
    // A timer of no interval runs once nothing more pressing is queued: input and repaints go first.
    aheadTimer_.setInterval(0);
    connect(&aheadTimer_, &QTimer::timeout, this, &BytemereApp::buildNextPieceAhead);
    connect(&windows_, &WindowManager::windowOpened, this, [this](const QString& id) {
        if (id == WindowID::welcome) {
            buildMainWindowAhead();
        }
    });
}

BytemereApp::~BytemereApp()
{
    shutdown();
}

void BytemereApp::registerWindows()
{
    windows_.registerWindow(WindowID::welcome, [this]() -> QWidget* {
        auto* welcome = new WelcomeWindow(app_->paths().home,
            listsVolumes_ ? WelcomeWindow::VolumeLister(platform::mountedVolumes) : WelcomeWindow::VolumeLister(),
            platform::chooseFolder);
        connect(welcome, &WelcomeWindow::scanRequested, this, &BytemereApp::startScan);
        // Settings, Quit and the rest of the application's commands are reachable before any scan.
        auto* bar = new QMenuBar(welcome);
        welcome->setMenuBar(bar);
        new ApplicationMenus(*bar, *welcome, windows_);
        return welcome;
    });
    windows_.registerWindow(WindowID::main, [this]() -> QWidget* { return takeMainWindow(); });
    if (parts_.settingsWindow) {
        windows_.registerWindow(WindowID::settings, [this] {
            QWidget* window = parts_.settingsWindow(*app_, *settings_);
            // A preferences window carries no menu bar; quitting still works from it.
            auto* quit = new QAction(window);
            quit->setShortcut(commandShortcut(QStringLiteral("Quit Bytemere")));
            connect(quit, &QAction::triggered, &windows_, &WindowManager::quit);
            window->addAction(quit);
            // Centred over the main window (the welcome window before a scan), not wherever the screen
            // has room.
            QWidget* over = windows_.window(WindowID::main);
            if (over == nullptr) {
                over = windows_.window(WindowID::welcome);
            }
            if (over != nullptr) {
                window->move(windowPlacement::centredOver(
                    window->size(), over->frameGeometry(), windowPlacement::availableArea(*over)));
            }
            return window;
        });
    }
}

MainWindow* BytemereApp::makeMainWindow()
{
    auto* window = new MainWindow({*app_, *settings_, windows_}, parts_);
    connect(window, &MainWindow::launched, this, [this] { runLaunchFixture(*app_); });
    connect(window, &MainWindow::closing, this, &BytemereApp::mainWindowClosing);
    // Named as the window manager names it, before a native window is made for it.
    window->setObjectName(WindowID::main);
    return window;
}

void BytemereApp::buildMainWindowAhead()
{
    if (!isShutDown_ && ahead_.isNull()) {
        aheadTimer_.start();
    }
}

void BytemereApp::buildNextPieceAhead()
{
    // A main window that is open takes the next scan itself ("New Scan" shows the welcome window
    // beside it); one is built when it closes.
    if (isShutDown_ || windows_.window(WindowID::main) != nullptr) {
        aheadTimer_.stop();
        return;
    }
    if (ahead_.isNull()) {
        ahead_ = makeMainWindow();
        return;
    }
    if (!ahead_->buildNextPiece()) {
        aheadTimer_.stop();
    }
}

MainWindow* BytemereApp::takeMainWindow()
{
    aheadTimer_.stop();
    MainWindow* window = ahead_.isNull() ? makeMainWindow() : ahead_.data();
    ahead_.clear();
    while (!window->isBuilt()) {
        window->buildNextPiece();
    }
    return window;
}

bool BytemereApp::hasMainWindowAhead() const
{
    return !ahead_.isNull() && !aheadTimer_.isActive();
}

void BytemereApp::start()
{
    windows_.open(app_->launchFixture() ? WindowID::main : WindowID::welcome);
}

void BytemereApp::startScan(const std::string& folder)
{
    app_->startScan(folder);
    windows_.open(WindowID::main);
    windows_.dismiss(WindowID::welcome);
}

void BytemereApp::mainWindowClosing()
{
    // Quitting closes every window: the scan stays as it is and nothing reopens.
    if (windows_.isTerminating() || isShutDown_) {
        return;
    }
    app_->closeScan();
    // Opened before the main window's close completes, so closing it never quits the application.
    windows_.open(WindowID::welcome);
    // The welcome window may have been open already ("New Scan").
    buildMainWindowAhead();
}

void BytemereApp::shutdown()
{
    if (isShutDown_) {
        return;
    }
    isShutDown_ = true;
    // Nothing is shown any more, least of all over the windows going now.
    notices_.reset();
    windows_.setTerminating();
    // A removal under way ends after the item it is on; the rest stays staged for next time.
    app_->staging().stopRemoval();
    app_->session().shutdown();
    aheadTimer_.stop();
    delete ahead_.data();
    windows_.destroyAll();
}

} // namespace bytemere
