/*
 * Asks for one folder without blocking: the dialog deletes itself on close and reports the result
 * through the callback.
 */
#include "app/platform/FolderChooser.h"

#include "app/model/desktop/ScanFolder.h"

#include <QByteArray>
#include <QFile>
#include <QFileDialog>

namespace bytemere::platform {

void chooseFolder(
    QWidget* parent, const std::string& startFolder, std::function<void(std::optional<std::string> path)> chosen)
{
    // The start folder's bytes are decoded as a local file name, so a path that is not UTF-8 still
    // opens.
    auto* dialog = new QFileDialog(parent, QString(), QFile::decodeName(QByteArray::fromStdString(startFolder)));
    dialog->setObjectName(QStringLiteral("chooseFolderDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly, true);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, QStringLiteral("Scan"));
    // With the dialog as context, the connection ends with the dialog. Only an accepted result
    // with exactly one URL is passed to localPath.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, chosen = std::move(chosen)](int result) {
        const QList<QUrl> urls = dialog->selectedUrls();
        chosen(result == QDialog::Accepted && urls.size() == 1 ? localPath(urls.front()) : std::nullopt);
    });
    dialog->open();
}

} // namespace bytemere::platform
