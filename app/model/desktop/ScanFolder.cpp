#include "app/model/desktop/ScanFolder.h"

#include <filesystem>
#include <system_error>

namespace bytemere::platform {

std::optional<std::string> localPath(const QUrl& url)
{
    if (!url.isValid() || !url.isLocalFile()) {
        return std::nullopt;
    }
    const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (bytes.isEmpty() || bytes.front() != '/' || bytes.contains('\0')) {
        return std::nullopt;
    }
    return bytes.toStdString();
}

std::optional<std::string> resolvedFolder(std::string_view path)
{
    if (path.empty() || path.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(std::filesystem::path(path), error);
    if (error || !std::filesystem::is_directory(resolved, error) || error) {
        return std::nullopt;
    }
    return resolved.string();
}

std::optional<std::string> firstFolder(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        if (std::optional<std::string> folder = resolvedFolder(path)) {
            return folder;
        }
    }
    return std::nullopt;
}

} // namespace bytemere::platform
