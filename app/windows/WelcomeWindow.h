// The window where the user picks what to scan: the home folder, a mounted volume, a folder chosen in
// a dialog, or a folder dropped on the window. It only reports the folder; the application resets
// the navigation, starts the scan and swaps the windows.
#pragma once

#include "app/model/common/WorkerPool.h"
#include "app/model/desktop/MountedVolumes.h"
#include "app/model/desktop/ScanFolder.h"
#include "app/model/windows/ScanTarget.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QMenuBar;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace bytemere {

class ScanTargetButton;

class WelcomeWindow : public QWidget {
    Q_OBJECT

public:
    using VolumeLister = std::function<std::vector<platform::MountedVolume>()>;
    // Opens a folder dialog over `parent`, showing `startFolder`, that does not wait for its answer;
    // `chosen` runs once it closes, with the path chosen (not yet resolved) or nothing when the user
    // cancels.
    using FolderChooser = std::function<void(QWidget* parent, const std::string& startFolder,
        std::function<void(std::optional<std::string> path)> chosen)>;
    // The first of some paths that is a folder, with its links resolved (platform::firstFolder).
    using FolderResolver = std::function<std::optional<std::string>(const std::vector<std::string>& paths)>;

    // `listVolumes` and `resolveFolder` run on worker threads (a stalled mount must not freeze the
    // window) and may outlive the window, so they hold what they use; `chooseFolder` opens the folder
    // dialog.
    WelcomeWindow(std::string home, VolumeLister listVolumes, FolderChooser chooseFolder,
        FolderResolver resolveFolder = platform::firstFolder, QWidget* parent = nullptr);
    // A listing or a resolution stuck on a stalled mount is not waited for: it ends on its own and its
    // answer is dropped.
    ~WelcomeWindow() override = default;

    [[nodiscard]] const std::vector<ScanTarget>& targets() const { return targets_; }
    [[nodiscard]] std::vector<ScanTargetButton*> targetButtons() const;
    [[nodiscard]] QPushButton* chooseButton() const { return chooseButton_; }
    [[nodiscard]] bool isDropTargeted() const { return isDropTargeted_; }
    // A folder picked here is being resolved on a worker before its scan is asked for. Its row is
    // disabled meanwhile, so a second click does not ask twice; picking another one supersedes it, so a
    // target on a stalled mount holds nothing up.
    [[nodiscard]] bool isOpening() const { return opening_.has_value(); }
    // Why the row picked last couldn't be scanned, while that alert is open; nullptr otherwise.
    [[nodiscard]] QMessageBox* problemAlert() const { return problemAlert_.data(); }

    // Whether the drag over the window holds a folder: nothing until the worker answers.
    [[nodiscard]] std::optional<bool> dragHoldsFolder() const { return dragHoldsFolder_; }

    // Lists the targets again: the home folder at once, the volumes when the worker answers.
    void refreshTargets();

    // Puts `bar` (the application's menus) at the top of the window, which takes it over.
    void setMenuBar(QMenuBar* bar);
    [[nodiscard]] QMenuBar* menuBar() const { return menuBar_; }

signals:
    // A folder to scan, resolved through symbolic links.
    void scanRequested(const std::string& folder);
    // A folder picked here was resolved (and its scan asked for) or was not a folder.
    void openingFinished();
    // The volume list arrived and the rows were rebuilt.
    void targetsChanged();
    // The worker said whether the drag over the window holds a folder.
    void dragChecked();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void setTargets(std::vector<ScanTarget> targets);
    void setDropTargeted(bool targeted);
    // Resolves the first of `paths` that is a folder on a worker, then asks for its scan; `picked` is
    // the target the user picked, whose row waits meanwhile.
    void open(std::vector<std::string> paths, std::optional<std::string> picked = std::nullopt);
    void setOpening(std::optional<std::string> picked);
    // Tells the user why the target at `path` can't be scanned.
    void showProblem(const std::string& path, const std::string& problem);
    void centreOnScreen();

    std::string home_;
    VolumeLister listVolumes_;
    FolderChooser chooseFolder_;
    FolderResolver resolveFolder_;
    // What is being resolved: a target's path, or empty for a chosen or dropped folder.
    std::optional<std::string> opening_;
    bool choosing_ = false;
    std::vector<ScanTarget> targets_;
    bool isDropTargeted_ = false;
    // Whether the drag holds a folder, and that folder, once a worker has looked while the drag hovers.
    std::optional<bool> dragHoldsFolder_;
    std::string dragFolder_;
    QVBoxLayout* targetsLayout_;
    QPushButton* chooseButton_;
    QMenuBar* menuBar_ = nullptr;
    QPointer<QMessageBox> problemAlert_;
    // One listing at a time: while one is stuck, asking again would only stall another thread.
    bool listingVolumes_ = false;
    WorkerPool listing_ {QStringLiteral("Bytemere volumes"), 1, WorkerPool::Teardown::leaveWorkInFlight};
    BackgroundWork listingWork_ {listing_, this}; // after the pool, so it goes first
    // A few threads: a target stalled on a dead mount keeps one, and the user picks another.
    WorkerPool resolving_ {QStringLiteral("Bytemere open"), 4, WorkerPool::Teardown::leaveWorkInFlight};
    BackgroundWork resolvingWork_ {resolving_, this};
    BackgroundWork draggingWork_ {resolving_, this};
};

} // namespace bytemere
