// One folder of the scan's tree as the application shows it: the folder's record and its latest totals.
#pragma once

#include "core/scan/DirRecord.h"
#include "core/scan/NodeFlags.h"
#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/Stratum.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere {

class SessionTree;

// Owned by the SessionTree, which alone changes it, on the main thread. A node is freed by a
// reset or by the removal of its folder: views and caches keep folder ids (together with the session's
// scan identity), never node pointers, across those.
class DirNode final {
public:
    explicit DirNode(const DirRecord& record);
    DirNode(const DirNode&) = delete;
    DirNode& operator=(const DirNode&) = delete;

    [[nodiscard]] std::uint32_t id() const noexcept { return id_; }
    // Absent for the scan's root.
    [[nodiscard]] std::optional<std::uint32_t> parentID() const noexcept
    {
        return hasParentID_ ? std::optional<std::uint32_t>(parentID_) : std::nullopt;
    }
    // The last component of the path (the whole path for "/").
    [[nodiscard]] std::string_view name() const noexcept;
    // The absolute path, built from the parent's on each call: a folder keeps only its name, so a
    // deep tree costs its names and not its paths. A folder whose parent never arrived, and one
    // unlinked from it, answers its name alone unless its record carried its whole path.
    [[nodiscard]] std::string path() const;
    // Whether `path()` equals `path`, found without building it.
    [[nodiscard]] bool hasPath(std::string_view path) const noexcept;
    // PathBytes::hash of `path()`, kept up to date as the node is linked under its parent.
    [[nodiscard]] std::uint64_t pathHash() const noexcept { return pathHash_; }
    [[nodiscard]] NodeFlags flags() const noexcept { return flags_; }
    // Whether the parent's totals hold the folder itself: not while it is only listed, not read (for
    // good when the scan was stopped first).
    [[nodiscard]] bool countedInParent() const noexcept { return countedInParent_; }

    // Allocated bytes of the whole subtree.
    [[nodiscard]] std::int64_t totalBytes() const noexcept { return totalBytes_; }
    // Entries below the folder, each once; the folder itself is not counted.
    [[nodiscard]] std::int32_t totalCount() const noexcept { return totalCount_; }
    // Allocated bytes of the entries directly inside.
    [[nodiscard]] std::int64_t ownBytes() const noexcept { return ownBytes_; }
    [[nodiscard]] std::int64_t newestMtimeSec() const noexcept { return newestMtimeSec_; }
    // Bytes per file category, indexed by the category's raw value.
    [[nodiscard]] std::array<std::int64_t, fileCategoryCount> bytesByCategory() const noexcept;
    [[nodiscard]] std::int64_t bytesInCategory(FileCategory category) const noexcept;
    [[nodiscard]] const std::array<std::int64_t, stratumCount>& bytesByStratum() const noexcept
    {
        return bytesByStratum_;
    }
    // The folder's own recognizer as the scan reported it; nullptr when it has none.
    [[nodiscard]] const std::string* ruleID() const noexcept { return ruleID_; }

    // Nullptr for the root and for a folder whose parent never arrived.
    [[nodiscard]] DirNode* parent() const noexcept { return parent_; }
    // Child folders in the order their records arrived.
    [[nodiscard]] const std::vector<DirNode*>& children() const noexcept { return children_; }

    // Unlinks `child` (that very node, not one with an equal path) from this node's children, keeping
    // the order of the others, and clears its parent.
    void removeChild(DirNode* child);

private:
    friend class SessionTree;

    void setBytesByCategory(const std::array<std::int64_t, fileCategoryCount>& bytes);
    // Links the node under `parent` (not null), whose path its own continues.
    void setParent(DirNode* parent) noexcept;
    [[nodiscard]] bool isSlash() const noexcept { return hasWholePath_ && text_ == "/"; }

    // Most folders hold bytes of one or two categories: those are kept inline, and only a folder with
    // more carries the whole per-category list, which would otherwise be the bulk of every node.
    static constexpr std::uint8_t noCategory = 0xFF;
    std::unique_ptr<std::array<std::int64_t, fileCategoryCount>> allCategoryBytes_;
    std::array<std::int64_t, 2> fewCategoryBytes_ {};
    std::array<std::uint8_t, 2> fewCategories_ {noCategory, noCategory};
    std::array<std::int64_t, stratumCount> bytesByStratum_ {};
    std::int64_t totalBytes_ = 0;
    std::int64_t ownBytes_ = 0;
    std::int64_t newestMtimeSec_ = 0;
    // The name, or the whole path when the record carried it (the scan's root, a folded result).
    std::string text_;
    std::uint64_t pathHash_ = 0;
    // Interned by the session, which outlives its nodes: most folders have no recognizer, and those
    // that do share a few ids.
    const std::string* ruleID_ = nullptr;
    std::vector<DirNode*> children_;
    DirNode* parent_ = nullptr;
    std::uint32_t id_ = 0;
    std::uint32_t parentID_ = 0;
    std::int32_t totalCount_ = 0;
    NodeFlags flags_ {};
    bool hasParentID_ = false;
    bool hasWholePath_ = false;
    bool countedInParent_ = true;
};

} // namespace bytemere
