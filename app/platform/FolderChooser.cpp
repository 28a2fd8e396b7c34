#include "app/platform/FolderChooser.h"

#include "app/model/desktop/ScanFolder.h"

#include <QFileDialog>

namespace bytemere::platform {

std::optional<std::string> chooseFolder(QWidget* parent)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Scan"));
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QList<QUrl> chosen = dialog.selectedUrls();
    if (chosen.size() != 1) {
        return std::nullopt;
    }
    return firstLocalFolder(chosen);
}

} // namespace bytemere::platform
