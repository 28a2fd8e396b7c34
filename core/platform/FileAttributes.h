// What the explanations tell about one path itself: its kind, link count and file attributes.
#pragma once

#include "core/platform/ObjType.h"
#include "core/platform/SysResult.h"

#include <cstdint>
#include <string>

namespace bytemere::platform {

struct FileAttributes {
    ObjType kind = ObjType::other;
    std::uint32_t linkCount = 0; // 0 when the file system does not say
    std::int64_t logicalSize = 0;
    bool compressed = false; // the file system stores the data compressed
    bool immutable = false; // it cannot be changed or removed until the attribute is cleared

    bool operator==(const FileAttributes&) const = default;
};

// The attributes of the object at `path`; a symbolic link is described itself, not followed, and an
// automount point is not triggered. An attribute the file system does not support reads as false.
// Fails with the call's errno.
[[nodiscard]] SysResult<FileAttributes> fileAttributes(const std::string& path);

} // namespace bytemere::platform
