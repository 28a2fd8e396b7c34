// The tree outline's rows: the identity of a row, the items that stand under a folder (child folders,
// files, one aggregate row for many small files), their order, and the depth-first flattening of the
// folders the user has opened. Plain functions over the scan's folder tree and a source of listings.
#pragma once

#include "app/model/app/InspectorTarget.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/FileList.h"
#include "core/taxonomy/CategoryInstance.h"
#include "core/taxonomy/FileCategory.h"

#include <QMetaType>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace bytemere {

// The identity of one row: a folder (`node`), a file (`file`, by absolute path) or the aggregate row of
// a folder's small files (`smaller`). A folder row and the aggregate row of the same folder never collide.
struct TreeRowID {
    enum class Kind : std::uint8_t { node, file, smaller };

    Kind kind = Kind::node;
    std::uint32_t folderID = 0; // node and smaller
    std::string path; // file

    [[nodiscard]] static TreeRowID node(std::uint32_t id) { return {Kind::node, id, {}}; }
    [[nodiscard]] static TreeRowID file(std::string path) { return {Kind::file, 0, std::move(path)}; }
    [[nodiscard]] static TreeRowID smaller(std::uint32_t id) { return {Kind::smaller, id, {}}; }

    bool operator==(const TreeRowID&) const = default;
};

// One row of the flattened outline, made when it is asked for: a folder row points at its node, a file
// row at its entry in a shared listing that the TreeRows holding it keeps alive. Node pointers are valid
// only until the tree changes; the ids (`folderID`, the file's path) are what outlives that, and all a
// comparison of rows reads.
struct TreeRowItem {
    enum class Kind : std::uint8_t { folder, file, smallerFiles };

    Kind kind = Kind::folder;
    bool isScanningHere = false; // folder rows only
    std::int32_t depth = 0; // 0 directly under the scope folder
    std::uint32_t folderID = 0; // folder: its id; smallerFiles: the folder whose files it gathers
    std::int32_t count = 0; // smallerFiles: files folded in, 0 when the folder can't be listed one by one
    std::int64_t bytes = 0; // smallerFiles: their allocated bytes
    const DirNode* node = nullptr; // folder and smallerFiles
    const CategoryInstance* file = nullptr; // file

    [[nodiscard]] TreeRowID id() const;
    // Whether the row has this id, without building one.
    [[nodiscard]] bool hasID(const TreeRowID& id) const;
    // Whether two rows have the same id; reads no node.
    [[nodiscard]] bool sameRow(const TreeRowItem& other) const;
};

// Where the rows take a folder's files from.
class TreeRowSource {
public:
    virtual ~TreeRowSource() = default;
    // The folder's files, largest first then by name; null when the folder cannot be listed one by one.
    [[nodiscard]] virtual SharedFileList listing(const DirNode& folder) = 0;
    // The files of at least 1 MiB the scan reported directly in the folder, largest first; never null.
    [[nodiscard]] virtual SharedFileList notableFiles(const DirNode& folder) = 0;
    // The bytes of the listing's files from position `first` on. A source may keep the answer with the
    // listing: summing a folder of a million files every time the rows are rebuilt would cost frames.
    [[nodiscard]] virtual std::int64_t bytesFrom(const SharedFileList& listing, std::size_t first);
};

// Rows that follow each other, kept as one: a folder row, an aggregate row, or files that are neighbours
// in one list of files. A listing is sorted largest first, so the files a folder shows one by one lie
// between its child folders in runs, and the small files of its aggregate row are its tail: a folder
// of a million files costs a run, not a million rows.
struct TreeRowRun {
    TreeRowItem first; // file runs: the other rows are the files after `first.file` in its list
    std::size_t length = 1;
    std::size_t start = 0; // the outline row of `first`
    bool namesOrdered = false; // file runs: files of one size follow each other by name (a listing)

    // The row `offset` rows into the run.
    [[nodiscard]] TreeRowItem row(std::size_t offset) const;
};

// The rows of one outline and the lists of files they point into.
struct TreeRows {
    std::vector<TreeRowRun> runs;
    std::vector<SharedFileList> listings;

    [[nodiscard]] std::size_t size() const noexcept
    {
        return runs.empty() ? 0 : runs.back().start + runs.back().length;
    }
    [[nodiscard]] bool empty() const noexcept { return runs.empty(); }
    // The row at `row`, which must be below size().
    [[nodiscard]] TreeRowItem at(std::size_t row) const;
    // The position of the row with this id; nullopt when absent. Given its size, a file is found among
    // the files of a listing by halving; without, one file after the other.
    [[nodiscard]] std::optional<std::size_t> find(
        const TreeRowID& id, std::optional<std::int64_t> fileBytes = std::nullopt) const;

    // Appends one row, or for a file run `length` neighbouring files starting at `item.file`.
    void append(const TreeRowItem& item, std::size_t length = 1, bool namesOrdered = false);
    // Appends every run of `other` and takes its lists of files.
    void append(TreeRows&& other);
    // These rows with the `count` rows from `from` on taken out.
    [[nodiscard]] TreeRows without(std::size_t from, std::size_t count) const;
};

// The rows two outlines share at their start and at their end (no more together than the shorter has),
// compared by id; `after` replaces `before`, whose node pointers may already be dangling.
struct CommonRows {
    std::size_t prefix = 0;
    std::size_t suffix = 0;

    bool operator==(const CommonRows&) const = default;
};

using FolderIDSet = std::unordered_set<std::uint32_t>;

namespace treeRows {

// Files below this size are small and may be folded into the aggregate row.
inline constexpr std::int64_t smallFileThreshold = 1048576;
// The most small files shown one by one in a folder that also has larger files or child folders.
inline constexpr std::size_t mostUnfoldedSmallFiles = 99;

// A folder has content when it has child folders or counts at least one entry.
[[nodiscard]] bool hasContent(const DirNode& folder);
// Content and not a package: only such a folder opens in the outline.
[[nodiscard]] bool isExpandable(const DirNode& folder);

// The items under `folder` at `depth` (isScanningHere left false): child folders and the files shown one
// by one, largest first (stable: a folder before a file of its size, files in listing order), then the
// aggregate row when there is one. The source's lists of files must come largest first, as it promises:
// files are placed between the folders by halving, never sorted here.
[[nodiscard]] TreeRows childItems(const DirNode& folder, std::int32_t depth, TreeRowSource& source);

// The small files of the folder's aggregate row at `depth`, in listing order; empty when it can't be listed.
[[nodiscard]] TreeRows smallerFileItems(const DirNode& folder, std::int32_t depth, TreeRowSource& source);

// Whether the scan marker stands on `folder`: the scan works in it, or below it while it is closed.
[[nodiscard]] bool isScanningHere(
    const DirNode& folder, const std::optional<std::string>& scanPosition, bool isExpanded);

// The outline of `scope`: its items at depth 0, each opened folder (expandable and in `expanded`)
// followed by its own outline one level deeper, each opened aggregate row (count at least 1 and in
// `expandedSmaller`) by its files. The scope itself has no row.
[[nodiscard]] TreeRows flattenRows(const DirNode& scope, const FolderIDSet& expanded,
    const FolderIDSet& expandedSmaller, const std::optional<std::string>& scanPosition, TreeRowSource& source);

// The rows `before` and `after` share at both ends. Files of two different lists are compared by path for
// at most `pathComparisons` rows, after which they count as different (announced as removed and inserted).
[[nodiscard]] CommonRows commonRows(const TreeRows& before, const TreeRows& after, std::size_t pathComparisons = 4096);

// The path a row stands for: a folder's (looked up by id, nullptr-safe), a file's; none for aggregate rows.
[[nodiscard]] std::optional<std::string> rowPath(
    const TreeRowID& id, const std::function<const DirNode*(std::uint32_t)>& nodeForID);

// The row of the inspector target: its folder's row, a file's row, nothing for a folder without node id.
[[nodiscard]] std::optional<TreeRowID> targetRowID(const std::optional<InspectorTarget>& target);

} // namespace treeRows
} // namespace bytemere

Q_DECLARE_METATYPE(bytemere::TreeRowID)

template <>
struct std::hash<bytemere::TreeRowID> {
    [[nodiscard]] std::size_t operator()(const bytemere::TreeRowID& id) const noexcept;
};
