#include "core/platform/FileStatus.h"

#include "core/platform/FileAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace bytemere::platform {

namespace {

constexpr unsigned identityMask = STATX_TYPE | STATX_INO;
constexpr unsigned entryMask
    = STATX_TYPE | STATX_INO | STATX_NLINK | STATX_SIZE | STATX_BLOCKS | STATX_MTIME | STATX_ATIME | STATX_BTIME;

ObjType kindOf(const struct statx& sx)
{
    if ((sx.stx_mask & STATX_TYPE) == 0) {
        return ObjType::other;
    }
    switch (sx.stx_mode & S_IFMT) {
    case S_IFREG: return ObjType::regular;
    case S_IFDIR: return ObjType::directory;
    case S_IFLNK: return ObjType::symlink;
    default: return ObjType::other;
    }
}

// Fields the file system did not return stay 0.
FileStatus statusOf(const struct statx& sx)
{
    FileStatus status;
    status.kind = kindOf(sx);
    status.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    if (sx.stx_mask & STATX_INO) {
        status.inode = sx.stx_ino;
    }
    if (sx.stx_mask & STATX_NLINK) {
        status.linkCount = sx.stx_nlink;
    }
    if (sx.stx_mask & STATX_SIZE) {
        status.logicalSize = static_cast<std::int64_t>(sx.stx_size);
    }
    if (sx.stx_mask & STATX_BLOCKS) {
        status.allocatedSize = static_cast<std::int64_t>(sx.stx_blocks) * 512;
    }
    if (sx.stx_mask & STATX_BTIME) {
        status.createdSec = sx.stx_btime.tv_sec;
    }
    if (sx.stx_mask & STATX_MTIME) {
        status.modifiedSec = sx.stx_mtime.tv_sec;
    }
    if (sx.stx_mask & STATX_ATIME) {
        status.accessedSec = sx.stx_atime.tv_sec;
    }
    return status;
}

SysResult<FileStatus> callStatx(int dirFd, const char* name, int flags, unsigned mask)
{
    struct statx sx { };
    int rc;
    do {
        rc = ::statx(dirFd, name, flags, mask, &sx);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        return SysResult<FileStatus>::failure(errno);
    }
    return statusOf(sx);
}

} // namespace

SysResult<FileStatus> statEntry(int dirFd, const char* name)
{
    return callStatx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, entryMask);
}

SysResult<FileStatus> statDescriptor(int fd)
{
    return callStatx(fd, "", AT_EMPTY_PATH | AT_STATX_DONT_SYNC, identityMask);
}

SysResult<FileStatus> statPath(const std::string& path, LinkPolicy links)
{
    const int noFollow = links == LinkPolicy::describe ? AT_SYMLINK_NOFOLLOW : 0;
    const SysResult<ReachedPath> reached = reachPath(path);
    if (!reached) {
        return SysResult<FileStatus>::failure(reached.error());
    }
    return callStatx(reached->dirFd(), reached->name, noFollow | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, identityMask);
}

SysResult<FileStatus> describePath(const std::string& path)
{
    const SysResult<ReachedPath> reached = reachPath(path);
    if (!reached) {
        return SysResult<FileStatus>::failure(reached.error());
    }
    return callStatx(
        reached->dirFd(), reached->name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, entryMask);
}

} // namespace bytemere::platform
