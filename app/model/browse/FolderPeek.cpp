/*
 * Finds a folder in the session's scanned tree and lists its child folders together with the files
 * the session recorded for it. Both are merged, ranked by size and capped. `barWidth` scales a
 * size to the bar track. All functions are static and stateless.
 */
#include "app/model/browse/FolderPeek.h"

#include "app/model/session/ScanSessionModel.h"

#include <algorithm>

namespace bytemere {

std::vector<FolderPeekEntry> FolderPeek::entries(ScanSessionModel& session, const PeekItem& item)
{
    const DirNode* node = nullptr;
    if (item.nodeID) {
        const DirNode* byID = session.nodeForID(*item.nodeID);
        // The id is trusted only if its node still has the requested path; otherwise the lookup
        // falls back to the path.
        if (byID != nullptr && byID->path() == item.path) {
            node = byID;
        }
    }
    if (node == nullptr) {
        node = session.nodeForPath(item.path);
    }
    if (node == nullptr) {
        return {};
    }
    std::vector<FolderPeekEntry> folders;
    folders.reserve(node->children().size());
    for (const DirNode* child : node->children()) {
        folders.push_back({child->path(), std::string(child->name()), child->totalBytes(), true});
    }
    std::vector<FolderPeekEntry> files;
    for (const CategoryInstance& file : *session.filesInFolder(*node)) {
        files.push_back({file.path, file.name, file.bytes, false});
    }
    return rank(std::move(folders), files);
}

std::vector<FolderPeekEntry> FolderPeek::rank(
    std::vector<FolderPeekEntry> folders, const std::vector<FolderPeekEntry>& files)
{
    std::vector<FolderPeekEntry> entries = std::move(folders);
    entries.insert(entries.end(), files.begin(), files.end());
    std::stable_sort(entries.begin(), entries.end(),
        [](const FolderPeekEntry& a, const FolderPeekEntry& b) { return a.bytes > b.bytes; });
    // For example, 55 ranked entries keep the 40 largest.
    if (entries.size() > maxEntries) {
        entries.resize(maxEntries);
    }
    return entries;
}

double FolderPeek::barWidth(std::int64_t bytes, std::int64_t largest)
{
    // A largest size of zero or less scales by 1. For example, 50 bytes against a largest of 100
    // gives 50 × 60 ÷ 100 = 30.
    const double scale = static_cast<double>(std::max<std::int64_t>(1, largest));
    return static_cast<double>(bytes) * barTrackWidth / scale;
}

} // namespace bytemere
