/*
 * Drives the save of the staged-items script. save opens a non-native, window-modal save dialog,
 * or raises the one already open. Accepting the dialog passes the first chosen path to writeTo,
 * which hands it to ScriptSaves with replace false. The callback given to the saves opens
 * askBeforeReplacing if this object still exists, and that question's destructive button calls
 * writeTo again with replace true. dialog_ and question_ are QPointers, so each turns null once
 * its self-deleting window closes.
 */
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

ShellScriptExport::ShellScriptExport(ScriptSaves& saves, QWidget& window)
    : QObject(&window)
    , saves_(saves)
    , window_(window)
{
}

void ShellScriptExport::save()
{
    // Only one dialog at a time: a second call brings the open dialog forward instead of stacking
    // another.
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
    // Overwrites are asked about through askBeforeReplacing, when the saves invoke the callback,
    // not by the file dialog.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    dialog->selectFile(QStringLiteral("bytemere-staged.sh"));
    // The note is added only when the dialog's layout is a grid; otherwise the dialog shows
    // without it.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        QLabel* message = typography::plainLabel(
            QStringLiteral("The script removes each staged item with rm -rf. Read it before you run it."),
            TextStyle::callout, Emphasis::secondary, dialog);
        message->setWordWrap(true);
        // The note goes in a new last row, and a column span of -1 stretches it across every
        // column.
        grid->addWidget(message, grid->rowCount(), 0, 1, -1);
    }
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const QStringList files = dialog->selectedFiles();
        if (files.isEmpty()) {
            return;
        }
        // Only the first selected file is written; an accepted dialog with no selection writes
        // nothing.
        writeTo(files.front(), false);
    });
    dialog->open();
}

void ShellScriptExport::writeTo(const QString& path, bool replace)
{
    // The answer may come after this view has gone: the saves then tell that nothing was written.
    const QPointer<ShellScriptExport> self(this);
    // The callback returns false once this object has been destroyed, and true after opening the
    // question.
    saves_.save(path, replace, [self, path] {
        if (self.isNull()) {
            return false;
        }
        self->askBeforeReplacing(path);
        return true;
    });
}

void ShellScriptExport::askBeforeReplacing(const QString& path)
{
    if (!question_.isNull()) {
        // A question that is already open is closed, and so deletes itself, before a new one takes
        // its place in question_.
        question_->close();
    }
    auto* question = new QMessageBox(&window_);
    question_ = question;
    question->setAttribute(Qt::WA_DeleteOnClose);
    question->setWindowModality(Qt::WindowModal);
    question->setTextFormat(Qt::PlainText);
    // The platform text is filled with only the file's name, not its folder.
    const QString title = plainText::fromBytes(platform::texts::replaceFileQuestion).arg(QFileInfo(path).fileName());
    question->setWindowTitle(title);
    question->setText(title);
    question->setIcon(QMessageBox::Warning);
    QPushButton* replace
        = question->addButton(plainText::fromBytes(platform::texts::replaceFile), QMessageBox::DestructiveRole);
    replace->setObjectName(QStringLiteral("replaceScript"));
    QPushButton* cancel = question->addButton(QMessageBox::Cancel);
    // Cancel is both the default and the escape button, so Return or Escape replaces nothing.
    question->setDefaultButton(cancel);
    question->setEscapeButton(cancel);
    connect(question, &QMessageBox::finished, this, [this, question, replace, path] {
        if (question->clickedButton() == replace) {
            // The path was captured by value, so the second write targets the same file even
            // though the first call has returned.
            writeTo(path, true);
        }
    });
    question->open();
}

} // namespace bytemere
