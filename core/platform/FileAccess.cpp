#include "core/platform/FileAccess.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace bytemere::platform {

namespace {

// The first read buffer; it grows only for files that really are larger.
constexpr std::size_t initialReadSize = 64 * 1024;

} // namespace

int openAt(int dirFd, const char* name, int flags, mode_t mode)
{
    int fd;
    do {
        fd = ::openat(dirFd, name, flags, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int ReachedPath::dirFd() const noexcept
{
    return folder.isOpen() ? folder.get() : AT_FDCWD;
}

SysResult<ReachedPath> reachPath(const std::string& path)
{
    if (path.size() < PATH_MAX) {
        return ReachedPath {FileDescriptor(), path.c_str()};
    }
    FileDescriptor folder;
    std::size_t start = 0;
    while (path.size() - start >= PATH_MAX) {
        // The longest piece that ends before a "/" and, with its terminating NUL, fits in PATH_MAX.
        const std::size_t cut = path.rfind('/', start + PATH_MAX - 1);
        if (cut == std::string::npos || cut < start) {
            return SysResult<ReachedPath>::failure(ENAMETOOLONG);
        }
        const std::string piece = cut == start ? std::string(path, start, 1) : path.substr(start, cut - start);
        const int next
            = openAt(folder.isOpen() ? folder.get() : AT_FDCWD, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (next < 0) {
            return SysResult<ReachedPath>::failure(errno);
        }
        folder = FileDescriptor(next);
        start = cut + 1;
        while (start < path.size() && path[start] == '/') {
            ++start;
        }
    }
    // A path that ended in "/" right at a cut names the folder opened last.
    return ReachedPath {std::move(folder), start == path.size() ? "." : path.c_str() + start};
}

int writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return errno;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

SysResult<FileDescriptor> openDirectory(const std::string& path)
{
    SysResult<ReachedPath> reached = reachPath(path);
    if (!reached) {
        return SysResult<FileDescriptor>::failure(reached.error());
    }
    return openDirectoryAt(reached->dirFd(), reached->name);
}

SysResult<FileDescriptor> openDirectoryAt(int folderFd, const char* name)
{
    const int fd = openAt(folderFd, name, folderReadFlags);
    if (fd < 0) {
        return SysResult<FileDescriptor>::failure(errno);
    }
    return FileDescriptor(fd);
}

namespace {

// How many links are followed on the way to a file before giving up, as the kernel does.
constexpr int maxLinksFollowed = 40;

// Opens for reading the regular file `name` of `dirFd` (a path relative to it, or an absolute one), a link
// at its end followed only with LinkPolicy::follow; anything else is never opened for reading. The folder
// that holds the last name is held open and the name looked at there without following a link; a link is
// read and followed from that folder by hand, so that what is finally opened is a name in a held folder,
// checked to be a regular file. That name is then opened O_NOFOLLOW, non-blocking and never as a
// controlling terminal, and must be the very file checked. Nothing outside the folder is relied on (not
// /proc, which a chroot or container may lack). Only a device node put in that folder between the look
// and the open could take the name: making one needs privileges a user does not have (mknod), and a hard
// link to one needs owning it on the same file system; a FIFO opens without blocking, a socket not at all,
// and either is closed unread.
FileDescriptor openRegularFile(int dirFd, std::string name, LinkPolicy links)
{
    FileDescriptor held;
    int folder = dirFd;
    for (int followed = 0; followed <= maxLinksFollowed; ++followed) {
        const auto slash = name.rfind('/');
        if (slash != std::string::npos) {
            const std::string above = slash == 0 ? std::string("/") : name.substr(0, slash);
            FileDescriptor next(openAt(folder, above.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
            if (!next.isOpen()) {
                return {};
            }
            held = std::move(next);
            folder = held.get();
            name.erase(0, slash + 1);
        }
        struct stat checked { };
        if (name.empty() || ::fstatat(folder, name.c_str(), &checked, AT_SYMLINK_NOFOLLOW) != 0) {
            return {};
        }
        if (S_ISLNK(checked.st_mode) && links == LinkPolicy::follow) {
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(folder, name.c_str(), target, sizeof target);
            if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
                return {};
            }
            name.assign(target, static_cast<std::size_t>(length));
            continue;
        }
        if (!S_ISREG(checked.st_mode)) {
            return {};
        }
        FileDescriptor file(openAt(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC));
        struct stat status { };
        if (!file.isOpen() || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)
            || status.st_dev != checked.st_dev || status.st_ino != checked.st_ino) {
            return {};
        }
        return file;
    }
    return {};
}

// Reads up to `count` bytes of the regular file at `path`; an empty text for an empty file, none when
// an open, the status or a read fails or the file is not a regular one.
std::optional<std::string> readRegularPrefix(const std::string& path, std::size_t count, LinkPolicy links)
{
    SysResult<ReachedPath> reached = reachPath(path);
    if (!reached) {
        return std::nullopt;
    }
    const FileDescriptor file = openRegularFile(reached->dirFd(), reached->name, links);
    if (!file.isOpen()) {
        return std::nullopt;
    }

    std::string bytes(std::min(count, initialReadSize), '\0');
    std::size_t filled = 0;
    while (filled < count) {
        if (filled == bytes.size()) {
            bytes.resize(std::min(count, bytes.size() * 2));
        }
        ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace

std::optional<std::string> readFilePrefix(const std::string& path, std::size_t count, LinkPolicy links)
{
    if (count == 0) {
        return std::nullopt;
    }
    auto bytes = readRegularPrefix(path, count, links);
    if (!bytes || bytes->empty()) {
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::string> readShownFilePrefix(const std::string& path, std::size_t count)
{
    return readRegularPrefix(path, count, LinkPolicy::follow);
}

std::string parentFolder(std::string_view path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : std::string(path.substr(0, slash));
}

std::string_view lastComponent(std::string_view path)
{
    return path.substr(path.rfind('/') + 1);
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string pathInFolder(std::string folder, std::string_view relative)
{
    folder = withoutTrailingSlashes(std::move(folder));
    if (folder != "/") {
        folder += '/';
    }
    return folder.append(relative);
}

std::string resolvedPath(const std::string& path)
{
    if (path.empty() || path.front() != '/') {
        return path;
    }
    std::string existing = withoutTrailingSlashes(path);
    std::string rest;
    while (true) {
        if (char* resolved = ::realpath(existing.c_str(), nullptr)) {
            std::string answer(resolved);
            std::free(resolved);
            if (!rest.empty() && answer != "/") {
                answer += '/';
            }
            return answer + rest;
        }
        // Only a missing name is passed over: anything else leaves the path as it stands.
        if ((errno != ENOENT && errno != ENOTDIR) || existing == "/") {
            return path;
        }
        const auto slash = existing.rfind('/');
        rest = existing.substr(slash + 1) + (rest.empty() ? std::string() : "/" + rest);
        existing = slash == 0 ? std::string("/") : existing.substr(0, slash);
    }
}

} // namespace bytemere::platform
