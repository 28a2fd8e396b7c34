// Reads every entry of an already opened folder in one pass of bulk calls.
#pragma once

#include "core/scan/RawEntry.h"
#include "core/scan/WorkSharing.h"

#include <cstdint>
#include <vector>

namespace bytemere {

class DirectoryReading {
public:
    virtual ~DirectoryReading() = default;

    // All entries of the open folder `fd`, in the order the file system returns them. The
    // descriptor is neither opened nor closed here. On failure throws std::system_error carrying
    // the errno of the failing call (EIO when there is none); the real file system turns that
    // into an inaccessible folder. Safe to call from several threads at once.
    [[nodiscard]] virtual std::vector<RawEntry> readEntries(int fd) const = 0;

    // As `readEntries`, offering the spare threads of `sharing`, when given, part of a large
    // folder's work (a reader that shares nothing ignores it); also sets `selfInode` to the inode
    // number the listing gives the folder itself, or to 0 when it gives none.
    [[nodiscard]] virtual std::vector<RawEntry> readEntriesOf(
        int fd, WorkSharing* sharing, std::uint64_t& selfInode) const
    {
        (void)sharing;
        selfInode = 0;
        return readEntries(fd);
    }

protected:
    DirectoryReading() = default;
    DirectoryReading(const DirectoryReading&) = default;
    DirectoryReading& operator=(const DirectoryReading&) = default;
};

} // namespace bytemere
