// The application: builds the app-wide model from the environment, keeps the shared settings and the
// windows "welcome", "main" and "settings", opens the right one at launch, and swaps them as scans
// start and end. Quitting never resets the scan or reopens the welcome window.
#pragma once

#include "app/model/desktop/AppEnvironment.h"
#include "app/platform/AccessibleScreenPixels.h"
#include "app/widgets/HeldKeyNews.h"
#include "app/widgets/KeyboardConventions.h"
#include "app/windows/MainWindowParts.h"
#include "app/windows/NoticePresenter.h"
#include "app/windows/WindowManager.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>
#include <string>

namespace bytemere {

class AppModel;
class MainWindow;
class Settings;

class BytemereApp : public QObject {
    Q_OBJECT

public:
    // The application of a launch with this environment (BYTEMERE_FIXTURE and the launch options).
    explicit BytemereApp(const EnvironmentMap& environment, QObject* parent = nullptr);
    // For tests: a model, settings and parts of their own; volumes are never listed.
    BytemereApp(std::unique_ptr<AppModel> app, std::unique_ptr<Settings> settings, MainWindowParts parts,
        bool listsVolumes, QObject* parent = nullptr);
    // Stops every scan thread, then frees the windows before the models they show.
    ~BytemereApp() override;

    // Opens the launch window: "main" for a demonstration launch (it scans the demonstration at
    // once), else "welcome".
    void start();

    // What the welcome window does with a folder: reset the navigation, scan it, open "main" and
    // close "welcome".
    void startScan(const std::string& folder);

    // Stops every scan and frees every window; the models stay until the application is destroyed.
    void shutdown();

    [[nodiscard]] AppModel& app() const { return *app_; }
    [[nodiscard]] Settings& settings() const { return *settings_; }
    [[nodiscard]] WindowManager& windows() { return windows_; }
    // What the app has to tell the user, in one alert over the window the user has.
    [[nodiscard]] NoticePresenter& notices() const { return *notices_; }
    // A main window is built ahead, whole, and waits hidden for the next scan.
    [[nodiscard]] bool hasMainWindowAhead() const;
    // True while pieces of a main window are still to be built ahead (the next turns of the event loop).
    [[nodiscard]] bool isBuildingAhead() const { return aheadTimer_.isActive(); }
    // One step of the build ahead: the window made, then one of its pieces. Its timer runs it; a test
    // runs it by hand to put a click between any two steps.
    void buildNextPieceAhead();

private:
    void registerWindows();
    [[nodiscard]] MainWindow* makeMainWindow();
    // While the welcome window waits and no main window is open, the next main window is built a
    // piece per turn of the event loop that has nothing more pressing, so that the click that starts
    // a scan only shows it.
    void buildMainWindowAhead();
    // The main window built ahead, finished now if it is not yet whole, or a new one.
    [[nodiscard]] MainWindow* takeMainWindow();

    void mainWindowClosing();

    std::unique_ptr<AppModel> app_;
    std::unique_ptr<Settings> settings_;
    MainWindowParts parts_;
    bool listsVolumes_ = true;
    WindowManager windows_;
    std::unique_ptr<NoticePresenter> notices_;
    // Return on buttons, arrows in toolbars and Shift+F10 alike in every window.
    KeyboardConventions keys_;
    // A held key's news told as it stands, at a pace a screen reader keeps.
    HeldKeyNews heldKeys_;
    // Positions on the accessibility bus in the screen's pixels, and no call there that ends the program.
    AccessibleScreenPixels screenPixels_;
    bool isShutDown_ = false;
    // Hidden and owned here until the factory of "main" takes it.
    QPointer<MainWindow> ahead_;
    QTimer aheadTimer_;
};

} // namespace bytemere
