/*
 * Builds a warning box in two steps: makeWarningAlert fixes its look and lifetime, then
 * openWarningAlert sets its wording and shows it without blocking.
 */
#include "app/widgets/WarningAlert.h"

#include "app/model/common/PlainText.h"

#include <QMessageBox>

namespace bytemere {

QMessageBox* makeWarningAlert(QWidget* parent)
{
    auto* alert = new QMessageBox(parent);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setTextFormat(Qt::PlainText);
    alert->setIcon(QMessageBox::Warning);
    alert->setStandardButtons(QMessageBox::Ok);
    alert->setWindowModality(Qt::WindowModal);
    return alert;
}

void openWarningAlert(QMessageBox& alert, const QString& title, const QString& message)
{
    alert.setWindowTitle(title);
    // The title also serves as the main text; the message goes below it.
    alert.setText(title);
    alert.setInformativeText(plainText::messageBody(message));
    alert.open();
}

} // namespace bytemere
