// What statx tells about one file system object, and the few ways the program asks for it.
#pragma once

#include "core/platform/ObjType.h"
#include "core/platform/SysResult.h"

#include <cstdint>
#include <string>

namespace bytemere::platform {

struct FileStatus {
    ObjType kind = ObjType::other;
    std::uint64_t device = 0; // the full 64-bit device number
    std::uint64_t inode = 0;
    std::uint32_t linkCount = 0;
    std::int64_t logicalSize = 0;
    std::int64_t allocatedSize = 0; // blocks of 512 bytes actually allocated
    std::int64_t createdSec = 0; // 0 when the file system keeps no creation time
    std::int64_t modifiedSec = 0;
    std::int64_t accessedSec = 0;

    bool operator==(const FileStatus&) const = default;
};

// Everything a scan needs about the entry `name` of the open folder `dirFd`. A symbolic link
// is described itself, never its target; an automount point is not triggered; a network file
// system answers from its cache rather than asking the server. Fails with the call's errno
// (ENOENT when the entry has gone since the folder was listed).
[[nodiscard]] SysResult<FileStatus> statEntry(int dirFd, const char* name);

// Kind, device and inode of an open descriptor; the other fields are 0.
[[nodiscard]] SysResult<FileStatus> statDescriptor(int fd);

enum class LinkPolicy { follow, describe };

// Kind, device and inode of the object at `path`; the other fields are 0. With `follow`, a symbolic
// link at the path is followed (so a dangling link fails with ENOENT); with `describe`, the link
// itself is described. An automount point at the path is not triggered.
[[nodiscard]] SysResult<FileStatus> statPath(const std::string& path, LinkPolicy links);

// Everything statEntry tells, of the object at `path` itself: a symbolic link there is described,
// not followed.
[[nodiscard]] SysResult<FileStatus> describePath(const std::string& path);

} // namespace bytemere::platform
