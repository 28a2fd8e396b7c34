// The preview of a folder: its largest items as the scan recorded them, largest first, never read
// from disk, so it serves folders on disk, cloud placeholders and demonstration data alike.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bytemere {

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

    // The subfolders (in the node's child order) and then the notable files, sorted by size, largest
    // first, stably: equal sizes keep that order, so folders stay ahead of files of the same size. At
    // most `maxEntries`.
    [[nodiscard]] static std::vector<FolderPeekEntry> rank(
        std::vector<FolderPeekEntry> folders, const std::vector<FolderPeekEntry>& files);

    // The bar of `bytes` against the largest entry: bytes × track width ÷ max(1, largest).
    [[nodiscard]] static double barWidth(std::int64_t bytes, std::int64_t largest);
};

} // namespace bytemere
