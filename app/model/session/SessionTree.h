// The scan's folder tree as plain C++: its DirNode folders by id and by path, and the edits that the
// scan's deltas and the removal of items make to it.
#pragma once

#include "app/model/session/DirNode.h"
#include "app/model/session/NodePathIndex.h"
#include "core/scan/DirAggregate.h"
#include "core/scan/DirRecord.h"
#include "core/scan/InternedTexts.h"
#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/Stratum.h"

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace bytemere {

// Owns every node. removeFolder() and dropVanishedFolder() take folders out of the tree and out of every
// lookup, but keep their nodes until releaseDetached(): the session frees them only once it has announced
// the change, so every view has let go of them first. clear() frees everything. Folder ids restart with
// every scan (clear() between scans).
class SessionTree final {
public:
    using CategoryTotals = std::array<std::int64_t, fileCategoryCount>;
    using StratumTotals = std::array<std::int64_t, stratumCount>;

    // What leaves the totals of the folders above an item taken out of the tree.
    struct Subtraction {
        std::int64_t bytes = 0;
        std::int32_t count = 0;
        CategoryTotals categories {};
        StratumTotals strata {};
    };

    // A folder taken out of the tree: its path and the ids of the nodes freed with it.
    struct RemovedFolder {
        std::string path;
        std::vector<std::uint32_t> ids;
    };

    SessionTree() = default;
    SessionTree(const SessionTree&) = delete;
    SessionTree& operator=(const SessionTree&) = delete;

    // The folder linked without a parent id last; nullptr when none.
    [[nodiscard]] DirNode* root() const noexcept { return root_; }
    // How many nodes the tree holds, unlinked ones included.
    [[nodiscard]] std::size_t nodeCount() const noexcept { return nodeCount_; }
    // The node with this id; nullptr when there is none.
    [[nodiscard]] DirNode* nodeForID(std::uint32_t id) const
    {
        return id < nodesByID_.size() ? nodesByID_[id].get() : nullptr;
    }
    // The folder node at exactly `path`, reachable from the root; nullptr when none.
    [[nodiscard]] DirNode* nodeForPath(std::string_view path) const;
    // Calls `visit` with every node, unlinked ones included, in the order of their ids.
    template <typename Visit>
    void forEachNode(Visit&& visit) const
    {
        for (const std::unique_ptr<DirNode>& node : nodesByID_) {
            if (node) {
                visit(*node);
            }
        }
    }
    // Ids of the folders the scan could not read.
    [[nodiscard]] const std::set<std::uint32_t>& inaccessibleIDs() const noexcept { return inaccessibleIDs_; }
    // The nodes of the folders that could not be read, by path.
    [[nodiscard]] std::vector<DirNode*> unreadableFolders() const;
    // Every path taken out of the tree since the last clear().
    [[nodiscard]] const std::set<std::string, std::less<>>& removedPaths() const noexcept { return removedPaths_; }
    // The paths taken out of the tree that lie directly in the folder at `folderPath`.
    [[nodiscard]] std::unordered_set<std::string> removedPathsIn(const std::string& folderPath) const;

    // --- Edits from a scan

    // Adds the folders of `records` whose ids are new, each linked under its parent when that is in
    // the tree (a record without a parent id becomes the root); answers whether any was added.
    bool addFolders(const std::vector<DirRecord>& records);
    // Copies each aggregate's totals into its node and remembers the folders it marks inaccessible.
    void applyAggregates(const std::vector<DirAggregate>& aggregates);
    // Takes out the folder `id` that the scan found gone before reading it, leaving the totals above
    // it alone (the scan never counted it there); none when it is not in the tree or is the root.
    std::optional<RemovedFolder> dropVanishedFolder(std::uint32_t id);
    // Frees the nodes of the folders taken out of the tree since the last call.
    void releaseDetached() noexcept { detached_.clear(); }

    // --- Removals

    // Subtracts `amount` from `from` and every folder above it, never going below zero; the own bytes
    // of `from` too when `fromOwnFiles`.
    void subtractUpwards(DirNode* from, const Subtraction& amount, bool fromOwnFiles);
    // Takes `node` (not the root) out of the tree with its subtree, subtracting from the folders above
    // it what they hold of it: its totals, and the folder itself once it was read (one listed but never
    // read, as after a stopped scan, was never counted there).
    RemovedFolder removeFolder(DirNode* node);
    // Remembers that the item at `path` was taken out of the tree.
    void markRemoved(std::string path) { removedPaths_.insert(std::move(path)); }

    // Frees every node and forgets everything.
    void clear();

private:
    void linkNode(DirNode* node);
    // Unlinks `node` from its parent and takes it out of every lookup with its subtree.
    RemovedFolder detach(DirNode* node);
    void indexSubtree(DirNode* node);

    DirNode* root_ = nullptr;
    // Indexed by folder id: a scan numbers its folders from 0 without gaps. Empty slots are folders
    // taken out of the tree. Blocks that never move: a vector of millions of nodes, copied whenever it
    // grew, held the main thread for milliseconds while a scan streamed in.
    std::deque<std::unique_ptr<DirNode>> nodesByID_;
    std::size_t nodeCount_ = 0;
    // Nodes taken out of the tree and not yet freed (see releaseDetached).
    std::vector<std::unique_ptr<DirNode>> detached_;
    NodePathIndex nodesByPath_;
    // The recognizer ids the nodes point to; cleared only once no node is left.
    InternedTexts ruleIDs_;
    std::set<std::uint32_t> inaccessibleIDs_;
    std::set<std::string, std::less<>> removedPaths_;
};

} // namespace bytemere
