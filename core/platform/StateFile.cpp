#include "core/platform/StateFile.h"

#include "core/platform/FileAccess.h"
#include "core/platform/FileDescriptor.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bytemere::platform {

namespace {

// How many numbered set-aside names are tried before giving up.
constexpr int maxSetAsideAttempts = 1000;

std::error_code errnoCode(int number)
{
    return {number, std::generic_category()};
}

int fsyncRetrying(int fd)
{
    int result;
    do {
        result = ::fsync(fd);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// The name mkostemp gives a temporary file of `base`: the pattern's six X replaced by letters or digits.
bool isTemporaryOf(std::string_view name, std::string_view base)
{
    constexpr std::string_view suffix = ".tmp-";
    constexpr std::size_t unique = 6;
    if (name.size() != base.size() + suffix.size() + unique || !name.starts_with(base)
        || name.substr(base.size(), suffix.size()) != suffix) {
        return false;
    }
    for (const char c : name.substr(base.size() + suffix.size())) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            return false;
        }
    }
    return true;
}

int flockRetrying(int fd, int operation)
{
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// A temporary file that cannot be locked at all (a file system without locks) counts as stale only when
// no save could still be writing it.
constexpr std::int64_t unlockableStaleSeconds = 24 * 60 * 60;

// Whether the temporary file `name` in `dirFd` is left over from a save that stopped: no running copy
// holds its lock. Answers with the lock taken (in `held`), so that no writer can take the file meanwhile.
bool isStale(int dirFd, const char* name, FileDescriptor& held)
{
    held = FileDescriptor(openAt(dirFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status { };
    if (!held.isOpen() || ::fstat(held.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    if (const int error = flockRetrying(held.get(), LOCK_EX | LOCK_NB); error != 0) {
        return error != EWOULDBLOCK && ::time(nullptr) - status.st_mtime > unlockableStaleSeconds;
    }
    // The name must still be that file: a writer renames its file away before it lets go of the lock.
    struct stat named { };
    return ::fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == status.st_dev
        && named.st_ino == status.st_ino;
}

// Creates the temporary file for a save of `path` and locks it, so that a running copy clearing stale
// temporaries leaves it alone. A copy may have removed the file between its creation and the lock; then
// a new one is made. On a file system without locks the file is written unlocked, as such a file is
// cleared only when it is a day old.
FileDescriptor createLockedTemporary(const std::string& path, std::string& temporary, int& error)
{
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        temporary = path + ".tmp-XXXXXX";
        FileDescriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
        if (!file.isOpen()) {
            error = errno;
            return {};
        }
        if (flockRetrying(file.get(), LOCK_EX) != 0) {
            return file;
        }
        struct stat status { };
        if (::fstat(file.get(), &status) == 0 && status.st_nlink > 0) {
            return file;
        }
    }
    error = EAGAIN;
    return {};
}

std::string mebibytes(std::size_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(bytes) / static_cast<double>(1U << 20));
    return text;
}

} // namespace

std::optional<std::string> oversizeMessage(const std::string& path, std::size_t size)
{
    if (size <= stateFileSizeLimit) {
        return std::nullopt;
    }
    return "Couldn’t save " + path.substr(path.rfind('/') + 1) + ", which would take " + mebibytes(size)
        + " where Bytemere reads back at most " + std::to_string(stateFileSizeLimit >> 20) + " MiB";
}

void removeStaleTemporaries(const std::string& path)
{
    const std::string folder = parentFolder(path);
    const std::string base = path.substr(path.rfind('/') + 1);
    const int fd = openAt(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    DIR* listing = ::fdopendir(fd);
    if (listing == nullptr) {
        ::close(fd);
        return;
    }
    while (const dirent* entry = ::readdir(listing)) {
        if (!isTemporaryOf(entry->d_name, base)) {
            continue;
        }
        if (FileDescriptor held; isStale(fd, entry->d_name, held)) {
            ::unlinkat(fd, entry->d_name, 0);
        }
    }
    ::closedir(listing);
}

std::optional<std::string> readWholeFile(const std::string& path, std::error_code& error, std::size_t limit)
{
    error.clear();
    // Non-blocking, so that a FIFO put where a state file belongs cannot hang the program.
    FileDescriptor file(openAt(AT_FDCWD, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.isOpen()) {
        error = errnoCode(errno);
        return std::nullopt;
    }
    struct stat status { };
    if (::fstat(file.get(), &status) != 0) {
        error = errnoCode(errno);
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        error = errnoCode(S_ISDIR(status.st_mode) ? EISDIR : EINVAL);
        return std::nullopt;
    }
    if (static_cast<std::uint64_t>(status.st_size) > limit) {
        error = errnoCode(EFBIG);
        return std::nullopt;
    }
    // Read straight into room for the size measured, so a large file is not copied as the text grows.
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(status.st_size));
    std::vector<char> buffer(64 * 1024);
    while (true) {
        const ssize_t got = ::read(file.get(), buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errnoCode(errno);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        // The file may have grown since it was measured.
        if (static_cast<std::size_t>(got) > limit - bytes.size()) {
            error = errnoCode(EFBIG);
            return std::nullopt;
        }
        bytes.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return bytes;
}

std::error_code replaceFileAtomically(const std::string& path, std::string_view bytes)
{
    if (bytes.size() > stateFileSizeLimit) {
        return errnoCode(EFBIG);
    }
    const std::string folder = parentFolder(path);
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    removeStaleTemporaries(path);

    std::string temporary;
    int error = 0;
    FileDescriptor file = createLockedTemporary(path, temporary, error);
    if (!file.isOpen()) {
        return errnoCode(error);
    }
    error = writeAll(file.get(), bytes);
    if (error == 0) {
        error = fsyncRetrying(file.get());
    }
    // The lock is let go only once the file has its final name.
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.c_str());
        return errnoCode(error);
    }
    file.reset();
    // The rename reaches the disk with the folder's next flush; asking for it now keeps a crash right
    // after a save from bringing back the old file. A failure here changes nothing.
    if (FileDescriptor dir(openAt(AT_FDCWD, folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); dir.isOpen()) {
        fsyncRetrying(dir.get());
    }
    return {};
}

std::optional<std::string> setAsideFile(const std::string& path, std::error_code& error)
{
    error.clear();
    struct stat status { };
    if (::lstat(path.c_str(), &status) != 0) {
        error = errnoCode(errno);
        return std::nullopt;
    }
    for (int attempt = 1; attempt <= maxSetAsideAttempts; ++attempt) {
        std::string target = path + ".unreadable";
        if (attempt > 1) {
            target += "-" + std::to_string(attempt);
        }
        // RENAME_NOREPLACE keeps an earlier set-aside file from being overwritten, even by a
        // concurrent save of another instance.
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            return target;
        }
        if (errno == EINVAL) {
            // A file system without RENAME_NOREPLACE: look before renaming.
            struct stat existing { };
            if (::lstat(target.c_str(), &existing) == 0) {
                continue;
            }
            if (::rename(path.c_str(), target.c_str()) == 0) {
                return target;
            }
            error = errnoCode(errno);
            return std::nullopt;
        }
        if (errno != EEXIST) {
            error = errnoCode(errno);
            return std::nullopt;
        }
    }
    error = errnoCode(EEXIST);
    return std::nullopt;
}

} // namespace bytemere::platform
