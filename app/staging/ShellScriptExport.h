// "Save as Shell Script…" of the staged items: asks where in a dialog that does not wait for its answer,
// and asks before replacing a file; the app's script saves write it on a worker and tell what came of it
// (a failure, the items it leaves out) as a notice, which reaches the user even when this view has gone.
// No dialog runs an event loop of its own, so nothing is applied under it, and a folder on a stalled
// mount never holds the window.
#pragma once

#include "app/model/app/ScriptSaves.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

namespace bytemere {

class ShellScriptExport final : public QObject {
    Q_OBJECT

public:
    // The dialogs are window-modal over `window`, which owns this object; `saves` outlives it.
    ShellScriptExport(ScriptSaves& saves, QWidget& window);
    ~ShellScriptExport() override = default;
    Q_DISABLE_COPY_MOVE(ShellScriptExport)

    // Asks where (or raises the dialog already asking), then writes the script there.
    void save();
    [[nodiscard]] QFileDialog* dialog() const noexcept { return dialog_; }
    // The question before replacing a file; nullptr when none is open.
    [[nodiscard]] QMessageBox* question() const noexcept { return question_; }

private:
    void askBeforeReplacing(const QString& path);
    void writeTo(const QString& path, bool replace);

    ScriptSaves& saves_;
    QWidget& window_;
    QPointer<QFileDialog> dialog_;
    QPointer<QMessageBox> question_;
};

} // namespace bytemere
