#include "core/platform/FileProblem.h"

#include "core/platform/FileError.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace bytemere::platform {

std::string fileProblemText(int error, std::string_view place)
{
    const std::string quoted = curlyQuoted(place);
    switch (error) {
    case ENOTDIR:
        return quoted + " is a file, not a folder. Move or rename that file so Bytemere can make its folder there.";
    case EISDIR: return quoted + " is a folder, not a file. Move or rename that folder.";
    case ENOSPC:
    case EDQUOT: return "The disk that holds " + quoted + " is full. Free some space on it, then try again.";
    case EACCES:
    case EPERM:
        return "Bytemere isn\u2019t allowed to use " + quoted
            + " (permission denied). Check who owns it and its permissions.";
    case EROFS: return quoted + " is on a disk that can only be read. Bytemere needs to write there.";
    case ENOENT: return quoted + " doesn\u2019t exist.";
    case EIO: return "The disk reported an error while using " + quoted + ". Check the disk, then try again.";
    case ENAMETOOLONG: return "The path " + quoted + " is too long.";
    case ELOOP: return quoted + " leads through too many links.";
    default: return quoted + ": " + std::strerror(error) + ".";
    }
}

std::string fileInPlaceOfFolder(const std::string& path)
{
    // From the top down: the first thing on the way that is there but is not a folder. A link to a folder
    // is passed through, as opening the path does.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string prefix = path.substr(0, end);
        struct stat status {};
        if (::stat(prefix.c_str(), &status) != 0) {
            return {};
        }
        if (!S_ISDIR(status.st_mode)) {
            return prefix;
        }
        if (end == std::string::npos) {
            return {};
        }
    }
}

std::string fileProblemPlace(const std::string& path, int error)
{
    switch (error) {
    case ENOTDIR: {
        std::string file = fileInPlaceOfFolder(path);
        return file.empty() ? path : file;
    }
    case ENOSPC:
    case EDQUOT:
    case EROFS:
    case EACCES:
    case EPERM: {
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos || slash == 0 ? path : path.substr(0, slash);
    }
    default: return path;
    }
}

FileFailure saveFailure(const std::string& path, std::error_code error)
{
    const std::string name = path.substr(path.rfind('/') + 1);
    return FileFailure(error,
        "Couldn\u2019t save " + name + ": " + fileProblemText(error.value(), fileProblemPlace(path, error.value())));
}

} // namespace bytemere::platform
