/*
 * Builds a self-deleting, window-modal message box for a pending removal. The title serves as both
 * the window title and the main text, and the message body is the informative text. The confirming
 * button's label and role follow the removal method. The box's finished signal reports whether
 * that button was the one clicked.
 */
#include "app/staging/RemovalConfirmation.h"

#include "app/model/common/PlainText.h"

#include <QMessageBox>
#include <QPushButton>

namespace bytemere {

QMessageBox* openRemovalConfirmation(
    const StagingModel::PendingRemoval& pending, QWidget* parent, std::function<void(bool confirmed)> answered)
{
    auto* box = new QMessageBox(parent);
    box->setObjectName(QStringLiteral("removalConfirmation"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setTextFormat(Qt::PlainText);
    // Permanent deletion gets the warning icon and a destructive-role button, while moving to the
    // trash gets a question icon and an accept-role button.
    box->setIcon(pending.method == RemovalMethod::deletePermanently ? QMessageBox::Warning : QMessageBox::Question);
    box->setWindowTitle(pending.title);
    box->setText(pending.title);
    box->setInformativeText(plainText::messageBody(pending.message));
    QPushButton* confirm = pending.method == RemovalMethod::deletePermanently
        ? box->addButton(QStringLiteral("Delete Permanently"), QMessageBox::DestructiveRole)
        : box->addButton(QStringLiteral("Move to Trash"), QMessageBox::AcceptRole);
    confirm->setObjectName(QStringLiteral("confirmRemoval"));
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelRemoval"));
    // Cancel is the default and holds the keyboard as the box opens: Return removes nothing unless the
    // keyboard was taken to the confirming button first.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QObject::connect(box, &QMessageBox::finished, parent,
        [box, confirm, answered = std::move(answered)] { answered(box->clickedButton() == confirm); });
    // open() shows the box without a local event loop and returns immediately, so the answer
    // arrives only through finished.
    box->open();
    return box;
}

} // namespace bytemere
