// The recognizer folder instances and notable files of a scan, and the lookups the views make on them
// (by recognizer, by category, by folder, by path) with their caches.
#pragma once

#include "app/model/session/FileList.h"
#include "app/model/session/SessionTree.h"
#include "core/scan/DirAggregate.h"
#include "core/scan/FileRecord.h"
#include "core/taxonomy/CategoryInstance.h"
#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/HeuristicsDatabase.h"
#include "core/taxonomy/Stratum.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace bytemere {

// Plain C++ on the main thread, beside the SessionTree whose folders it describes.
class InstanceIndex final {
public:
    // Folder, age band and modification time of a notable file.
    struct FileMeta {
        std::uint32_t parentID = 0;
        Stratum stratum = Stratum::active;
        std::int64_t modifiedSec = 0;

        bool operator==(const FileMeta&) const = default;
    };

    // What a notable file taken out of the index leaves behind for the folders above it.
    struct RemovedFile {
        std::int64_t bytes = 0;
        FileCategory category = FileCategory::other;
        Stratum stratum = Stratum::active;
        std::uint32_t folderID = 0;
    };

    // A cached lookup is valid for one scan and one value of the counter it keys on.
    struct CacheKey {
        std::uint64_t scanIdentity = 0;
        std::int64_t counter = -1;

        bool operator==(const CacheKey&) const = default;
    };

    // Files of at least `notableFileThreshold` bytes are the large files of a folder.
    explicit InstanceIndex(std::int64_t notableFileThreshold);

    // Folder instances of recognizers by the id of the folder that carries the recognizer.
    [[nodiscard]] const std::map<std::uint32_t, CategoryInstance>& ruleDirInstances() const noexcept
    {
        return ruleDirInstances_;
    }
    [[nodiscard]] const std::vector<CategoryInstance>& fileInstances() const noexcept { return fileInstances_; }
    [[nodiscard]] const std::unordered_map<std::string, FileMeta>& fileMeta() const noexcept { return fileMeta_; }
    // The first notable file at `path`; nullptr when none.
    [[nodiscard]] const CategoryInstance* notableFile(std::string_view path) const;

    // --- From a scan

    // Makes the folder of `aggregate` an instance of its recognizer, or not, as the recognizer and the
    // folders above it in `tree` decide.
    void updateRuleInstance(const DirAggregate& aggregate, const SessionTree& tree, const HeuristicsDatabase& rules);
    void addNotableFiles(const std::vector<FileRecord>& files);

    // --- Queries

    // The notable files of at least the threshold directly in the folder `folderID`, largest first;
    // shared and kept until the key changes (and then while the files stay the same), never null.
    [[nodiscard]] SharedFileList filesInFolder(std::uint32_t folderID, CacheKey key);
    // The folder instances of a recognizer followed by its files outside them, largest first.
    [[nodiscard]] const std::vector<CategoryInstance>& instancesForRule(const std::string& ruleID, CacheKey key);
    // The outermost folder instances of a category and its files outside them, largest first.
    [[nodiscard]] std::vector<CategoryInstance> instancesInCategory(FileCategory category) const;

    // --- Removals

    // Sets the folder instances of `from` and of every folder above it to their folders' totals.
    void followTotalsUpwards(const DirNode* from);
    // Forgets the folder instances and the notable files of a folder taken out of the tree.
    void forgetFolder(const SessionTree::RemovedFolder& folder);
    // Takes the notable file at `path` out; nothing when the index has none there.
    [[nodiscard]] std::optional<RemovedFile> removeNotableFile(const std::string& path);
    // Between these, removals only mark the notable files they drop, which endRemovalBatch() then
    // sweeps in one pass instead of one pass over every notable file per item.
    void beginRemovalBatch();
    void endRemovalBatch();

    void clear();

private:
    void rebuildFileIndex();

    const std::int64_t notableFileThreshold_;
    std::map<std::uint32_t, CategoryInstance> ruleDirInstances_;
    std::vector<CategoryInstance> fileInstances_;
    // Position in fileInstances of the first instance of each path.
    std::unordered_map<std::string, std::size_t> fileIndex_;
    std::unordered_map<std::string, FileMeta> fileMeta_;

    std::optional<std::unordered_map<std::uint32_t, SharedFileList>> filesByParent_;
    const SharedFileList noFiles_ = std::make_shared<const FileList>();
    CacheKey filesByParentKey_;
    // Counts the changes of the notable files, so lists of the files as they are outlive a new key.
    std::uint64_t filesChanges_ = 0;
    std::uint64_t filesByParentChanges_ = 0;
    std::unordered_map<std::string, std::vector<CategoryInstance>> ruleInstancesCache_;
    CacheKey ruleInstancesCacheKey_;
    std::unordered_map<std::string, std::vector<CategoryInstance>> dirInstancesByRule_;
    std::unordered_map<std::string, std::vector<CategoryInstance>> fileInstancesByRule_;

    // While a batch of removals runs: the notable files and folders taken out.
    struct RemovalBatch {
        std::unordered_set<std::size_t> fileInstancePositions;
        std::unordered_set<std::string> folderPaths;
        std::unordered_set<std::uint64_t> folderHashes;
    };
    std::optional<RemovalBatch> removalBatch_;
};

} // namespace bytemere
