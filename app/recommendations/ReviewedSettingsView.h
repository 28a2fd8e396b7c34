// The "Reviewed" tab of the settings: every review mark with when the folder was reviewed, its size
// then and its note, each removable at once; an empty state when there is none.
#pragma once

#include <QWidget>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace bytemere {

class AppModel;

class ReviewedSettingsView final : public QWidget {
    Q_OBJECT

public:
    explicit ReviewedSettingsView(AppModel& app, QWidget* parent = nullptr);

private:
    void rebuild();

    AppModel& app_;
    QStackedLayout* stack_ = nullptr;
    QWidget* emptyState_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
};

} // namespace bytemere
