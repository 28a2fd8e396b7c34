// The recognizer folder instances and notable files of a scan, and the lookups the views make on them
// (by recognizer, by category, by folder, by path) with their caches.
#pragma once

#include "app/model/session/FileList.h"
#include "app/model/session/InstanceList.h"
#include "app/model/session/SessionTree.h"
#include "core/scan/DirAggregate.h"
#include "core/scan/FileRecord.h"
#include "core/taxonomy/CategoryInstance.h"
#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/HeuristicsDatabase.h"
#include "core/taxonomy/Stratum.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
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

    // A recognizer with this many instances or more has its lists made on a worker.
    static constexpr std::size_t listsOnWorkerFrom = 4096;

    // The worker's own copy of one recognizer's instances.
    struct RuleCopy;

    // One list made on a worker: make() runs there, takes the changes handed to it into the copy, and
    // makes the list unless a newer round was asked for since (nothing then). Its answer goes to
    // acceptList() on the index's thread.
    struct ListWork {
        std::string ruleID;
        std::shared_ptr<RuleCopy> copy;
        std::uint64_t round = 0;
        std::function<std::optional<InstanceList>()> make;
    };

    // Files of at least `notableFileThreshold` bytes are the large files of a folder; a recognizer of
    // `listsOnWorker` instances or more has its lists made on a worker.
    explicit InstanceIndex(std::int64_t notableFileThreshold, std::size_t listsOnWorker = listsOnWorkerFrom);
    ~InstanceIndex();
    InstanceIndex(const InstanceIndex&) = delete;
    InstanceIndex& operator=(const InstanceIndex&) = delete;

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
    // The folder instances of a recognizer followed by its files outside them, largest first. Made again
    // only after its instances changed: a recognizer whose instances stayed as they were keeps its list.
    // A recognizer with a copy on the worker answers its last list made there, and the changes since go
    // to takeListWork(); a removal is listed here at once, and so is the first list of a recognizer
    // unless `mayWait` (a scan streams in, and finds what it finds a little later).
    [[nodiscard]] InstanceList instancesForRule(const std::string& ruleID, bool mayWait = false);
    // The lists asked of the worker since the last call, to run there in this order.
    [[nodiscard]] std::vector<ListWork> takeListWork();
    // A list the worker made: kept when its round is the newest answered for a copy the index still
    // has. Answers whether it was kept.
    bool acceptList(const ListWork& work, InstanceList list);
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
    // What one recognizer has found, and its list as last made.
    struct RuleInstances {
        std::set<std::uint32_t> folderIDs; // keys of ruleDirInstances_, in the map's order
        std::vector<std::size_t> filePositions; // into fileInstances_, in its order
        InstanceList list;
        // For a list made here, the folder of each of its instances (noFolder for a file).
        std::shared_ptr<const std::vector<std::uint32_t>> listFolders;
        // Changes not in `list` yet.
        bool isStale = true;
        // The worker's copy and the changes it has not been handed yet. Without a copy, while
        // `isLogging`, the changes of the folders since the list made here: with that list they make
        // the worker's first copy, so a recognizer that grows large between two lists is not copied
        // whole here.
        std::shared_ptr<RuleCopy> copy;
        bool isLogging = true;
        // Deques: a long log grows without moving what it holds.
        std::deque<std::pair<std::uint32_t, std::optional<CategoryInstance>>> folderChanges;
        std::deque<CategoryInstance> addedFiles;
        std::uint64_t rounds = 0;
        std::uint64_t answeredRound = 0;
    };

    void rebuildFileIndex();
    // Every change of ruleDirInstances_ goes through these, so each recognizer knows its own folders.
    void setFolderInstance(std::uint32_t folderID, CategoryInstance instance);
    // A folder removed (`removed`) rather than no longer an instance: its recognizer's next list is made
    // here, so that nothing removed is listed after the removal.
    void eraseFolderInstance(std::map<std::uint32_t, CategoryInstance>::iterator found, bool removed = false);
    [[nodiscard]] RuleInstances& rule(const std::optional<std::string>& ruleID);
    // Marks the recognizer's list out of date; the folder's instance (null when it left) goes to the
    // worker's copy with the next round.
    void folderChanged(RuleInstances& entry, std::uint32_t folderID, const CategoryInstance* instance);
    void makeListHere(RuleInstances& entry);
    // Hands the changes to the worker's copy; without a copy yet, makes it there from the list made here
    // and the changes logged since.
    void askWorker(const std::string& ruleID, RuleInstances& entry);
    // The recognizer's next list is made here: nothing removed may be listed after the removal.
    static void makeNextListHere(RuleInstances& entry);

    const std::int64_t notableFileThreshold_;
    const std::size_t listsOnWorker_;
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
    // By recognizer id ("" for instances of none). The last one looked up is kept at hand: a delta's
    // folders mostly follow one recognizer.
    std::unordered_map<std::string, RuleInstances> rules_;
    std::string lastRuleID_;
    RuleInstances* lastRule_ = nullptr;
    std::vector<ListWork> listWork_;

    // While a batch of removals runs: the notable files and folders taken out.
    struct RemovalBatch {
        std::unordered_set<std::size_t> fileInstancePositions;
        std::unordered_set<std::string> folderPaths;
        std::unordered_set<std::uint64_t> folderHashes;
    };
    std::optional<RemovalBatch> removalBatch_;
};

} // namespace bytemere
