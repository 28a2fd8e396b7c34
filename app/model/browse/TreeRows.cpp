#include "app/model/browse/TreeRows.h"

#include "core/scan/NodeFlags.h"
#include "core/taxonomy/HashCombine.h"

#include <algorithm>

namespace bytemere {

TreeRowID TreeRowItem::id() const
{
    switch (kind) {
    case Kind::folder: return TreeRowID::node(folderID);
    case Kind::file: return TreeRowID::file(file != nullptr ? file->path : std::string());
    case Kind::smallerFiles: break;
    }
    return TreeRowID::smaller(folderID);
}

bool TreeRowItem::hasID(const TreeRowID& id) const
{
    switch (kind) {
    case Kind::folder: return id.kind == TreeRowID::Kind::node && id.folderID == folderID;
    case Kind::file: return id.kind == TreeRowID::Kind::file && file != nullptr && id.path == file->path;
    case Kind::smallerFiles: break;
    }
    return id.kind == TreeRowID::Kind::smaller && id.folderID == folderID;
}

bool TreeRowItem::sameRow(const TreeRowItem& other) const
{
    if (kind != other.kind) {
        return false;
    }
    if (kind == Kind::file) {
        return file == other.file || (file != nullptr && other.file != nullptr && file->path == other.file->path);
    }
    return folderID == other.folderID;
}

std::optional<std::size_t> TreeRows::find(const TreeRowID& id) const
{
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (items[index].hasID(id)) {
            return index;
        }
    }
    return std::nullopt;
}

namespace treeRows {

namespace {

TreeRowItem folderItem(const DirNode& folder, std::int32_t depth)
{
    TreeRowItem item;
    item.kind = TreeRowItem::Kind::folder;
    item.depth = depth;
    item.folderID = folder.id();
    item.node = &folder;
    return item;
}

TreeRowItem fileItem(const CategoryInstance& file, std::int32_t depth)
{
    TreeRowItem item;
    item.kind = TreeRowItem::Kind::file;
    item.depth = depth;
    item.file = &file;
    return item;
}

TreeRowItem smallerItem(const DirNode& folder, std::int32_t depth, std::int32_t count, std::int64_t bytes)
{
    TreeRowItem item;
    item.kind = TreeRowItem::Kind::smallerFiles;
    item.depth = depth;
    item.folderID = folder.id();
    item.count = count;
    item.bytes = bytes;
    item.node = &folder;
    return item;
}

struct Candidate {
    std::int64_t key = 0;
    TreeRowItem item;
};

void flattenInto(const DirNode& folder, std::int32_t depth, const FolderIDSet& expanded,
    const FolderIDSet& expandedSmaller, const std::optional<std::string>& scanPosition, TreeRowSource& source,
    TreeRows& rows)
{
    for (TreeRowItem& item : childItems(folder, depth, source, rows.listings)) {
        switch (item.kind) {
        case TreeRowItem::Kind::smallerFiles: {
            const bool opens = item.count >= 1 && expandedSmaller.contains(item.folderID);
            const DirNode& owner = *item.node;
            rows.items.push_back(item);
            if (opens) {
                for (const CategoryInstance* file : smallerFileItems(owner, source, rows.listings)) {
                    rows.items.push_back(fileItem(*file, depth + 1));
                }
            }
            break;
        }
        case TreeRowItem::Kind::file: rows.items.push_back(item); break;
        case TreeRowItem::Kind::folder: {
            const DirNode& child = *item.node;
            const bool isOpen = expanded.contains(child.id());
            item.isScanningHere = isScanningHere(child, scanPosition, isOpen);
            rows.items.push_back(item);
            if (isOpen && isExpandable(child)) {
                flattenInto(child, depth + 1, expanded, expandedSmaller, scanPosition, source, rows);
            }
            break;
        }
        }
    }
}

} // namespace

bool hasContent(const DirNode& folder)
{
    return !folder.children().empty() || folder.totalCount() >= 1;
}

bool isExpandable(const DirNode& folder)
{
    return !folder.flags().contains(NodeFlags::package) && hasContent(folder);
}

std::vector<TreeRowItem> childItems(
    const DirNode& folder, std::int32_t depth, TreeRowSource& source, std::vector<SharedFileList>& listings)
{
    std::vector<Candidate> candidates;
    candidates.reserve(folder.children().size());
    for (const DirNode* child : folder.children()) {
        candidates.push_back({child->totalBytes(), folderItem(*child, depth)});
    }

    std::optional<TreeRowItem> aggregate;
    if (SharedFileList listing = source.listing(folder)) {
        std::int32_t smallCount = 0;
        std::int64_t smallBytes = 0;
        for (const CategoryInstance& file : *listing) {
            if (file.bytes < smallFileThreshold) {
                ++smallCount;
                smallBytes += file.bytes;
            }
        }
        const bool onlySmall = smallCount == static_cast<std::int32_t>(listing->size());
        const bool showAll = (folder.children().empty() && onlySmall)
            || static_cast<std::size_t>(smallCount) <= mostUnfoldedSmallFiles;
        for (const CategoryInstance& file : *listing) {
            if (showAll || file.bytes >= smallFileThreshold) {
                candidates.push_back({file.bytes, fileItem(file, depth)});
            }
        }
        if (!showAll) {
            aggregate = smallerItem(folder, depth, smallCount, smallBytes);
        }
        listings.push_back(std::move(listing));
    } else {
        SharedFileList notable = source.notableFiles(folder);
        std::int64_t shown = 0;
        if (notable) {
            for (const CategoryInstance& file : *notable) {
                candidates.push_back({file.bytes, fileItem(file, depth)});
                shown += file.bytes;
            }
            listings.push_back(std::move(notable));
        }
        const std::int64_t rest = folder.ownBytes() - shown;
        if (rest >= 1) {
            aggregate = smallerItem(folder, depth, 0, rest);
        }
    }

    std::stable_sort(candidates.begin(), candidates.end(),
        [](const Candidate& left, const Candidate& right) { return left.key > right.key; });
    std::vector<TreeRowItem> items;
    items.reserve(candidates.size() + 1);
    for (const Candidate& candidate : candidates) {
        items.push_back(candidate.item);
    }
    if (aggregate) {
        items.push_back(*aggregate);
    }
    return items;
}

std::vector<const CategoryInstance*> smallerFileItems(
    const DirNode& folder, TreeRowSource& source, std::vector<SharedFileList>& listings)
{
    std::vector<const CategoryInstance*> files;
    SharedFileList listing = source.listing(folder);
    if (!listing) {
        return files;
    }
    for (const CategoryInstance& file : *listing) {
        if (file.bytes < smallFileThreshold) {
            files.push_back(&file);
        }
    }
    listings.push_back(std::move(listing));
    return files;
}

bool isScanningHere(const DirNode& folder, const std::optional<std::string>& scanPosition, bool isExpanded)
{
    if (!scanPosition) {
        return false;
    }
    const std::string& path = folder.path();
    if (*scanPosition == path) {
        return true;
    }
    if (isExpanded || path.empty()) {
        return false;
    }
    // "/" is its own prefix; every other folder's prefix is its path and a separator.
    const std::string_view position = *scanPosition;
    if (path.back() == '/') {
        return position.starts_with(path);
    }
    return position.size() > path.size() && position.starts_with(path) && position[path.size()] == '/';
}

TreeRows flattenRows(const DirNode& scope, const FolderIDSet& expanded, const FolderIDSet& expandedSmaller,
    const std::optional<std::string>& scanPosition, TreeRowSource& source)
{
    TreeRows rows;
    flattenInto(scope, 0, expanded, expandedSmaller, scanPosition, source, rows);
    return rows;
}

std::optional<std::string> rowPath(const TreeRowID& id, const std::function<const DirNode*(std::uint32_t)>& nodeForID)
{
    switch (id.kind) {
    case TreeRowID::Kind::node:
        if (const DirNode* node = nodeForID(id.folderID)) {
            return node->path();
        }
        return std::nullopt;
    case TreeRowID::Kind::file: return id.path;
    case TreeRowID::Kind::smaller: break;
    }
    return std::nullopt;
}

std::optional<TreeRowID> targetRowID(const std::optional<InspectorTarget>& target)
{
    if (!target) {
        return std::nullopt;
    }
    if (target->nodeID) {
        return TreeRowID::node(*target->nodeID);
    }
    if (target->isDirectory) {
        return std::nullopt;
    }
    return TreeRowID::file(target->path);
}

} // namespace treeRows
} // namespace bytemere

std::size_t std::hash<bytemere::TreeRowID>::operator()(const bytemere::TreeRowID& id) const noexcept
{
    std::size_t seed = std::hash<std::uint8_t> {}(static_cast<std::uint8_t>(id.kind));
    if (id.kind == bytemere::TreeRowID::Kind::file) {
        bytemere::hashCombine(seed, std::hash<std::string> {}(id.path));
    } else {
        bytemere::hashCombine(seed, std::hash<std::uint32_t> {}(id.folderID));
    }
    return seed;
}
