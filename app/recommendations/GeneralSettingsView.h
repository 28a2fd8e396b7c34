// The "General" tab of the settings: the one option of its own, whether the experimental map views
// are offered, kept in the shared Settings (so the main window follows at once).
#pragma once

#include <QWidget>

namespace bytemere {

class Settings;

class GeneralSettingsView final : public QWidget {
    Q_OBJECT

public:
    explicit GeneralSettingsView(Settings& settings, QWidget* parent = nullptr);
};

} // namespace bytemere
