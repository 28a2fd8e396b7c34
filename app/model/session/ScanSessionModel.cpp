/*
 * Drives scans for the interface and folds what they deliver into one observed state on the main
 * thread. startScan cancels the old scan, swaps in pending heuristics and resets the tree; only
 * then is the runner told to stream or run one-shot. The runner calls back into handleEvent or
 * finishOneShot, and both reach applyDelta. applyDelta edits the SessionTree first, then the
 * InstanceIndex that looks into its nodes, then announces each changed property once. Removals go
 * through takeOutOfTree and afterTreeEdit under an Announcement, so freed nodes are released only
 * after the outermost edit has announced itself.
 */
#include "app/model/session/ScanSessionModel.h"

#include "app/model/desktop/ScanFolder.h"

#include "app/model/common/SetAndNotify.h"

#include <QSignalBlocker>

#include <algorithm>
#include <utility>
#include <variant>

namespace bytemere {

// Counts the edits under way on the session. The last one to end releases the tree's detached
// nodes, so nodes taken out during an edit stay valid while every signal it emitted runs,
// including signals that start another edit.
class ScanSessionModel::Announcement {
public:
    explicit Announcement(ScanSessionModel& session)
        : session_(session)
    {
        ++session_.announcements_;
    }
    ~Announcement()
    {
        // Only the outermost guard releases. For example, a removePath started from a
        // versionChanged handler of applyDelta takes the count from 2 to 1 and frees nothing; the
        // applyDelta guard then takes it to 0 and frees both edits' nodes.
        if (--session_.announcements_ == 0) {
            session_.tree_.releaseDetached();
        }
    }
    Q_DISABLE_COPY_MOVE(Announcement)

private:
    ScanSessionModel& session_;
};

// Members are built in declaration order. clock_ is set before version_, instancesVersion_ and
// runner_ take it, and an empty clock falls back to steady_clock::now. The runner gets its own
// shared copy of the heuristics.
ScanSessionModel::ScanSessionModel(HeuristicsDatabase heuristics, std::shared_ptr<const FileSystem> fileSystem,
    std::int64_t referenceDateSec, Clock clock, QObject* parent)
    : QObject(parent)
    , heuristics_(std::move(heuristics))
    , referenceDateSec_(referenceDateSec)
    , clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
    , listings_(tree_, fileSystem, this, [this] { emit listingsArrived(); })
    , version_(
          versionInterval, clock_, [this] { emit versionChanged(); },
          [this] { setScanPosition(progress_ ? std::optional<std::string>(progress_->recentBasePath) : std::nullopt); })
    , instancesVersion_(instancesInterval, clock_, [this] { emit instancesVersionChanged(); })
    , runner_(this, std::move(fileSystem), std::make_shared<const HeuristicsDatabase>(heuristics_), clock_,
          drainSliceBudget,
          ScanRunner::Handlers {
              [this](ScanEvent event) { handleEvent(std::move(event)); },
              [this] { setIsScanning(false); },
              [this](ScanResult result) { finishOneShot(std::move(result)); },
              [this] {
                  // The clock is read once, so both counters are asked about the same instant.
                  const ThrottledCounter::TimePoint now = clock_();
                  return version_.bumpsAt(now) || instancesVersion_.bumpsAt(now);
              },
          })
{
}

// shutdown returns at once when it already ran, so an explicit shutdown before destruction makes
// this call do nothing.
ScanSessionModel::~ScanSessionModel()
{
    shutdown();
}

// Built fresh on every call. Apart from referenceDateSec, every field is a constant: the 1 MiB
// threshold, the default package extensions and exclusions, staying on one mount, and eight reader
// threads.
ScanOptions ScanSessionModel::scanOptions() const
{
    ScanOptions options;
    options.notableFileThreshold = notableFileThreshold;
    options.packageExtensions = ScanOptions::defaultPackageExtensions();
    options.crossMountBoundaries = false;
    options.referenceDateSec = referenceDateSec_;
    options.excludedPaths = ScanOptions::defaultExcludedPaths();
    options.priority = TaskPriority::userInitiated;
    options.readerThreads = 8;
    return options;
}

// --- Lifecycle

void ScanSessionModel::startScan(const std::string& path)
{
    // cancel stops the old scan's later events before reset empties the tree. Pending heuristics
    // are swapped in before the new scan starts, so it runs with them. The requested path is set
    // after reset, because reset clears it.
    cancel();
    applyPendingHeuristics();
    reset();
    setRequestedPath(path);
    setIsScanning(true);
    runner_.reapWorkers();
}

void ScanSessionModel::scan(const std::string& path)
{
    // After shutdown no scan starts; the session stays empty.
    if (isShutDown_) {
        return;
    }
    startScan(path);
    runner_.startStreaming(path, scanOptions());
}

void ScanSessionModel::scanWithCompletion(const std::string& path, std::function<void()> completion)
{
    if (isShutDown_) {
        return;
    }
    startScan(path);
    // Stored after startScan, whose cancel has already dropped any previous one-shot completion
    // without calling it.
    oneShotCompletion_ = std::move(completion);
    runner_.startOneShot(path, scanOptions());
}

void ScanSessionModel::cancel()
{
    // Dropping the completion here means a cancelled one-shot scan never calls it. The tree,
    // summary and requested path are kept.
    runner_.cancel();
    oneShotCompletion_ = nullptr;
    setIsScanning(false);
    setScanPosition(std::nullopt);
}

void ScanSessionModel::reset()
{
    // Both are read before clearing, so rootChanged and nodesByIDChanged go out only when there
    // was something to lose. Resetting an empty session sends neither.
    const bool hadNodes = tree_.nodeCount() != 0;
    const bool hadRoot = tree_.root() != nullptr;
    // The listings and instances look into the nodes: they go first.
    listings_.clear();
    instances_.clear();
    tree_.clear();
    if (hadRoot) {
        emit rootChanged();
    }
    setProgress(std::nullopt);
    setScanPosition(std::nullopt);
    setSummary(std::nullopt);
    setCategoryTotals(CategoryTotals {});
    setInaccessibleCount(0);
    instancesVersion_.restartWindow();
    setRequestedPath(std::nullopt);
    setFailureMessage(std::nullopt);
    // Bumped on every reset, even an empty one, so caches keyed on folder ids and version, which
    // restart, cannot match an earlier scan.
    ++scanIdentity_;
    emit scanIdentityChanged();
    if (hadNodes) {
        emit nodesByIDChanged();
    }
    version_.zero();
}

void ScanSessionModel::shutdown()
{
    // Runs at most once. The blocker silences every signal of cancel and reset. The runner is shut
    // down before reset, so the cleared tree is the last state.
    if (isShutDown_) {
        return;
    }
    isShutDown_ = true;
    const QSignalBlocker blocker(this);
    cancel();
    runner_.shutdown();
    reset();
}

void ScanSessionModel::applyPendingHeuristics()
{
    // Without a pending database nothing changes. Otherwise the pending database becomes the
    // current one, and the runner's engine is given a new shared copy of it.
    if (!pendingHeuristics_) {
        return;
    }
    heuristics_ = std::move(*pendingHeuristics_);
    pendingHeuristics_.reset();
    runner_.replaceEngine(std::make_shared<const HeuristicsDatabase>(heuristics_));
    emit pendingHeuristicsChanged();
    emit heuristicsChanged();
    emit engineChanged();
}

void ScanSessionModel::setPendingHeuristics(std::optional<HeuristicsDatabase> database)
{
    // Notifies when the old or the new value is present, so nullopt over nullopt stays silent. One
    // database over another always notifies; the two are not compared.
    const bool changed = database.has_value() || pendingHeuristics_.has_value();
    pendingHeuristics_ = std::move(database);
    if (changed) {
        emit pendingHeuristicsChanged();
    }
}

void ScanSessionModel::setOnScanFinished(std::function<void()> callback)
{
    onScanFinished_ = std::move(callback);
}

// --- Events

void ScanSessionModel::handleEvent(ScanEvent event)
{
    // A summary ends a streaming scan. Both counters bump at once instead of waiting out their
    // windows, and onScanFinished runs after scanFinished is emitted.
    if (auto* delta = std::get_if<ScanDelta>(&event)) {
        applyDelta(*delta);
    } else if (auto* progress = std::get_if<ScanProgress>(&event)) {
        setProgress(std::move(*progress));
    } else if (auto* summary = std::get_if<ScanSummary>(&event)) {
        setSummary(*summary);
        setIsScanning(false);
        version_.bump();
        instancesVersion_.bump();
        setScanPosition(std::nullopt);
        emit scanFinished();
        if (onScanFinished_) {
            onScanFinished_();
        }
    } else if (auto* error = std::get_if<ScanError>(&event)) {
        applyFailure(*error);
    }
}

void ScanSessionModel::applyFailure(const ScanError& error)
{
    // Any failure ends the scan with its message. Only messages that start with cannotStatRoot are
    // looked into further; the rest of such a message is taken as the path.
    setIsScanning(false);
    version_.bump();
    setScanPosition(std::nullopt);
    setFailureMessage(error.message);
    if (!error.message.starts_with(cannotStatRoot)) {
        return;
    }
    // "No longer on disk" is right only for a root that is gone: one that is now a file, or behind a
    // folder the user cannot enter, says so once the disk has answered.
    rootCheck_.run([path = error.message.substr(cannotStatRoot.size())](
                       const BackgroundWork::Ticket&) { return platform::rootProblem(path); },
        [this, message = error.message](const std::optional<std::string>& problem) {
            // The answer replaces the message only if that message is still the current one. A
            // reset or a later failure in the meantime is not overwritten.
            if (problem && failureMessage_ == message) {
                setFailureMessage(*problem);
            }
        });
}

void ScanSessionModel::finishOneShot(ScanResult result)
{
    // The generation is read and the completion moved into a local before the result is applied.
    // If onScanFinished starts a newer scan inside applyResult, this call leaves isScanning and
    // the completion alone.
    const std::int64_t generation = runner_.generation();
    std::function<void()> completion = std::move(oneShotCompletion_);
    oneShotCompletion_ = nullptr;
    if (result.error) {
        // A root that cannot be read is a failure to show, not an empty success.
        applyFailure(*result.error);
    } else {
        applyResult(std::move(result));
        if (runner_.generation() != generation) {
            return; // onScanFinished started another scan
        }
        setIsScanning(false);
    }
    if (completion) {
        completion();
    }
}

void ScanSessionModel::applyResult(ScanResult result)
{
    // Repackages a whole one-shot result as a single delta, so it takes the same applyDelta path
    // as streamed snapshots.
    ScanDelta delta;
    delta.newDirectories = std::move(result.directories);
    delta.updatedAggregates.reserve(result.aggregates.size());
    // Ascending folder ids: the same order on every run.
    std::vector<std::uint32_t> ids;
    ids.reserve(result.aggregates.size());
    for (const auto& [id, aggregate] : result.aggregates) {
        ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    for (std::uint32_t id : ids) {
        // Each id came from the map itself, so at() finds it. For example, keys 7, 2, 5 give
        // aggregates in the order 2, 5, 7.
        delta.updatedAggregates.push_back(std::move(result.aggregates.at(id)));
    }
    delta.notableFiles = std::move(result.notableFiles);
    applyDelta(delta);
    // Unlike a streamed summary, this does not clear isScanning; finishOneShot does that after
    // checking the generation.
    setSummary(result.summary);
    emit scanFinished();
    if (onScanFinished_) {
        onScanFinished_();
    }
}

void ScanSessionModel::applyDelta(const ScanDelta& delta)
{
    // The announcement is declared before the blocker, so it is destroyed after the signals at the
    // end have run. Nodes that dropVanishedFolder detached stay alive while views react.
    const Announcement announcement(*this);
    // Setters called during the edit emit nothing. Their changes are found by comparing with the
    // values saved below and are sent after unblocking.
    QSignalBlocker blockUntilWhole(this);
    const DirNode* rootBefore = tree_.root();
    const CategoryTotals totalsBefore = categoryTotals_;
    const qint64 inaccessibleBefore = inaccessibleCount_;
    const qint64 versionBefore = version_.value();
    const qint64 instancesBefore = instancesVersion_.value();
    const std::optional<std::string> positionBefore = scanPosition_;

    bool nodesChanged = tree_.addFolders(delta.newDirectories);
    tree_.applyAggregates(delta.updatedAggregates);
    // After every aggregate is in, so ancestors already carry this delta's recognizers.
    for (const DirAggregate& aggregate : delta.updatedAggregates) {
        instances_.updateRuleInstance(aggregate, tree_, heuristics_);
    }
    instances_.addNotableFiles(delta.notableFiles);
    // Last: a folder deleted before the scan could read it may have come in this same delta.
    std::vector<std::string> vanished;
    for (const std::uint32_t id : delta.removedDirectories) {
        if (std::optional<SessionTree::RemovedFolder> removed = tree_.dropVanishedFolder(id)) {
            instances_.forgetFolder(*removed);
            vanished.push_back(std::move(removed->path));
            nodesChanged = true;
        }
    }
    // Recounted from the tree rather than adjusted, so folders added and dropped in the same delta
    // are both reflected.
    setInaccessibleCount(static_cast<qint64>(tree_.inaccessibleIDs().size()));
    // Category totals follow the root; without a root they keep their last value.
    if (tree_.root() != nullptr) {
        setCategoryTotals(tree_.root()->bytesByCategory());
    }
    // Without vanished folders, each counter bumps only if its window allows; a change held back
    // is announced at the window's end.
    if (vanished.empty()) {
        const ThrottledCounter::TimePoint now = clock_();
        version_.bumpThrottled(now);
        instancesVersion_.bumpThrottled(now);
    } else {
        // Views that hold folders rebuild in this turn, not at the end of a window.
        listings_.forgetRemovedFolders();
        version_.bump();
        instancesVersion_.bump();
    }

    // Each property is compared once with its saved value, so a version that went from 4 to 5
    // sends a single versionChanged however many setters ran.
    blockUntilWhole.unblock();
    // One notification per property for the whole delta, once the tree is whole again.
    if (nodesChanged) {
        emit nodesByIDChanged();
    }
    if (!vanished.empty()) {
        emit foldersVanished(vanished);
    }
    if (tree_.root() != rootBefore) {
        emit rootChanged();
    }
    if (categoryTotals_ != totalsBefore) {
        emit categoryTotalsChanged();
    }
    if (inaccessibleCount_ != inaccessibleBefore) {
        emit inaccessibleCountChanged();
    }
    if (scanPosition_ != positionBefore) {
        emit scanPositionChanged();
    }
    if (version_.value() != versionBefore) {
        emit versionChanged();
    }
    if (instancesVersion_.value() != instancesBefore) {
        emit instancesVersionChanged();
    }
}

// --- Setters

void ScanSessionModel::setIsScanning(bool value)
{
    setAndNotify(this, isScanning_, value, &ScanSessionModel::isScanningChanged);
}

void ScanSessionModel::setProgress(std::optional<ScanProgress> value)
{
    setAndNotify(this, progress_, std::move(value), &ScanSessionModel::progressChanged);
}

void ScanSessionModel::setSummary(std::optional<ScanSummary> value)
{
    setAndNotify(this, summary_, value, &ScanSessionModel::summaryChanged);
}

void ScanSessionModel::setScanPosition(std::optional<std::string> value)
{
    setAndNotify(this, scanPosition_, std::move(value), &ScanSessionModel::scanPositionChanged);
}

void ScanSessionModel::setCategoryTotals(const CategoryTotals& value)
{
    setAndNotify(this, categoryTotals_, value, &ScanSessionModel::categoryTotalsChanged);
}

void ScanSessionModel::setInaccessibleCount(qint64 value)
{
    setAndNotify(this, inaccessibleCount_, value, &ScanSessionModel::inaccessibleCountChanged);
}

void ScanSessionModel::setRequestedPath(std::optional<std::string> value)
{
    setAndNotify(this, requestedPath_, std::move(value), &ScanSessionModel::requestedPathChanged);
}

void ScanSessionModel::setFailureMessage(std::optional<std::string> value)
{
    setAndNotify(this, failureMessage_, std::move(value), &ScanSessionModel::failureMessageChanged);
}

// --- Queries

std::optional<CategoryInstance> ScanSessionModel::fileInstanceForPath(std::string_view path) const
{
    // A notable file from the scan is preferred. A listing is consulted only when the index has
    // none for the path, and a null listing means not found.
    if (const CategoryInstance* file = instances_.notableFile(path)) {
        return *file;
    }
    if (const FolderListingCache::ListedFile listed = listings_.listedFile(path); listed.listing != nullptr) {
        return listed.file();
    }
    return std::nullopt;
}

std::int64_t ScanSessionModel::fileModifiedSec(std::string_view path) const
{
    // fileMeta is keyed by std::string, so a key is built on each call. The final 0 also stands
    // for a file neither source knows.
    if (const auto found = instances_.fileMeta().find(std::string(path)); found != instances_.fileMeta().end()) {
        return found->second.modifiedSec;
    }
    if (const FolderListingCache::ListedFile listed = listings_.listedFile(path); listed.listing != nullptr) {
        return listed.modifiedSec();
    }
    return 0;
}

// The cached list is keyed on scanIdentity and version together, because version restarts with
// each scan.
SharedFileList ScanSessionModel::filesInFolder(const DirNode& node)
{
    // Follows the tree's version: a folder's large files change with its sizes.
    return instances_.filesInFolder(node.id(), {scanIdentity_, version_.value()});
}

InstanceList ScanSessionModel::instancesForRule(const std::string& ruleID)
{
    InstanceList list = instances_.instancesForRule(ruleID, isScanning_);
    // Every round runs, in order, so the worker's copy takes in every change; only the newest round's
    // list comes back, and it is announced as a version of the instances.
    for (InstanceIndex::ListWork& work : instances_.takeListWork()) {
        // The maker is moved out of the work item, so the item itself can be carried into the
        // reply while the maker runs on the worker.
        std::function<std::optional<InstanceList>()> make = std::exchange(work.make, {});
        listWork_.runToEnd([make = std::move(make)] { return make(); },
            [this, work = std::move(work)](std::optional<InstanceList> made) {
                // acceptList decides whether this round's list is kept; only a kept list bumps
                // instancesVersion, throttled like a snapshot.
                if (made && instances_.acceptList(work, std::move(*made))) {
                    instancesVersion_.bumpThrottled(clock_());
                }
            });
    }
    return list;
}

std::vector<CategoryInstance> ScanSessionModel::instancesInCategory(FileCategory category) const
{
    return instances_.instancesInCategory(category);
}

ScanSessionModel::FolderListingAnswer ScanSessionModel::folderListing(const DirNode& node)
{
    // A folder the running scan has not measured is not read: its own bytes change with every snapshot.
    const bool mayRead = !isScanning_ || node.flags().contains(NodeFlags::measured);
    return listings_.listing(node, mayRead, heuristics_, runner_.engine().classifier());
}

bool ScanSessionModel::isLargerCategory(FileCategory first, FileCategory second) const
{
    // Indexed by the category's enum value. Equal totals answer false in both orders.
    return categoryTotals_[static_cast<std::size_t>(first)] > categoryTotals_[static_cast<std::size_t>(second)];
}

// --- Tree edits

bool ScanSessionModel::removeFile(const std::string& path)
{
    // Notable files are looked up first. Otherwise the file must be in a listing, which supplies
    // its size, category, modification time (turned into a stratum) and folder.
    std::optional<InstanceIndex::RemovedFile> removed = instances_.removeNotableFile(path);
    if (!removed) {
        const FolderListingCache::ListedFile listed = listings_.listedFile(path);
        if (listed.listing == nullptr) {
            return false;
        }
        // Taking the path out of the tree (removedPaths) hides it from every listing lookup after this.
        removed = InstanceIndex::RemovedFile {listed.file().bytes, listed.file().category,
            stratumFor(referenceDateSec_, listed.modifiedSec()), listed.folderID};
    }
    // One file's worth: its bytes and a count of 1. For example, a 3 MB file takes 3 MB off the
    // total, off its category slot and off its stratum slot of every folder upwards.
    SessionTree::Subtraction amount {removed->bytes, 1, {}, {}};
    amount.categories[static_cast<std::size_t>(removed->category)] = removed->bytes;
    amount.strata[static_cast<std::size_t>(removed->stratum)] = removed->bytes;
    // If the tree no longer knows the folder id, nothing is subtracted, yet the call still answers
    // true.
    if (DirNode* folder = tree_.nodeForID(removed->folderID)) {
        const std::int64_t ownBytesBefore = folder->ownBytes();
        tree_.subtractUpwards(folder, amount, true);
        instances_.followTotalsUpwards(folder);
        listings_.fileRemoved(*folder, path, ownBytesBefore);
    }
    return true;
}

bool ScanSessionModel::takeOutOfTree(const std::string& requested)
{
    // Callers often pass a node's own path, which removing that node frees.
    const std::string path = requested;
    if (DirNode* node = tree_.nodeForPath(path)) {
        DirNode* parent = node->parent();
        if (parent == nullptr) {
            return false; // the scan's root stays
        }
        // removeFolder detaches the node and hands back what the index must forget. Totals are
        // then followed upwards from the parent, which is still in the tree.
        instances_.forgetFolder(tree_.removeFolder(node));
        instances_.followTotalsUpwards(parent);
        emit nodesByIDChanged();
    } else if (!removeFile(path)) {
        return false;
    }
    // Folder and file paths alike are marked removed.
    tree_.markRemoved(path);
    return true;
}

bool ScanSessionModel::removePath(const std::string& path)
{
    // The announcement keeps a removed folder's nodes alive until the bumps of afterTreeEdit have
    // been announced.
    const Announcement announcement(*this);
    if (!takeOutOfTree(path)) {
        return false;
    }
    listings_.forgetRemovedFolders();
    afterTreeEdit();
    return true;
}

std::size_t ScanSessionModel::removePaths(const std::vector<std::string>& paths)
{
    const Announcement announcement(*this);
    // All removals run inside one batch of the index. afterTreeEdit runs only when at least one
    // path was taken out, so a call whose paths all fail bumps nothing.
    instances_.beginRemovalBatch();
    std::size_t removed = 0;
    for (const std::string& path : paths) {
        removed += takeOutOfTree(path) ? 1 : 0;
    }
    instances_.endRemovalBatch();
    if (removed > 0) {
        listings_.forgetRemovedFolders();
        afterTreeEdit();
    }
    return removed;
}

void ScanSessionModel::afterTreeEdit()
{
    // The summary's totals are refreshed from the root so they agree with the subtraction, as are
    // the category totals and the inaccessible count. Both counters then bump at once,
    // unthrottled.
    listings_.editListings();
    setInaccessibleCount(static_cast<qint64>(tree_.inaccessibleIDs().size()));
    if (const DirNode* root = tree_.root()) {
        setCategoryTotals(root->bytesByCategory());
        if (summary_) {
            ScanSummary updated = *summary_;
            updated.totalBytes = root->totalBytes();
            updated.totalCount = root->totalCount();
            setSummary(updated);
        }
    }
    version_.bump();
    instancesVersion_.bump();
}

} // namespace bytemere
