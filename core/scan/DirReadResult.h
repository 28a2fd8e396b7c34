// The outcome of reading one folder: its entries, or why there are none.
#pragma once

#include "core/scan/DirIdentity.h"
#include "core/scan/RawEntry.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace bytemere {

struct DirReadResult {
    enum class Status : std::uint8_t {
        success,
        inaccessible, // the folder cannot be opened or read
        dataless, // a cloud-only placeholder; it was not read
        // No folder is there any more under that name: nothing is, or something else took the name
        // (a file, a link). A scan leaves such a folder out instead of calling it unreadable.
        vanished,
    };

    Status status = Status::inaccessible;
    DirIdentity identity {}; // set only on success
    std::vector<RawEntry> entries {}; // on success, in the order the file system returned them

    [[nodiscard]] static DirReadResult success(DirIdentity identity, std::vector<RawEntry> entries)
    {
        return DirReadResult {Status::success, identity, std::move(entries)};
    }
    [[nodiscard]] static DirReadResult inaccessible() { return DirReadResult {Status::inaccessible, {}, {}}; }
    [[nodiscard]] static DirReadResult dataless() { return DirReadResult {Status::dataless, {}, {}}; }
    [[nodiscard]] static DirReadResult vanished() { return DirReadResult {Status::vanished, {}, {}}; }

    [[nodiscard]] bool isSuccess() const { return status == Status::success; }

    bool operator==(const DirReadResult&) const = default;
};

} // namespace bytemere
