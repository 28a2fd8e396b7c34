// What the inspector shows while Staged is selected in the sidebar: the staged total split by risk group
// with a composition bar, the two removal actions for everything staged, and the last removal's report.
// Rebuilt from the models whenever the staging list, the removal run, the report or the scan changes.
// It scrolls with whatever column holds it.
#pragma once

#include <QWidget>

class QVBoxLayout;

namespace bytemere {

class AppModel;

class StagedSummaryInspector final : public QWidget {
    Q_OBJECT

public:
    // `app` must outlive the view.
    explicit StagedSummaryInspector(AppModel& app, QWidget* parent = nullptr);

    // The content now shown (rebuilt on every change).
    [[nodiscard]] QWidget* body() const noexcept { return body_; }

private:
    // Changes come in bursts (a removal ends with several): the summary is rebuilt once, on the next turn,
    // and never while the window around it is being torn down.
    void scheduleRebuild();
    void rebuild();
    // "Move All to Trash…" and "Delete Permanently…", disabled while a scan or a removal runs.
    [[nodiscard]] QWidget* actions(bool isScanning, QWidget* body);

    AppModel& app_;
    QVBoxLayout* layout_;
    QWidget* body_ = nullptr;
    bool rebuildPending_ = false;
};

} // namespace bytemere
