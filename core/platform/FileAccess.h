// Opening folders for listing, reading the first bytes of files, and the open and write calls the
// platform code shares.
#pragma once

#include "core/platform/FileDescriptor.h"
#include "core/platform/FileStatus.h"
#include "core/platform/SysResult.h"

#include <cstddef>
#include <fcntl.h>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace bytemere::platform {

// Opening a folder to read its entries, never through a symbolic link.
inline constexpr int folderReadFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// ::openat, retried when a signal interrupts it. Answers the new descriptor, or -1 with errno set.
[[nodiscard]] int openAt(int dirFd, const char* name, int flags, mode_t mode = 0);

// Writes all of `bytes` to `fd`, going on after short writes and interruptions. Answers 0, or the
// errno of the write that failed.
[[nodiscard]] int writeAll(int fd, std::string_view bytes);

// A path made usable by the *at calls however long it is: `folder` and `name` together name what the
// path names. A path shorter than PATH_MAX is used whole, from the working folder; a longer one is
// opened piece by piece, each piece shorter than PATH_MAX, so that what lies below a deep tree can
// still be reached (the kernel refuses a longer path in one call with ENAMETOOLONG).
struct ReachedPath {
    FileDescriptor folder; // not open for a short path
    const char* name; // the rest of the path; points into the caller's string

    [[nodiscard]] int dirFd() const noexcept;
};

// Fails with the errno of the open that failed, or ENAMETOOLONG when a piece holds no "/" early
// enough to cut it (a single name longer than any file system allows). `path` must outlive the answer.
[[nodiscard]] SysResult<ReachedPath> reachPath(const std::string& path);

// Opens the folder at `path` for listing: read-only, close-on-exec, refusing a symbolic link at
// the path (ELOOP) and anything that is not a folder (ENOTDIR). Fails with the call's errno.
[[nodiscard]] SysResult<FileDescriptor> openDirectory(const std::string& path);

// As openDirectory, for the entry `name` (one path component) of the open folder `folderFd`: the
// kernel looks up that one name instead of walking a whole path.
[[nodiscard]] SysResult<FileDescriptor> openDirectoryAt(int folderFd, const char* name);

// The folder that holds `path`: the text before its last "/", "/" for an entry of the root, and
// "." for a path without any "/".
[[nodiscard]] std::string parentFolder(std::string_view path);

// The last component of `path`: the whole of it when it holds no "/", empty for "/".
[[nodiscard]] std::string_view lastComponent(std::string_view path);

// `path` without the "/" at its end, however many there are; "/" alone stays "/".
[[nodiscard]] std::string withoutTrailingSlashes(std::string path);

// `relative` (no "/" at its start) inside `folder`: one "/" between them, whatever "/" `folder` ends
// with, and none doubled under the root ("/" and ".config" make "/.config").
[[nodiscard]] std::string pathInFolder(std::string folder, std::string_view relative);

// The absolute `path` as the kernel reaches it, every symbolic link resolved: the resolved form of the
// longest part of it that exists, followed by the rest as given (a folder not yet made). A path that
// cannot be resolved at all (not absolute, a folder above unreadable) comes back as given. Reads the disk.
[[nodiscard]] std::string resolvedPath(const std::string& path);

// Up to `count` raw bytes from the start of the regular file at `path`. None when the path cannot be
// opened or read, is not a regular file, or yields no bytes. Only a regular file is ever opened for
// reading: its name is first looked at without opening anything, relative to the held folder that holds
// it, and only a regular file there is opened, by that name in that folder, without following a link,
// non-blocking and never as a controlling terminal, then checked to be the file looked at. So a FIFO,
// socket or device that a rule or a planted link happens to name is never opened (opening some devices
// has effects of its own: a tape rewinds, a modem line answers). Works without /proc. With `describe` a
// symbolic link at the path is refused (a file looked at for what it is itself, such as its content
// type); with `follow` it is followed, link by link, each from the folder that holds it (files read for
// what they say: version lists, descriptors and the desktop's own files, which dotfile set-ups and
// Flatpak exports link).
[[nodiscard]] std::optional<std::string> readFilePrefix(
    const std::string& path, std::size_t count, LinkPolicy links = LinkPolicy::describe);

// Up to `count` raw bytes from the start of the regular file at `path`, or of the regular file a link
// there leads to, for showing a file's contents: as readFilePrefix following a link, except that an
// empty file answers an empty text.
[[nodiscard]] std::optional<std::string> readShownFilePrefix(const std::string& path, std::size_t count);

} // namespace bytemere::platform
