// One event of a scan and its four kinds of payload.
#pragma once

#include "core/scan/DirAggregate.h"
#include "core/scan/DirRecord.h"
#include "core/scan/FileRecord.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace bytemere {

// The changes since the previous snapshot.
struct ScanDelta {
    std::vector<DirRecord> newDirectories {}; // in creation order
    std::vector<DirAggregate> updatedAggregates {}; // at most one per folder, in no defined order
    std::vector<FileRecord> notableFiles {}; // in the order the files were met
    // Folders found gone when the walk came to read them (deleted since their parent was listed),
    // applied after everything else in the delta: they leave the tree. Such a folder has no
    // subfolders, files or bytes, and its parent's totals never counted it.
    std::vector<std::uint32_t> removedDirectories {};

    [[nodiscard]] bool isEmpty() const
    {
        return newDirectories.empty() && updatedAggregates.empty() && notableFiles.empty()
            && removedDirectories.empty();
    }

    bool operator==(const ScanDelta&) const = default;
};

struct ScanProgress {
    std::int64_t entriesSeen = 0; // every name but "", "." and ".."
    std::int64_t bytesSeen = 0; // files and other non-folder, non-link objects; hard links once
    std::int64_t directoriesSeen = 0; // folders created so far, also the next folder id
    std::string currentPath {}; // the folder read most recently
    // The deepest common ancestor of the folders read since the previous progress event, or
    // currentPath when none was read.
    std::string recentBasePath {};

    bool operator==(const ScanProgress&) const = default;
};

struct ScanSummary {
    std::uint32_t rootID = 0;
    std::int64_t totalBytes = 0;
    std::int32_t totalCount = 0;
    std::int64_t directoriesSeen = 0;
    bool wasCancelled = false; // the scan was cancelled when the walk ended

    bool operator==(const ScanSummary&) const = default;
};

// Why a scan could not start.
struct ScanError {
    std::string message {};

    bool operator==(const ScanError&) const = default;
};

// The start of the message of a scan whose root is missing or not a folder; the root's path follows.
inline constexpr std::string_view cannotStatRoot = "Cannot stat root: ";

using ScanEvent = std::variant<ScanDelta, ScanProgress, ScanSummary, ScanError>;

} // namespace bytemere
