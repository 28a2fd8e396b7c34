// "Save as Shell Script…" of the staged items: asks where in a dialog that does not wait for its answer,
// asks before replacing a file, writes the script, and shows a failure in an alert. No dialog runs an
// event loop of its own, so nothing is applied under it.
#pragma once

#include "core/decisions/StagingExport.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

#include <functional>

namespace bytemere {

class ShellScriptExport final : public QObject {
    Q_OBJECT

public:
    // `script` gives the script as it is written; the dialogs are window-modal over `window`, which owns
    // this object.
    ShellScriptExport(std::function<RemovalScript()> script, QWidget& window);

    // Asks where (or raises the dialog already asking), then writes the script there.
    void save();
    [[nodiscard]] QFileDialog* dialog() const noexcept { return dialog_; }
    // The question before replacing a file, or the failure; nullptr when none is open.
    [[nodiscard]] QMessageBox* alert() const noexcept { return alert_; }

private:
    void askBeforeReplacing(const QString& path);
    void writeTo(const QString& path);
    [[nodiscard]] QMessageBox* makeAlert(const QString& title, const QString& detail);

    std::function<RemovalScript()> script_;
    QWidget& window_;
    QPointer<QFileDialog> dialog_;
    QPointer<QMessageBox> alert_;
};

} // namespace bytemere
