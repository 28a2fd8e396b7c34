// The window where the user picks what to scan: the home folder, a mounted volume, a folder chosen in
// a dialog, or a folder dropped on the window. It only reports the folder; the application resets
// the navigation, starts the scan and swaps the windows.
#pragma once

#include "app/model/common/WorkerPool.h"
#include "app/model/desktop/MountedVolumes.h"
#include "app/model/windows/ScanTarget.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMenuBar;
class QPushButton;
class QVBoxLayout;

namespace bytemere {

class ScanTargetButton;

class WelcomeWindow : public QWidget {
    Q_OBJECT

public:
    using VolumeLister = std::function<std::vector<platform::MountedVolume>()>;
    using FolderChooser = std::function<std::optional<std::string>(QWidget* parent)>;

    // `listVolumes` runs on a worker thread (a stalled mount must not freeze the window) and may
    // outlive the window, so it holds what it uses; `chooseFolder` runs the folder dialog.
    WelcomeWindow(std::string home, VolumeLister listVolumes, FolderChooser chooseFolder, QWidget* parent = nullptr);
    // A listing stuck on a stalled mount is not waited for: it ends on its own and its answer is dropped.
    ~WelcomeWindow() override = default;

    [[nodiscard]] const std::vector<ScanTarget>& targets() const { return targets_; }
    [[nodiscard]] std::vector<ScanTargetButton*> targetButtons() const;
    [[nodiscard]] QPushButton* chooseButton() const { return chooseButton_; }
    [[nodiscard]] bool isDropTargeted() const { return isDropTargeted_; }

    // Lists the targets again: the home folder at once, the volumes when the worker answers.
    void refreshTargets();

    // Puts `bar` (the application's menus) at the top of the window, which takes it over.
    void setMenuBar(QMenuBar* bar);
    [[nodiscard]] QMenuBar* menuBar() const { return menuBar_; }

signals:
    // A folder to scan, resolved through symbolic links.
    void scanRequested(const std::string& folder);
    // The volume list arrived and the rows were rebuilt.
    void targetsChanged();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setTargets(std::vector<ScanTarget> targets);
    void setDropTargeted(bool targeted);
    void request(const std::string& path);
    void centreOnScreen();

    std::string home_;
    VolumeLister listVolumes_;
    FolderChooser chooseFolder_;
    std::vector<ScanTarget> targets_;
    bool isDropTargeted_ = false;
    QVBoxLayout* targetsLayout_;
    QPushButton* chooseButton_;
    QMenuBar* menuBar_ = nullptr;
    // One listing at a time: while one is stuck, asking again would only stall another thread.
    bool listingVolumes_ = false;
    WorkerPool listing_ {QStringLiteral("Bytemere volumes"), 1, WorkerPool::Teardown::leaveWorkInFlight};
    BackgroundWork listingWork_ {listing_, this}; // after the pool, so it goes first
};

} // namespace bytemere
