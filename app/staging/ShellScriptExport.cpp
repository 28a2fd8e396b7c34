#include "app/staging/ShellScriptExport.h"

#include "app/model/common/PlainText.h"
#include "app/widgets/Typography.h"
#include "core/platform/PlatformTexts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace bytemere {

ShellScriptExport::ShellScriptExport(std::function<ScriptJob()> script, QWidget& window, Saver saver)
    : QObject(&window)
    , script_(std::move(script))
    , window_(window)
    , saver_(std::move(saver))
{
}

void ShellScriptExport::save()
{
    if (!dialog_.isNull()) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    auto* dialog = new QFileDialog(&window_, QStringLiteral("Save as Shell Script"));
    dialog_ = dialog;
    dialog->setObjectName(QStringLiteral("saveScriptDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The dialog's own kind, so the message can sit inside it. Its own question before replacing a file
    // would wait in an event loop of its own, so the export asks instead.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->selectFile(QStringLiteral("bytemere-staged.sh"));
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        QLabel* message = typography::plainLabel(
            QStringLiteral("The script removes each staged item with rm -rf. Read it before you run it."),
            TextStyle::callout, Emphasis::secondary, dialog);
        message->setWordWrap(true);
        grid->addWidget(message, grid->rowCount(), 0, 1, -1);
    }
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const QStringList files = dialog->selectedFiles();
        if (files.isEmpty()) {
            return;
        }
        writeTo(files.front(), false);
    });
    dialog->open();
}

void ShellScriptExport::askBeforeReplacing(const QString& path)
{
    QMessageBox* question = makeAlert(
        plainText::fromBytes(platform::texts::replaceFileQuestion).arg(QFileInfo(path).fileName()), QString());
    question->setIcon(QMessageBox::Warning);
    QPushButton* replace
        = question->addButton(plainText::fromBytes(platform::texts::replaceFile), QMessageBox::DestructiveRole);
    replace->setObjectName(QStringLiteral("replaceScript"));
    QPushButton* cancel = question->addButton(QMessageBox::Cancel);
    question->setDefaultButton(cancel);
    question->setEscapeButton(cancel);
    connect(question, &QMessageBox::finished, this, [this, question, replace, path] {
        if (question->clickedButton() == replace) {
            writeTo(path, true);
        }
    });
    question->open();
}

void ShellScriptExport::writeTo(const QString& path, bool replace)
{
    struct Written {
        ShellScriptSave saved;
        std::optional<ScriptLeftOut> leftOut;
    };
    work_.run(
        [saver = saver_, build = script_(), path, replace] {
            const RemovalScript script = build();
            return Written {saver(script, path, replace), scriptLeftOut(script)};
        },
        [this, path](const Written& written) {
            const ShellScriptSave& saved = written.saved;
            switch (saved.outcome) {
            case ShellScriptSave::Outcome::written:
                if (written.leftOut) {
                    showLeftOut(*written.leftOut);
                }
                break;
            case ShellScriptSave::Outcome::present: askBeforeReplacing(path); break;
            case ShellScriptSave::Outcome::failed: showFailure(path, saved.error); break;
            }
            emit diskAnswered();
        });
}

void ShellScriptExport::showFailure(const QString& path, const QString& error)
{
    // The user must never believe a script exists that does not.
    QMessageBox* failure = makeAlert(
        QStringLiteral("Couldn\u2019t save the script"), plainText::messageBody(path + QStringLiteral(": ") + error));
    failure->setIcon(QMessageBox::Warning);
    failure->setStandardButtons(QMessageBox::Ok);
    failure->open();
}

void ShellScriptExport::showLeftOut(const ScriptLeftOut& leftOut)
{
    // Saved, but not everything staged is in it: the user must not run it believing otherwise.
    QMessageBox* notice = makeAlert(leftOut.title, plainText::messageBody(leftOut.detail));
    notice->setObjectName(QStringLiteral("scriptLeftOut"));
    notice->setIcon(QMessageBox::Information);
    notice->setStandardButtons(QMessageBox::Ok);
    notice->open();
}

QMessageBox* ShellScriptExport::makeAlert(const QString& title, const QString& detail)
{
    if (!alert_.isNull()) {
        alert_->close();
    }
    auto* alert = new QMessageBox(&window_);
    alert_ = alert;
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    alert->setTextFormat(Qt::PlainText);
    alert->setWindowTitle(title);
    alert->setText(title);
    if (!detail.isEmpty()) {
        alert->setInformativeText(detail);
    }
    return alert;
}

} // namespace bytemere
