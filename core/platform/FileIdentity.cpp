#include "core/platform/FileIdentity.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace bytemere::platform {

namespace {

SysResult<FileIdentity> statxIdentity(int dirFd, const char* name, int flags)
{
    struct statx sx { };
    int result;
    do {
        result = ::statx(dirFd, name, flags | AT_STATX_SYNC_AS_STAT,
            STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO | STATX_MNT_ID, &sx);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        return SysResult<FileIdentity>::failure(errno);
    }
    FileIdentity identity;
    identity.mode = sx.stx_mode;
    identity.uid = sx.stx_uid;
    identity.device = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    identity.inode = sx.stx_ino;
    identity.mountID = (sx.stx_mask & STATX_MNT_ID) ? sx.stx_mnt_id : 0;
    identity.isMountRoot
        = (sx.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (sx.stx_attributes & STATX_ATTR_MOUNT_ROOT);
    return identity;
}

} // namespace

bool FileIdentity::isDirectory() const noexcept
{
    return S_ISDIR(mode);
}

bool FileIdentity::isSymlink() const noexcept
{
    return S_ISLNK(mode);
}

bool FileIdentity::onOtherMount(const FileIdentity& other) const noexcept
{
    return other.device != device || (other.mountID != 0 && mountID != 0 && other.mountID != mountID);
}

SysResult<FileIdentity> identityOf(int dirFd, const char* name)
{
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (*name == '\0' ? AT_EMPTY_PATH : 0);
    return statxIdentity(dirFd, name, flags);
}

SysResult<FileIdentity> identityOfPath(const char* path)
{
    return statxIdentity(AT_FDCWD, path, AT_NO_AUTOMOUNT);
}

SysResult<FileIdentity> identityOfEntry(const char* path)
{
    return statxIdentity(AT_FDCWD, path, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT);
}

} // namespace bytemere::platform
