/*
 * Keeps the scan's folder nodes in an id-indexed deque and, for those reachable from the current
 * root, in a path index. addFolders creates and links nodes, and applyAggregates copies scan
 * totals into them. Removals first subtract a folder's totals from its ancestors through
 * clampedDifference, which keeps every total at zero or above. detach then unlinks the subtree and
 * moves its nodes into detached_, so pointers held elsewhere stay valid until releaseDetached().
 * Every edit keeps nodesByID_, nodesByPath_, inaccessibleIDs_ and nodeCount_ in step.
 */
#include "app/model/session/SessionTree.h"

#include <algorithm>
#include <climits>

namespace bytemere {

namespace {

// Returns value minus `minus`, floored at 0. On signed overflow it keeps `value` when `minus` is
// negative (the true result lies above the range) and gives 0 otherwise; e.g. (5, 8) gives 0, and
// (INT64_MAX, -1) gives INT64_MAX.
std::int64_t clampedDifference(std::int64_t value, std::int64_t minus)
{
    std::int64_t result = 0;
    if (__builtin_sub_overflow(value, minus, &result)) {
        return minus < 0 ? value : 0;
    }
    return std::max<std::int64_t>(result, 0);
}

// Works in 64 bits, then clamps into [0, INT32_MAX] so the narrowing cast cannot wrap; e.g. value
// INT32_MAX with minus -5 gives INT32_MAX + 5 in 64 bits, which is clamped back to INT32_MAX.
std::int32_t clampedDifference(std::int32_t value, std::int64_t minus)
{
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(clampedDifference(static_cast<std::int64_t>(value), minus), 0, INT32_MAX));
}

} // namespace

DirNode* SessionTree::nodeForPath(std::string_view path) const
{
    if (root_ == nullptr) {
        return nullptr;
    }
    const std::string rootPath = root_->path();
    if (path == rootPath) {
        return root_;
    }
    // Requires a '/' right after the root path, so "/a/bc" is not taken as inside a root at
    // "/a/b"; a root of "/" accepts any absolute path.
    const bool inside = rootPath == "/"
        ? path.starts_with('/')
        : path.starts_with(rootPath) && path.size() > rootPath.size() && path[rootPath.size()] == '/';
    if (!inside) {
        return nullptr;
    }
    // The index holds only nodes linked below the current root, so an unlinked node is not found
    // here even when its path matches.
    return nodesByPath_.find(path);
}

std::vector<DirNode*> SessionTree::unreadableFolders() const
{
    std::vector<DirNode*> nodes;
    // Ids whose node is gone or never arrived are skipped; the set is ordered by id, hence the
    // sort by path below.
    for (std::uint32_t id : inaccessibleIDs_) {
        if (DirNode* node = nodeForID(id)) {
            nodes.push_back(node);
        }
    }
    std::sort(nodes.begin(), nodes.end(), [](const DirNode* a, const DirNode* b) { return a->path() < b->path(); });
    return nodes;
}

std::unordered_set<std::string> SessionTree::removedPathsIn(const std::string& folderPath) const
{
    // The trailing slash keeps "/ab" out of the results for "/a"; "/" already ends in one.
    const std::string prefix = folderPath == "/" ? folderPath : folderPath + "/";
    std::unordered_set<std::string> paths;
    // removedPaths_ is ordered, so every path with the prefix sits in one run starting at
    // lower_bound, and the loop ends at the first path without it.
    for (auto removed = removedPaths_.lower_bound(prefix);
         removed != removedPaths_.end() && removed->starts_with(prefix); ++removed) {
        // Keeps direct children only: for "/a", "/a/b" is kept and "/a/b/c" is not.
        if (removed->find('/', prefix.size()) == std::string::npos) {
            paths.insert(*removed);
        }
    }
    return paths;
}

// --- Edits from a scan

bool SessionTree::addFolders(const std::vector<DirRecord>& records)
{
    bool added = false;
    for (const DirRecord& record : records) {
        // Grows the deque until the id is a valid slot; a record whose slot already holds a node
        // is a duplicate and is skipped.
        if (record.id >= nodesByID_.size()) {
            nodesByID_.resize(static_cast<std::size_t>(record.id) + 1);
        } else if (nodesByID_[record.id]) {
            continue;
        }
        nodesByID_[record.id] = std::make_unique<DirNode>(record);
        ++nodeCount_;
        added = true;
        // A parent must already be in nodesByID_, from this call or an earlier one, or the child
        // stays unlinked (see linkNode).
        linkNode(nodesByID_[record.id].get());
    }
    return added;
}

void SessionTree::linkNode(DirNode* node)
{
    if (!node->hasParentID_) {
        // A new root: what is reachable by path starts again from it.
        nodesByPath_.clear();
        root_ = node;
        // Indexes the new root together with whatever is already linked below it.
        indexSubtree(node);
        return;
    }
    DirNode* parent = nodeForID(node->parentID_);
    if (parent == nullptr) {
        return; // stays unlinked for good
    }
    node->setParent(parent);
    parent->children_.push_back(node);
    // A child enters the path index only when its parent is reachable, so nothing below an
    // unindexed parent gets indexed.
    if (nodesByPath_.contains(parent)) {
        nodesByPath_.insert(node);
    }
}

void SessionTree::indexSubtree(DirNode* node)
{
    // Depth-first walk on an explicit stack instead of recursion.
    std::vector<DirNode*> work {node};
    while (!work.empty()) {
        DirNode* next = work.back();
        work.pop_back();
        nodesByPath_.insert(next);
        work.insert(work.end(), next->children().begin(), next->children().end());
    }
}

void SessionTree::applyAggregates(const std::vector<DirAggregate>& aggregates)
{
    for (const DirAggregate& aggregate : aggregates) {
        if (DirNode* node = nodeForID(aggregate.id)) {
            node->totalBytes_ = aggregate.totalBytes;
            node->totalCount_ = aggregate.totalCount;
            node->ownBytes_ = aggregate.ownBytes;
            node->newestMtimeSec_ = aggregate.newestMtimeSec;
            node->setBytesByCategory(aggregate.bytesByCategory);
            node->bytesByStratum_ = aggregate.bytesByStratum;
            // Interned text lives until clear(), so the pointer a node keeps stays valid for as
            // long as the node does.
            node->ruleID_ = ruleIDs_.intern(aggregate.ruleID);
            node->flags_ = aggregate.flags;
            node->countedInParent_ = aggregate.countedInParent;
        }
        // Recorded even when no node has this id; unreadableFolders() skips such ids.
        if (aggregate.flags.contains(NodeFlags::inaccessible)) {
            inaccessibleIDs_.insert(aggregate.id);
        }
    }
}

// --- Removals

void SessionTree::subtractUpwards(DirNode* from, const Subtraction& amount, bool fromOwnFiles)
{
    // Walks parent_ links up to the root; a null `from` changes nothing.
    for (DirNode* node = from; node != nullptr; node = node->parent_) {
        node->totalBytes_ = clampedDifference(node->totalBytes_, amount.bytes);
        node->totalCount_ = clampedDifference(node->totalCount_, amount.count);
        CategoryTotals categoryBytes = node->bytesByCategory();
        for (std::size_t i = 0; i < fileCategoryCount; ++i) {
            categoryBytes[i] = clampedDifference(categoryBytes[i], amount.categories[i]);
        }
        node->setBytesByCategory(categoryBytes);
        for (std::size_t i = 0; i < stratumCount; ++i) {
            node->bytesByStratum_[i] = clampedDifference(node->bytesByStratum_[i], amount.strata[i]);
        }
        // Only `from` holds the removed files as its own; its ancestors hold them only in their
        // totals.
        if (fromOwnFiles && node == from) {
            node->ownBytes_ = clampedDifference(node->ownBytes_, amount.bytes);
        }
    }
}

SessionTree::RemovedFolder SessionTree::removeFolder(DirNode* node)
{
    // The folder itself counts in its parent's count only when countedInParent_ is set.
    const std::int64_t itself = node->countedInParent_ ? 1 : 0;
    // Starts at the parent because the node's own totals leave with it. The count is the subtree's
    // count plus the folder itself, capped at INT32_MAX; e.g. 40 items in a folder that was read
    // subtract 41.
    subtractUpwards(node->parent_,
        Subtraction {node->totalBytes_,
            static_cast<std::int32_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(node->totalCount_) + itself, INT32_MAX)),
            node->bytesByCategory(), node->bytesByStratum_},
        false);
    return detach(node);
}

std::optional<SessionTree::RemovedFolder> SessionTree::dropVanishedFolder(std::uint32_t id)
{
    DirNode* node = nodeForID(id);
    // The root has no parent to unlink from, so it is never dropped; totals above are left
    // untouched.
    if (node == nullptr || node->parent_ == nullptr) {
        return std::nullopt;
    }
    return detach(node);
}

SessionTree::RemovedFolder SessionTree::detach(DirNode* node)
{
    RemovedFolder removed {node->path(), {}}; // while linked: the node is freed below
    // Requires a parent: callers must not pass the root.
    node->parent_->removeChild(node);

    std::vector<DirNode*> work {node};
    while (!work.empty()) {
        DirNode* next = work.back();
        work.pop_back();
        // Collects the whole subtree so every descendant leaves the path index and is listed in
        // ids.
        work.insert(work.end(), next->children_.begin(), next->children_.end());
        nodesByPath_.erase(next);
        removed.ids.push_back(next->id_);
    }
    for (std::uint32_t id : removed.ids) {
        inaccessibleIDs_.erase(id);
        // Leaves an empty slot, so nodeForID returns nullptr for the id from now on, while the
        // node stays alive in detached_.
        detached_.push_back(std::move(nodesByID_[id]));
        --nodeCount_;
    }
    return removed;
}

void SessionTree::clear()
{
    // Drop every view into the nodes before the nodes themselves.
    nodesByPath_.clear();
    root_ = nullptr;
    detached_.clear();
    nodesByID_.clear();
    // Frees the deque's blocks, not just its elements.
    nodesByID_.shrink_to_fit();
    nodeCount_ = 0;
    ruleIDs_.clear();
    inaccessibleIDs_.clear();
    removedPaths_.clear();
}

} // namespace bytemere
