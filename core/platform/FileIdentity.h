// What removal needs to know of one object before it touches it: its kind, identity and mount.
#pragma once

#include "core/platform/SysResult.h"

#include <cstdint>
#include <string_view>

namespace bytemere::platform {

struct FileIdentity {
    std::uint32_t mode = 0; // type and permission bits (S_IFMT...)
    std::uint32_t uid = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t mountID = 0; // 0 when the kernel does not say
    bool isMountRoot = false; // the root of a mount, also a bind mount of a folder of the same device

    [[nodiscard]] bool isDirectory() const noexcept;
    [[nodiscard]] bool isSymlink() const noexcept;
    // Whether `other` lies on another mounted file system than this object.
    [[nodiscard]] bool onOtherMount(const FileIdentity& other) const noexcept;
};

// The entry `name` of the open folder `dirFd`, never following a symbolic link nor triggering an
// automount; an empty name describes `dirFd` itself. Fails with the call's errno.
[[nodiscard]] SysResult<FileIdentity> identityOf(int dirFd, const char* name);

// The object at `path`, following symbolic links on the way. Fails with the call's errno.
[[nodiscard]] SysResult<FileIdentity> identityOfPath(const char* path);

// The object `path` names itself: links on the way are followed, a link at its end is not. Fails with
// the call's errno.
[[nodiscard]] SysResult<FileIdentity> identityOfEntry(const char* path);

} // namespace bytemere::platform
