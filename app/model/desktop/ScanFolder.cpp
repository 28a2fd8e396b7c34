/*
 * Checks paths from URLs and user picks before a scan starts. localPath turns a URL into raw path
 * bytes, resolvedFolder and firstFolder give a canonical folder, and folderProblem and rootProblem
 * say in a sentence why a path cannot be scanned.
 */
#include "app/model/desktop/ScanFolder.h"

#include "core/platform/FileError.h"

#include <filesystem>
#include <system_error>

namespace bytemere::platform {

std::optional<std::string> localPath(const QUrl& url)
{
    if (!url.isValid() || !url.isLocalFile()) {
        return std::nullopt;
    }
    // The path is taken still percent-encoded and decoded to bytes, so a name that is not UTF-8,
    // such as one holding the byte %FF, keeps its exact bytes.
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

std::optional<std::string> folderProblem(std::string_view path)
{
    const std::string quoted = curlyQuoted(path);
    if (path.empty() || path.find('\0') != std::string_view::npos) {
        return quoted + " doesn\u2019t exist.";
    }
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(std::filesystem::path(path), error);
    // A missing path is tested before the error code so that it reads as missing, not as a read
    // failure.
    if (status.type() == std::filesystem::file_type::not_found) {
        return quoted + " doesn\u2019t exist.";
    }
    if (error) {
        return quoted + " couldn\u2019t be read: " + error.message() + ".";
    }
    if (status.type() != std::filesystem::file_type::directory) {
        return quoted + " isn\u2019t a folder.";
    }
    return std::nullopt;
}

std::optional<std::string> rootProblem(std::string_view path)
{
    std::error_code error;
    // symlink_status does not follow a link at the path, so a dangling link counts as still there
    // and goes on to folderProblem.
    if (path.empty() || path.find('\0') != std::string_view::npos
        || std::filesystem::symlink_status(std::filesystem::path(path), error).type()
            == std::filesystem::file_type::not_found) {
        return std::nullopt;
    }
    return folderProblem(path);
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
