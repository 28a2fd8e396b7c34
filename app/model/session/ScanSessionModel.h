// The scan as the interface sees it: starts and cancels scans, applies their events on the main
// thread to a tree of DirNode folders with recognizer and notable-file instances, and answers the
// views' lookups on that tree.
#pragma once

#include "app/model/common/WorkerPool.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/FileList.h"
#include "app/model/session/NodePathIndex.h"
#include "core/scan/EventStream.h"
#include "core/scan/FileSystem.h"
#include "core/scan/InternedTexts.h"
#include "core/scan/ScanEngine.h"
#include "core/scan/ScanEvent.h"
#include "core/scan/ScanOptions.h"
#include "core/scan/ScanResult.h"
#include "core/taxonomy/CategoryInstance.h"
#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/HeuristicsDatabase.h"
#include "core/taxonomy/Stratum.h"

#include <QObject>
#include <QTimer>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace bytemere {

// Lives on the main thread, like every DirNode it owns; no member is called from another thread.
//
// Two counters announce changes: `version` (the tree) and `instancesVersion` (recognizer folder and
// notable-file instances). Snapshots bump them at most every 0.25 s and 1 s, read from the injected
// monotonic clock; a change held back inside a window is announced by a timer at the window's end.
// Folder ids and `version` restart with every scan, so anything cached on them must also key on
// `scanIdentity`, which changes with every reset.
class ScanSessionModel final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(qint64 version READ version NOTIFY versionChanged)
    Q_PROPERTY(qint64 instancesVersion READ instancesVersion NOTIFY instancesVersionChanged)
    Q_PROPERTY(qint64 inaccessibleCount READ inaccessibleCount NOTIFY inaccessibleCountChanged)
    Q_PROPERTY(quint64 scanIdentity READ scanIdentity NOTIFY scanIdentityChanged)
    Q_PROPERTY(bool hasRoot READ hasRoot NOTIFY rootChanged)

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using CategoryTotals = std::array<std::int64_t, fileCategoryCount>;

    // Folder, age band and modification time of a notable file.
    struct FileMeta {
        std::uint32_t parentID = 0;
        Stratum stratum = Stratum::active;
        std::int64_t modifiedSec = 0;

        bool operator==(const FileMeta&) const = default;
    };

    // A folder's files as far as a listing has read them.
    struct FolderListingAnswer {
        SharedFileList files; // null while the listing is pending and when the folder cannot be read
        bool isPending = false; // a worker is reading the folder; listingsArrived() follows

        bool operator==(const FolderListingAnswer&) const = default;
    };

    // Minimum spacing of snapshot-driven bumps of `version` and `instancesVersion`.
    static constexpr std::chrono::milliseconds versionInterval {250};
    static constexpr std::chrono::milliseconds instancesInterval {1000};
    // Work done on the main thread per turn of its event loop while draining a scan's events.
    static constexpr std::chrono::milliseconds drainSliceBudget {10};
    // Files of at least this size are the large files of a folder.
    static constexpr std::int64_t notableFileThreshold = 1048576;

    // `fileSystem` serves scans and listings; `referenceDateSec` is the present of the age bands;
    // `clock` is read for the throttles and the drain budget (the steady clock when empty).
    ScanSessionModel(HeuristicsDatabase heuristics, std::shared_ptr<const FileSystem> fileSystem,
        std::int64_t referenceDateSec, Clock clock = {}, QObject* parent = nullptr);
    // Stops and joins every thread a scan started (see shutdown).
    ~ScanSessionModel() override;
    Q_DISABLE_COPY_MOVE(ScanSessionModel)

    // The options of every scan of the session.
    [[nodiscard]] ScanOptions scanOptions() const;

    // --- Lifecycle

    // Starts a streaming scan of the folder at `path` and returns at once; events are applied as
    // they arrive. Replaces any scan before it (cancel, then reset).
    void scan(const std::string& path);
    // A one-shot scan: the whole result is applied at the end, then `completion` runs on the main
    // thread. A cancelled or replaced one-shot scan applies nothing and never calls `completion`.
    // A scan that could not start ends as a failed streaming scan does, and `completion` runs.
    void scanWithCompletion(const std::string& path, std::function<void()> completion = {});
    // Stops the current scan and drops every later event of it; the tree is kept.
    void cancel();
    // Empties the tree and everything derived from it; bumps scanIdentity.
    void reset();
    // Stops every scan and joins every thread the session's scans started. Called at exit before the
    // model goes away; the session is empty afterwards and starts no scan any more.
    void shutdown();

    // --- Observed state

    [[nodiscard]] DirNode* root() const noexcept { return root_; }
    [[nodiscard]] bool hasRoot() const noexcept { return root_ != nullptr; }
    [[nodiscard]] bool isScanning() const noexcept { return isScanning_; }
    [[nodiscard]] const std::optional<ScanProgress>& progress() const noexcept { return progress_; }
    [[nodiscard]] const std::optional<ScanSummary>& summary() const noexcept { return summary_; }
    [[nodiscard]] qint64 version() const noexcept { return version_; }
    // Where the walk was working at the last snapshot-driven tree bump.
    [[nodiscard]] const std::optional<std::string>& scanPosition() const noexcept { return scanPosition_; }
    [[nodiscard]] qint64 instancesVersion() const noexcept { return instancesVersion_; }
    [[nodiscard]] const CategoryTotals& categoryTotals() const noexcept { return categoryTotals_; }
    [[nodiscard]] qint64 inaccessibleCount() const noexcept { return inaccessibleCount_; }
    [[nodiscard]] quint64 scanIdentity() const noexcept { return scanIdentity_; }
    // How many nodes the tree holds, unlinked ones included.
    [[nodiscard]] std::size_t nodeCount() const noexcept { return nodeCount_; }
    // Calls `visit` with every node of the tree, unlinked ones included, in the order of their ids.
    template <typename Visit>
    void forEachNode(Visit&& visit) const
    {
        for (const std::unique_ptr<DirNode>& node : nodesByID_) {
            if (node) {
                visit(*node);
            }
        }
    }
    // The node with this id; nullptr when there is none.
    [[nodiscard]] DirNode* nodeForID(std::uint32_t id) const;
    [[nodiscard]] const HeuristicsDatabase& heuristics() const noexcept { return heuristics_; }
    // The engine of the current scans; its cancel() stops the walk and lets the scan finish with its
    // partial tree (the status footer's "Stop").
    [[nodiscard]] ScanEngine& engine() const noexcept { return *engine_; }
    [[nodiscard]] const std::optional<HeuristicsDatabase>& pendingHeuristics() const noexcept
    {
        return pendingHeuristics_;
    }
    // A rebuilt recognizer database, swapped in at the start of the next scan.
    void setPendingHeuristics(std::optional<HeuristicsDatabase> database);
    // Called after a finished scan was applied.
    void setOnScanFinished(std::function<void()> callback);

    // The folder the current or last scan was asked for (kept when the scan failed, for Rescan);
    // absent after a reset without a scan.
    [[nodiscard]] const std::optional<std::string>& requestedPath() const noexcept { return requestedPath_; }
    // Why the last scan could not start; absent unless it failed.
    [[nodiscard]] const std::optional<std::string>& failureMessage() const noexcept { return failureMessage_; }

    // Derived records (read-only).
    [[nodiscard]] const std::map<std::uint32_t, CategoryInstance>& ruleDirInstances() const noexcept
    {
        return ruleDirInstances_;
    }
    [[nodiscard]] const std::vector<CategoryInstance>& fileInstances() const noexcept { return fileInstances_; }
    [[nodiscard]] const std::unordered_map<std::string, FileMeta>& fileMeta() const noexcept { return fileMeta_; }
    [[nodiscard]] const std::set<std::uint32_t>& inaccessibleIDs() const noexcept { return inaccessibleIDs_; }
    [[nodiscard]] const std::set<std::string, std::less<>>& removedPaths() const noexcept { return removedPaths_; }

    // The longest stretch of event handling done in one turn of the event loop since construction.
    [[nodiscard]] std::chrono::nanoseconds longestDrainSlice() const noexcept { return longestDrainSlice_; }

    // --- Queries

    // The folder node at exactly `path`, reachable from the root; nullptr when none.
    [[nodiscard]] DirNode* nodeForPath(std::string_view path) const;
    // The notable file at `path`, else the file of an on-demand listing at `path`.
    [[nodiscard]] std::optional<CategoryInstance> fileInstanceForPath(std::string_view path) const;
    // The modification time the scan or a listing read for the file at `path`; 0 when it knows none.
    [[nodiscard]] std::int64_t fileModifiedSec(std::string_view path) const;
    // The notable files of at least 1 MiB directly in `node`, largest first.
    [[nodiscard]] std::vector<CategoryInstance> filesInFolder(const DirNode& node);
    // The folder instances of a recognizer followed by its files outside them, largest first.
    [[nodiscard]] std::vector<CategoryInstance> instancesForRule(const std::string& ruleID);
    // The outermost folder instances of a category and its files outside them, largest first.
    [[nodiscard]] std::vector<CategoryInstance> instancesInCategory(FileCategory category) const;
    // The nodes of the folders that could not be read, by path.
    [[nodiscard]] std::vector<DirNode*> unreadableFolders() const;
    // The files directly in `node`, largest first, as a worker read them; never waits for the disk. A
    // listing is kept while the folder's own bytes stay the same; a folder without a valid one is read
    // now and answers pending until it is in. A folder the running scan has not measured is not read:
    // its own bytes change with every snapshot. An unreadable folder answers null files, not pending.
    [[nodiscard]] FolderListingAnswer folderListing(const DirNode& node);
    // Whether listings asked for are still being read or not yet announced.
    [[nodiscard]] bool isListing() const noexcept { return !listingsInFlight_.empty() || listingsAnnouncePosted_; }
    // Whether the scan holds strictly more bytes of `first` than of `second`.
    [[nodiscard]] bool isLargerCategory(FileCategory first, FileCategory second) const;

    // --- Tree edits

    // Takes an item that no longer exists on disk out of the tree, subtracting its bytes from every
    // folder above it. False, with nothing changed, for the root and for paths the session does not
    // know. Frees the nodes of a removed folder.
    bool removePath(const std::string& path);
    // The same for several items at once, announced with one change of `version` and of
    // `instancesVersion` when any was taken out. Answers how many were.
    std::size_t removePaths(const std::vector<std::string>& paths);

    // --- Steps of the event loop, public for tests that feed events directly

    void handleEvent(ScanEvent event);
    void applyDelta(const ScanDelta& delta);
    void applyResult(ScanResult result);

signals:
    void rootChanged();
    void isScanningChanged();
    void progressChanged();
    void summaryChanged();
    void versionChanged();
    void scanPositionChanged();
    void instancesVersionChanged();
    void categoryTotalsChanged();
    void inaccessibleCountChanged();
    void nodesByIDChanged();
    void heuristicsChanged();
    void engineChanged();
    void pendingHeuristicsChanged();
    void scanIdentityChanged();
    void requestedPathChanged();
    void failureMessageChanged();
    // After a finished scan was applied (also when onScanFinished is set).
    void scanFinished();
    // Listings that folderListing() answered pending came in (one signal for those arriving together).
    void listingsArrived();

private:
    struct Waker;
    struct StreamingRun;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };
    // A folder's listing, and its files' paths and modification times for the lookups by path.
    struct FolderListingEntry {
        std::int64_t ownBytes = 0; // the folder's own bytes when it was asked for
        SharedFileList files; // null: the folder cannot be read
        std::vector<std::int64_t> modifiedSec; // by position in `files`
        std::unordered_map<std::string_view, std::size_t> positions; // by path, viewing into `files`
    };
    // A cache is valid for one scan and one value of the counter it keys on.
    struct CacheKey {
        quint64 scanIdentity = 0;
        qint64 counter = -1;

        bool operator==(const CacheKey&) const = default;
    };

    void startScan(const std::string& path);
    void drain(std::int64_t tag);
    void streamEnded(std::int64_t tag);
    void finishOneShot(std::int64_t tag, ScanResult result);
    void applyPendingHeuristics();
    void applyFailure(const ScanError& error);
    void reapWorkers();
    [[nodiscard]] std::shared_ptr<Waker> makeWaker();
    void detachWakers();

    // Setters that notify only on change, and the counter bumps.
    void setRoot(DirNode* root);
    void setIsScanning(bool value);
    void setProgress(std::optional<ScanProgress> value);
    void setSummary(std::optional<ScanSummary> value);
    void setScanPosition(std::optional<std::string> value);
    void setCategoryTotals(const CategoryTotals& value);
    void setInaccessibleCount(qint64 value);
    void setRequestedPath(std::optional<std::string> value);
    void setFailureMessage(std::optional<std::string> value);
    void bumpVersion();
    void bumpInstancesVersion();
    void announceVersionFromSnapshot(std::chrono::steady_clock::time_point now);
    void announceInstancesFromSnapshot(std::chrono::steady_clock::time_point now);

    // Reads a folder's listing; runs on a listing worker, so it touches nothing of the session.
    [[nodiscard]] static FolderListingEntry readListing(const std::string& folderPath, const FileSystem& fileSystem,
        const HeuristicsDatabase& heuristics, const Classification& folderClassification,
        const std::unordered_set<std::string>& removedFiles);
    void applyListing(std::uint32_t folderID, FolderListingEntry entry);
    // The listing that read the file at `path`, the file's position in it and its folder; no listing
    // when none read it or the file was taken out of the tree.
    struct FileInListing {
        const FolderListingEntry* listing = nullptr;
        std::size_t position = 0;
        std::uint32_t folderID = 0;
    };
    [[nodiscard]] FileInListing listedFile(std::string_view path) const;
    // Drops the listings of folders no longer in the tree.
    void forgetRemovedListings();

    void linkNode(DirNode* node);
    void indexSubtree(DirNode* node);
    void updateRuleInstance(const DirAggregate& aggregate);
    void rebuildFileIndex();
    void removeFolder(DirNode* node);
    // removePath without announcing the change.
    [[nodiscard]] bool takeOutOfTree(const std::string& path);
    void afterTreeEdit();
    // Ends a removePaths batch: drops the files it marked and those inside its folders in one sweep.
    void sweepRemovedFiles();
    [[nodiscard]] bool removeFile(const std::string& path);
    void subtractUpwards(DirNode* from, std::int64_t bytes, std::int32_t count, const CategoryTotals& categories,
        const std::array<std::int64_t, stratumCount>& strata, bool ownFolderFirst);

    // Observed state.
    DirNode* root_ = nullptr;
    bool isScanning_ = false;
    std::optional<ScanProgress> progress_;
    std::optional<ScanSummary> summary_;
    qint64 version_ = 0;
    std::optional<std::chrono::steady_clock::time_point> lastVersionBump_;
    std::optional<std::string> scanPosition_;
    qint64 instancesVersion_ = 0;
    std::optional<std::chrono::steady_clock::time_point> lastInstancesBump_;
    std::function<void()> onScanFinished_;
    CategoryTotals categoryTotals_ {};
    qint64 inaccessibleCount_ = 0;
    quint64 scanIdentity_ = 0;
    std::optional<std::string> requestedPath_;
    std::optional<std::string> failureMessage_;

    // The tree and what is derived from it.
    std::set<std::uint32_t> inaccessibleIDs_;
    // Indexed by folder id: a scan numbers its folders from 0 without gaps. Empty slots are folders
    // taken out of the tree.
    std::vector<std::unique_ptr<DirNode>> nodesByID_;
    std::size_t nodeCount_ = 0;
    NodePathIndex nodesByPath_;
    // The recognizer ids the nodes point to; cleared only once no node is left.
    InternedTexts ruleIDs_;
    std::map<std::uint32_t, CategoryInstance> ruleDirInstances_;
    std::vector<CategoryInstance> fileInstances_;
    // Position in fileInstances of the first instance of each path.
    std::unordered_map<std::string, std::size_t> fileIndex_;
    std::unordered_map<std::string, FileMeta> fileMeta_;
    std::optional<std::unordered_map<std::uint32_t, std::vector<CategoryInstance>>> filesByParent_;
    CacheKey filesByParentKey_;
    std::unordered_map<std::uint32_t, FolderListingEntry> folderListings_;
    // Folders being read, with the own bytes each was asked for at.
    std::unordered_map<std::uint32_t, std::int64_t> listingsInFlight_;
    bool listingsAnnouncePosted_ = false;
    std::set<std::string, std::less<>> removedPaths_;
    // While removePaths runs: files and folders taken out, whose instances go in one sweep at its end
    // instead of one pass over every notable file per item.
    struct RemovalBatch {
        std::unordered_set<std::size_t> fileInstancePositions;
        std::unordered_set<std::string> folderPaths;
        std::unordered_set<std::uint64_t> folderHashes;
    };
    std::optional<RemovalBatch> removalBatch_;
    std::unordered_map<std::string, std::vector<CategoryInstance>> ruleInstancesCache_;
    CacheKey ruleInstancesCacheKey_;
    std::unordered_map<std::string, std::vector<CategoryInstance>> dirInstancesByRule_;
    std::unordered_map<std::string, std::vector<CategoryInstance>> fileInstancesByRule_;

    // Scanning.
    HeuristicsDatabase heuristics_;
    std::optional<HeuristicsDatabase> pendingHeuristics_;
    const std::shared_ptr<const FileSystem> fileSystem_;
    const std::int64_t referenceDateSec_;
    const Clock clock_;
    std::unique_ptr<ScanEngine> engine_;
    // Engines replaced while their walks may still run; destroying one joins its threads, which
    // happens only at shutdown so the main thread never waits for a walk.
    std::vector<std::unique_ptr<ScanEngine>> retiredEngines_;
    std::shared_ptr<StreamingRun> run_;
    std::shared_ptr<Waker> oneShotWaker_;
    std::function<void()> oneShotCompletion_;
    std::vector<Worker> workers_;
    std::int64_t generation_ = 0;
    bool isShutDown_ = false;

    // Announce a change a snapshot made inside a throttle window at the window's end.
    QTimer versionTimer_;
    QTimer instancesTimer_;
    bool versionPending_ = false;
    bool instancesPending_ = false;

    std::chrono::nanoseconds longestDrainSlice_ {};

    // Folder listings are read here, never on the interface thread: a huge folder or a stalled mount
    // must not stop the window. Several threads, so one stalled folder does not hold up the others.
    WorkerPool listingWorkers_ {QStringLiteral("Bytemere listings"), 4, WorkerPool::Teardown::leaveWorkInFlight};
    BackgroundWork listingWork_ {listingWorkers_, this}; // after the pool, so it goes first
};

} // namespace bytemere
