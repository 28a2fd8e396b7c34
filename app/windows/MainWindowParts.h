// What fills the main window's columns, as factories, so each view joins the window by one line in
// defaultMainWindowParts (MainWindowParts.cpp) and tests build the window with parts of their own.
// A factory is called whenever its part is shown anew (another sidebar selection, another mode, a new
// scan), so a view starts with empty transient state each time, as a freshly created view does.
#pragma once

#include "app/model/app/MainMode.h"
#include "core/taxonomy/FileCategory.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class QWidget;

namespace bytemere {

class AppModel;
class MainWindow;
class Settings;
class WindowManager;

// What every part is given: the app-wide model, the shared settings and the windows.
struct MainWindowContext {
    AppModel& app;
    Settings& settings;
    WindowManager& windows;
};

using PartFactory = std::function<QWidget*(const MainWindowContext& context, QWidget* parent)>;
using CategoryPartFactory
    = std::function<QWidget*(const MainWindowContext& context, FileCategory category, QWidget* parent)>;
using RecommendationPartFactory
    = std::function<QWidget*(const MainWindowContext& context, const std::string& ruleID, QWidget* parent)>;
// Shows another recommendation in a pane the recommendation factory made; false when `pane` cannot.
using RecommendationSwitch = std::function<bool(QWidget& pane, const std::string& ruleID)>;
// The settings window.
using SettingsWindowFactory = std::function<QWidget*(AppModel& app, Settings& settings)>;
// Runs once when a main window is built, after its columns, toolbar and menus exist: menu commands,
// shortcuts, event filters.
using WindowExtension = std::function<void(MainWindow& window, const MainWindowContext& context)>;

struct MainWindowParts {
    // Sidebar column, above the scan status footer (which the window adds itself).
    PartFactory sidebar;
    // Above the view of the current mode, in the places content; none when empty.
    PartFactory scopeBar;
    // Inspector column.
    PartFactory inspector;
    // The view of each mode in the places content.
    std::map<MainMode, PartFactory> modes;
    // Detail views of the other sidebar selections.
    PartFactory recommendations;
    PartFactory staged;
    CategoryPartFactory category;
    RecommendationPartFactory recommendation;
    // Another recommendation chosen while one is shown keeps its pane, whose selection empties; unset,
    // the pane is made anew.
    RecommendationSwitch showOtherRecommendation;
    std::vector<WindowExtension> extensions;
    // The window "settings", opened from the edit menu; kept here so the one list holds every view.
    SettingsWindowFactory settingsWindow;
};

// Every part a plain placeholder naming the view it stands for.
[[nodiscard]] MainWindowParts placeholderParts();

// The parts of the application: placeholders, replaced by each view as it is built.
[[nodiscard]] MainWindowParts defaultMainWindowParts();

} // namespace bytemere
