/*
 * Merges subfolders and files into one list ranked by size and capped at maxEntries, and scales
 * each entry's bar against the largest entry's size.
 */
#include "app/browse/FolderPeek.h"

#include <algorithm>

namespace bytemere {

std::vector<FolderPeekEntry> FolderPeek::rank(
    std::vector<FolderPeekEntry> folders, const std::vector<FolderPeekEntry>& files)
{
    std::vector<FolderPeekEntry> entries = std::move(folders);
    entries.insert(entries.end(), files.begin(), files.end());
    std::stable_sort(entries.begin(), entries.end(),
        [](const FolderPeekEntry& a, const FolderPeekEntry& b) { return a.bytes > b.bytes; });
    if (entries.size() > maxEntries) {
        entries.resize(maxEntries);
    }
    return entries;
}

double FolderPeek::barWidth(std::int64_t bytes, std::int64_t largest)
{
    // Clamping the divisor to 1 avoids dividing by zero when every entry is empty. With largest 0
    // and bytes 0, the width is 0 × 60 ÷ 1 = 0.
    const double scale = static_cast<double>(std::max<std::int64_t>(1, largest));
    return static_cast<double>(bytes) * barTrackWidth / scale;
}

} // namespace bytemere
