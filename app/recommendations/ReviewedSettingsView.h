// The "Reviewed" tab of the settings: every review mark with when the folder was reviewed, its size
// then and its note, each removable at once; an empty state when there is none.
#pragma once

#include <QWidget>

#include <optional>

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
    // The place in the list of the row whose button removed a mark from the keyboard.
    std::optional<int> focusAfterRemoval_;
};

} // namespace bytemere
