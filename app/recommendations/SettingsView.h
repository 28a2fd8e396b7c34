// The settings window's content: the tabs "General", "Recognizers" and "Reviewed" in a fixed
// 620 × 480 frame.
#pragma once

#include "app/recommendations/RecognizerSettingsView.h"

#include <QWidget>

class QTabWidget;

namespace bytemere {

class AppModel;
class Settings;

class SettingsView final : public QWidget {
    Q_OBJECT

public:
    SettingsView(AppModel& app, Settings& settings, RecognizerDetailOpener openDetail = {}, QWidget* parent = nullptr);

    [[nodiscard]] QTabWidget* tabs() const noexcept { return tabs_; }

    // The window shows and hides as one object on the accessibility bus, not as each of its controls.
    void setVisible(bool visible) override;

private:
    QTabWidget* tabs_ = nullptr;
};

// The window "settings": a top-level SettingsView titled "Settings", closed with Escape or Ctrl+W.
[[nodiscard]] QWidget* makeSettingsWindow(AppModel& app, Settings& settings, RecognizerDetailOpener openDetail = {});

} // namespace bytemere
