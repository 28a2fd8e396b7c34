#include "core/platform/XdgUserFolders.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <algorithm>

namespace bytemere::platform {

std::vector<std::string> xdgUserFolders()
{
    const QString home = QDir::homePath();
    std::vector<std::string> folders;
    for (const auto location : {QStandardPaths::DesktopLocation, QStandardPaths::DocumentsLocation,
             QStandardPaths::DownloadLocation, QStandardPaths::MusicLocation, QStandardPaths::PicturesLocation,
             QStandardPaths::PublicShareLocation, QStandardPaths::TemplatesLocation, QStandardPaths::MoviesLocation}) {
        const QString path = QDir::cleanPath(QStandardPaths::writableLocation(location));
        if (path.isEmpty() || !path.startsWith('/') || path == home) {
            continue;
        }
        std::string folder = QFile::encodeName(path).toStdString();
        if (std::ranges::find(folders, folder) == folders.end()) {
            folders.push_back(std::move(folder));
        }
    }
    return folders;
}

} // namespace bytemere::platform
