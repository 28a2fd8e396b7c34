#include "core/platform/FileAttributes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace bytemere::platform {

SysResult<FileAttributes> fileAttributes(const std::string& path)
{
    struct statx sx { };
    int result;
    do {
        result = ::statx(
            AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_NLINK | STATX_SIZE, &sx);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        return SysResult<FileAttributes>::failure(errno);
    }
    FileAttributes attributes;
    if (sx.stx_mask & STATX_TYPE) {
        switch (sx.stx_mode & S_IFMT) {
        case S_IFREG: attributes.kind = ObjType::regular; break;
        case S_IFDIR: attributes.kind = ObjType::directory; break;
        case S_IFLNK: attributes.kind = ObjType::symlink; break;
        default: break;
        }
    }
    if (sx.stx_mask & STATX_NLINK) {
        attributes.linkCount = sx.stx_nlink;
    }
    if (sx.stx_mask & STATX_SIZE) {
        attributes.logicalSize = static_cast<std::int64_t>(sx.stx_size);
    }
    const auto supported = sx.stx_attributes_mask;
    attributes.compressed = (supported & STATX_ATTR_COMPRESSED) && (sx.stx_attributes & STATX_ATTR_COMPRESSED);
    attributes.immutable = (supported & STATX_ATTR_IMMUTABLE) && (sx.stx_attributes & STATX_ATTR_IMMUTABLE);
    return attributes;
}

} // namespace bytemere::platform
