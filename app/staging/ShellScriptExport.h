// "Save as Shell Script…" of the staged items: asks where in a dialog that does not wait for its answer,
// asks before replacing a file, writes the script on a worker, and shows a failure in an alert, as it
// names the items a written script leaves out. No
// dialog runs an event loop of its own, so nothing is applied under it, and a folder on a stalled mount
// never holds the window.
#pragma once

#include "app/model/common/WorkerPool.h"
#include "app/model/staging/ShellScriptFile.h"
#include "core/decisions/StagingExport.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include <functional>

namespace bytemere {

class ShellScriptExport final : public QObject {
    Q_OBJECT

public:
    // Writes a script to a path unless something is there and replacing it was not asked for; runs on
    // a worker and may outlive the export, so it holds what it uses.
    using Saver = std::function<ShellScriptSave(const RemovalScript& script, const QString& path, bool replace)>;

    // What builds the script as it is written, asked on the interface thread when a save starts; the job
    // runs on the worker before the write, so it holds what it uses. The dialogs are window-modal over
    // `window`, which owns this object.
    using ScriptJob = std::function<RemovalScript()>;
    ShellScriptExport(std::function<ScriptJob()> script, QWidget& window, Saver saver = saveShellScript);
    // A write still on its way is not waited for: it ends on its own (a script is written whole or not
    // at all), and its outcome is not shown.
    ~ShellScriptExport() override = default;
    Q_DISABLE_COPY_MOVE(ShellScriptExport)

    // Asks where (or raises the dialog already asking), then writes the script there.
    void save();
    [[nodiscard]] QFileDialog* dialog() const noexcept { return dialog_; }
    // The question before replacing a file, or the failure; nullptr when none is open.
    [[nodiscard]] QMessageBox* alert() const noexcept { return alert_; }

signals:
    // A save's look at the disk came back: the script was written, the question before replacing a
    // file is open, or the failure is.
    void diskAnswered();

private:
    void askBeforeReplacing(const QString& path);
    void writeTo(const QString& path, bool replace);
    void showFailure(const QString& path, const QString& error);
    void showLeftOut(const ScriptLeftOut& leftOut);
    [[nodiscard]] QMessageBox* makeAlert(const QString& title, const QString& detail);

    std::function<ScriptJob()> script_;
    QWidget& window_;
    Saver saver_;
    QPointer<QFileDialog> dialog_;
    QPointer<QMessageBox> alert_;
    // Its own worker, apart from the stores' saves, which a script headed for a stalled mount must not
    // hold up; saves run in the order asked.
    WorkerPool writes_ {QStringLiteral("Bytemere script"), 1, WorkerPool::Teardown::leaveWorkInFlight};
    BackgroundWork work_ {writes_, this}; // after the pool, so it goes first
};

} // namespace bytemere
