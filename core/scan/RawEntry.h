// One entry of a folder exactly as the file system reported it.
#pragma once

#include "core/platform/ObjType.h"

#include <cstdint>
#include <string>

namespace bytemere {

// Every attribute the file system did not report is 0. Sizes and the link count are only
// meaningful for entries that are not folders.
struct RawEntry {
    static constexpr std::uint32_t datalessFlag = 0x40000000; // the contents live only in the cloud

    std::string name {}; // without any path; empty when the file system gave none
    ObjType objType = ObjType::other;
    std::uint64_t fileID = 0; // inode number
    std::int64_t createdSec = 0;
    std::int64_t modifiedSec = 0;
    std::int64_t accessedSec = 0;
    std::uint32_t linkCount = 0;
    std::int64_t logicalSize = 0;
    std::int64_t allocatedSize = 0;
    std::int32_t entryError = 0; // symbolic errno of this one entry; 0 when it was read cleanly
    std::uint32_t flags = 0; // file flag word
    // Device of the entry itself. 0 means the entry lies on its folder's device, which is
    // what callers assume when a reader cannot tell (a file can be a mount point of its own).
    std::uint64_t dev = 0;

    [[nodiscard]] bool isDataless() const { return (flags & datalessFlag) != 0; }

    bool operator==(const RawEntry&) const = default;
};

} // namespace bytemere
