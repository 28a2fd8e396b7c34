// The preview of a folder: its largest items as the scan recorded them, largest first, never read
// from disk, so it serves folders on disk, cloud placeholders and demonstration data alike.
#pragma once

#include "app/model/app/PeekItem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bytemere {

class ScanSessionModel;

struct FolderPeekEntry {
    std::string id; // the absolute path
    std::string name;
    std::int64_t bytes = 0;
    bool isDirectory = false;

    bool operator==(const FolderPeekEntry&) const = default;
};

struct FolderPeek {
    FolderPeek() = delete;

    static constexpr std::size_t maxEntries = 40;
    static constexpr double barTrackWidth = 60;
    static constexpr double barHeight = 5;
    static constexpr int sizeColumnWidth = 70;

    // The ranked entries of the folder `item` names in the scanned tree: the node with `item.nodeID` while
    // that node still has `item.path` (ids repeat across scans), else the node at the path; none when
    // the tree does not hold the folder.
    [[nodiscard]] static std::vector<FolderPeekEntry> entries(ScanSessionModel& session, const PeekItem& item);

    // The subfolders (in the node's child order) and then the notable files, sorted by size, largest
    // first, stably: equal sizes keep that order, so folders stay ahead of files of the same size. At
    // most `maxEntries`.
    [[nodiscard]] static std::vector<FolderPeekEntry> rank(
        std::vector<FolderPeekEntry> folders, const std::vector<FolderPeekEntry>& files);

    // The bar of `bytes` against the largest entry: bytes × track width ÷ max(1, largest).
    [[nodiscard]] static double barWidth(std::int64_t bytes, std::int64_t largest);
};

} // namespace bytemere
