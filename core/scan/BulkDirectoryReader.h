// Lists an open folder with every attribute a scan needs: getdents64 batches, then statx per name.
#pragma once

#include "core/scan/DirectoryReading.h"
#include "core/scan/RawEntry.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bytemere {

namespace platform {
struct FileStatus;
}

// Copies what a scan keeps of an entry's status (kind, inode, times, links, sizes, device) into it.
void applyStatus(RawEntry& entry, const platform::FileStatus& status);

// Each name is described relative to the folder's descriptor, never by path, and a symbolic
// link is described itself. Entries come in the order the file system lists them; they are
// described in inode order, which keeps a cold disk's reads close together.
//
// Per entry: an entry that vanished between listing and describing is left out; one that
// cannot be described otherwise keeps its name, the kind and inode the listing gave, and its
// errno in `entryError`. A folder whose entries can all be listed but none described because
// the folder may not be searched (EACCES for every one) fails as a whole with EACCES, so that
// it is reported as unreadable instead of as empty.
//
// A folder of many entries can share the describing with spare threads: they claim pieces of the
// inode order in turn, each entry is described by exactly one thread, and the result is the same
// as one thread's.
//
// Each calling thread keeps one 256 KiB batch buffer for all its reads; apart from that the
// only allocations are the entry list and the entries' names.
class BulkDirectoryReader final : public DirectoryReading {
public:
    // Throws std::system_error with the errno of a failing listing call.
    [[nodiscard]] std::vector<RawEntry> readEntries(int fd) const override;
    [[nodiscard]] std::vector<RawEntry> readEntriesOf(
        int fd, WorkSharing* sharing, std::uint64_t& selfInode) const override;

    // Folders of fewer entries are described by the calling thread alone: handing out pieces would
    // cost more than it saves.
    static constexpr std::size_t sharedFrom = 8192;

    // The two steps of `readEntries`, exposed so that a folder can change between them.
    // The names with the kind and inode the listing gives; throws as `readEntries`. With `selfInode`,
    // also the inode the listing gives the folder itself (0 for none). With `sharing`, a listing
    // that is no longer wanted (WorkSharing::stopRequested) gives up, throwing ECANCELED.
    [[nodiscard]] static std::vector<RawEntry> listNames(
        int fd, std::uint64_t* selfInode = nullptr, const WorkSharing* sharing = nullptr);
    // Fills in every entry's attributes, dropping the vanished ones; throws as `readEntries`. With
    // `sharing`, a folder of at least `sharedFrom` entries is offered to its spare threads, and the
    // describing gives up between entries, throwing ECANCELED, once it is no longer wanted.
    static void describe(int fd, std::vector<RawEntry>& entries, WorkSharing* sharing = nullptr);
};

} // namespace bytemere
