// The scan as the interface sees it: starts and cancels scans, applies their events on the main
// thread to a tree of DirNode folders with recognizer and notable-file instances, and answers the
// views' lookups on that tree.
#pragma once

#include "app/model/common/WorkerPool.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/FileList.h"
#include "app/model/session/FolderListingCache.h"
#include "app/model/session/InstanceIndex.h"
#include "app/model/session/InstanceList.h"
#include "app/model/session/ScanRunner.h"
#include "app/model/session/SessionTree.h"
#include "app/model/session/ThrottledCounter.h"
#include "core/scan/FileSystem.h"
#include "core/scan/ScanEngine.h"
#include "core/scan/ScanEvent.h"
#include "core/scan/ScanOptions.h"
#include "core/scan/ScanResult.h"
#include "core/taxonomy/CategoryInstance.h"
#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/HeuristicsDatabase.h"
#include "core/taxonomy/Stratum.h"

#include <QObject>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace bytemere {

// Lives on the main thread, like every DirNode of its tree; no member is called from another thread.
// A facade over the pieces that do the work: the ScanRunner (threads, draining, generation), the
// SessionTree (the folders and their edits), the InstanceIndex (recognizer and notable-file lookups)
// and the FolderListingCache (files read on demand); it keeps the observed state and its signals.
//
// Two counters announce changes: `version` (the tree) and `instancesVersion` (recognizer folder and
// notable-file instances). Snapshots bump them at most every 0.25 s and 1 s, read from the injected
// monotonic clock; a change held back inside a window is announced by a timer at the window's end. A
// snapshot that takes folders out of the tree bumps both at once, as a removal does: the nodes of folders
// taken out are freed only after the change was announced, so every view lets go of them first.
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

    using FileMeta = InstanceIndex::FileMeta;
    // A folder's files as far as a listing has read them; listingsArrived() follows a pending answer.
    using FolderListingAnswer = FolderListingCache::Answer;

    // Minimum spacing of snapshot-driven bumps of `version` and `instancesVersion`.
    static constexpr std::chrono::milliseconds versionInterval {250};
    static constexpr std::chrono::milliseconds instancesInterval {1000};
    // Work done on the main thread per turn of its event loop while draining a scan's events. What
    // comes right after a slice (a click, an answer from a worker, the repaint) fits in the same frame.
    static constexpr std::chrono::milliseconds drainSliceBudget {3};
    // Files of at least this size are the large files of a folder.
    static constexpr std::int64_t notableFileThreshold = 1048576;

    // `fileSystem` serves scans and listings; `referenceDateSec` is the present of the age bands;
    // `clock` is read for the throttles and the drain budget (the steady clock when empty).
    ScanSessionModel(HeuristicsDatabase heuristics, std::shared_ptr<const FileSystem> fileSystem,
        std::int64_t referenceDateSec, Clock clock = {}, QObject* parent = nullptr);
    // Stops every scan without waiting for one (see shutdown).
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
    // Stops every scan and drops everything it would still deliver. Never waits for a scan: threads
    // stuck in a read (a stalled mount) are left to end on their own, owning what they touch; threads
    // that have ended are joined. Called at exit before the model goes away; the session is empty
    // afterwards and starts no scan any more.
    void shutdown();

    // --- Observed state

    [[nodiscard]] DirNode* root() const noexcept { return tree_.root(); }
    [[nodiscard]] bool hasRoot() const noexcept { return tree_.root() != nullptr; }
    [[nodiscard]] bool isScanning() const noexcept { return isScanning_; }
    [[nodiscard]] const std::optional<ScanProgress>& progress() const noexcept { return progress_; }
    [[nodiscard]] const std::optional<ScanSummary>& summary() const noexcept { return summary_; }
    [[nodiscard]] qint64 version() const noexcept { return version_.value(); }
    // Where the walk was working at the last snapshot-driven tree bump.
    [[nodiscard]] const std::optional<std::string>& scanPosition() const noexcept { return scanPosition_; }
    [[nodiscard]] qint64 instancesVersion() const noexcept { return instancesVersion_.value(); }
    [[nodiscard]] const CategoryTotals& categoryTotals() const noexcept { return categoryTotals_; }
    [[nodiscard]] qint64 inaccessibleCount() const noexcept { return inaccessibleCount_; }
    [[nodiscard]] quint64 scanIdentity() const noexcept { return scanIdentity_; }
    // How many nodes the tree holds, unlinked ones included.
    [[nodiscard]] std::size_t nodeCount() const noexcept { return tree_.nodeCount(); }
    // Calls `visit` with every node of the tree, unlinked ones included, in the order of their ids.
    template <typename Visit>
    void forEachNode(Visit&& visit) const
    {
        tree_.forEachNode(std::forward<Visit>(visit));
    }
    // The node with this id; nullptr when there is none.
    [[nodiscard]] DirNode* nodeForID(std::uint32_t id) const { return tree_.nodeForID(id); }
    [[nodiscard]] const HeuristicsDatabase& heuristics() const noexcept { return heuristics_; }
    // The engine of the current scans; its cancel() stops the walk and lets the scan finish with its
    // partial tree (the status footer's "Stop").
    [[nodiscard]] ScanEngine& engine() const noexcept { return runner_.engine(); }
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
        return instances_.ruleDirInstances();
    }
    [[nodiscard]] const std::vector<CategoryInstance>& fileInstances() const noexcept
    {
        return instances_.fileInstances();
    }
    [[nodiscard]] const std::unordered_map<std::string, FileMeta>& fileMeta() const noexcept
    {
        return instances_.fileMeta();
    }
    [[nodiscard]] const std::set<std::uint32_t>& inaccessibleIDs() const noexcept { return tree_.inaccessibleIDs(); }
    [[nodiscard]] const std::set<std::string, std::less<>>& removedPaths() const noexcept
    {
        return tree_.removedPaths();
    }

    // The longest stretch of event handling done in one turn of the event loop since construction.
    [[nodiscard]] std::chrono::nanoseconds longestDrainSlice() const noexcept { return runner_.longestDrainSlice(); }

    // --- Queries

    // The folder node at exactly `path`, reachable from the root; nullptr when none.
    [[nodiscard]] DirNode* nodeForPath(std::string_view path) const { return tree_.nodeForPath(path); }
    // The notable file at `path`, else the file of an on-demand listing at `path`.
    [[nodiscard]] std::optional<CategoryInstance> fileInstanceForPath(std::string_view path) const;
    // The modification time the scan or a listing read for the file at `path`; 0 when it knows none.
    [[nodiscard]] std::int64_t fileModifiedSec(std::string_view path) const;
    // The notable files of at least 1 MiB directly in `node`, largest first; never null. Shared, and
    // the same list until `version` changes.
    [[nodiscard]] SharedFileList filesInFolder(const DirNode& node);
    // The folder instances of a recognizer followed by its files outside them, largest first; the same
    // shared list for as long as they stay as they are.
    [[nodiscard]] InstanceList instancesForRule(const std::string& ruleID);
    // The outermost folder instances of a category and its files outside them, largest first.
    [[nodiscard]] std::vector<CategoryInstance> instancesInCategory(FileCategory category) const;
    // The nodes of the folders that could not be read, by path.
    [[nodiscard]] std::vector<DirNode*> unreadableFolders() const { return tree_.unreadableFolders(); }
    // The files directly in `node`, largest first, as a worker read them; never waits for the disk. A
    // listing is kept while the folder's own bytes stay the same; a folder without a valid one is read
    // now and answers pending until it is in. A folder the running scan has not measured is not read:
    // its own bytes change with every snapshot. An unreadable folder answers null files, not pending.
    [[nodiscard]] FolderListingAnswer folderListing(const DirNode& node);
    // Whether listings asked for are still being read or not yet announced.
    [[nodiscard]] bool isListing() const noexcept { return listings_.isListing(); }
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
    // The scan found these folders gone and took them out of the tree, each with all it held; sent
    // before the change of `version` that announces it.
    void foldersVanished(const std::vector<std::string>& paths);

private:
    void startScan(const std::string& path);
    void finishOneShot(ScanResult result);
    void applyPendingHeuristics();
    void applyFailure(const ScanError& error);

    // Setters that notify only on change.
    void setIsScanning(bool value);
    void setProgress(std::optional<ScanProgress> value);
    void setSummary(std::optional<ScanSummary> value);
    void setScanPosition(std::optional<std::string> value);
    void setCategoryTotals(const CategoryTotals& value);
    void setInaccessibleCount(qint64 value);
    void setRequestedPath(std::optional<std::string> value);
    void setFailureMessage(std::optional<std::string> value);

    // Frees the nodes of the folders taken out of the tree when the outermost edit under way has
    // announced itself (a view may start another edit from a signal of the first).
    class Announcement;
    friend class Announcement;

    // removePath without announcing the change.
    [[nodiscard]] bool takeOutOfTree(const std::string& path);
    [[nodiscard]] bool removeFile(const std::string& path);
    void afterTreeEdit();

    // Observed state.
    bool isScanning_ = false;
    std::optional<ScanProgress> progress_;
    std::optional<ScanSummary> summary_;
    std::optional<std::string> scanPosition_;
    std::function<void()> onScanFinished_;
    CategoryTotals categoryTotals_ {};
    qint64 inaccessibleCount_ = 0;
    quint64 scanIdentity_ = 0;
    std::optional<std::string> requestedPath_;
    std::optional<std::string> failureMessage_;

    HeuristicsDatabase heuristics_;
    std::optional<HeuristicsDatabase> pendingHeuristics_;
    const std::int64_t referenceDateSec_;
    const Clock clock_;
    std::function<void()> oneShotCompletion_;
    bool isShutDown_ = false;
    int announcements_ = 0;

    SessionTree tree_;
    InstanceIndex instances_ {notableFileThreshold};
    FolderListingCache listings_;
    ThrottledCounter version_;
    ThrottledCounter instancesVersion_;
    ScanRunner runner_;
    // Why a root that failed is unreadable, looked at off the interface thread.
    WorkerPool rootChecks_ {QStringLiteral("Bytemere root check"), 1, WorkerPool::Teardown::leaveWorkInFlight};
    BackgroundWork rootCheck_ {rootChecks_, this}; // after the pool, so it goes first
    // Makes the lists of recognizers with many instances, one round after another (see InstanceIndex).
    WorkerPool lists_ {QStringLiteral("Bytemere lists"), 1, WorkerPool::Teardown::leaveWorkInFlight};
    BackgroundWork listWork_ {lists_, this};
};

} // namespace bytemere
