#include "app/model/session/ScanSessionModel.h"

#include "app/model/common/SetAndNotify.h"
#include "core/scan/FolderListing.h"
#include "core/taxonomy/PathBytes.h"

#include <QMetaObject>

#include <algorithm>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <variant>

namespace bytemere {

// Lets a scan's threads ask the session to come back to the main thread. The session clears
// `target` (under the mutex) when the scan is cancelled or the session goes away, so a thread never
// posts to a session that no longer wants it; a call already posted dies with the session.
struct ScanSessionModel::Waker {
    std::mutex mutex;
    ScanSessionModel* target = nullptr;

    // Queues call(session) on the main thread, unless the session has let go of this waker.
    template <typename Call>
    void post(Call call)
    {
        std::lock_guard lock(mutex);
        if (target != nullptr) {
            QMetaObject::invokeMethod(
                target, [session = target, call = std::move(call)] { call(session); }, Qt::QueuedConnection);
        }
    }
    void detach()
    {
        std::lock_guard lock(mutex);
        target = nullptr;
    }
};

// One streaming scan being consumed: its stream, its tag and the way back to the main thread.
struct ScanSessionModel::StreamingRun {
    StreamingRun(EventStream events, std::int64_t generation)
        : stream(std::move(events))
        , tag(generation)
    {
    }
    EventStream stream;
    std::int64_t tag = 0;
    std::shared_ptr<Waker> waker;
    bool drainPosted = false;
};

namespace {

using TimePoint = std::chrono::steady_clock::time_point;

// Hashes and texts of a set of folder paths, for PathBytes::hasAncestor.
struct PathSet {
    std::unordered_set<std::uint64_t> hashes;
    std::unordered_set<std::string_view> paths;

    void insert(std::string_view path)
    {
        hashes.insert(PathBytes::hash(path));
        paths.insert(path);
    }
    [[nodiscard]] bool hasAncestorOf(std::string_view path) const
    {
        return PathBytes::hasAncestor(path, hashes, paths);
    }
};

void sortLargestFirst(std::vector<CategoryInstance>& instances)
{
    std::stable_sort(instances.begin(), instances.end(),
        [](const CategoryInstance& a, const CategoryInstance& b) { return a.bytes > b.bytes; });
}

std::int64_t clampedDifference(std::int64_t value, std::int64_t minus)
{
    std::int64_t result = 0;
    if (__builtin_sub_overflow(value, minus, &result)) {
        return minus < 0 ? value : 0;
    }
    return std::max<std::int64_t>(result, 0);
}

std::int32_t clampedDifference(std::int32_t value, std::int64_t minus)
{
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(clampedDifference(static_cast<std::int64_t>(value), minus), 0, INT32_MAX));
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

ScanSessionModel::ScanSessionModel(HeuristicsDatabase heuristics, std::shared_ptr<const FileSystem> fileSystem,
    std::int64_t referenceDateSec, Clock clock, QObject* parent)
    : QObject(parent)
    , heuristics_(std::move(heuristics))
    , fileSystem_(std::move(fileSystem))
    , referenceDateSec_(referenceDateSec)
    , clock_(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }))
    , engine_(std::make_unique<ScanEngine>(fileSystem_, std::make_shared<const HeuristicsDatabase>(heuristics_)))
{
    versionTimer_.setSingleShot(true);
    instancesTimer_.setSingleShot(true);
    connect(&versionTimer_, &QTimer::timeout, this, [this] {
        if (versionPending_) {
            bumpVersion();
            setScanPosition(progress_ ? std::optional<std::string>(progress_->recentBasePath) : std::nullopt);
            lastVersionBump_ = clock_();
        }
    });
    connect(&instancesTimer_, &QTimer::timeout, this, [this] {
        if (instancesPending_) {
            bumpInstancesVersion();
            lastInstancesBump_ = clock_();
        }
    });
}

ScanSessionModel::~ScanSessionModel()
{
    shutdown();
}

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
    cancel();
    applyPendingHeuristics();
    reset();
    setRequestedPath(path);
    setIsScanning(true);
    reapWorkers();
}

void ScanSessionModel::scan(const std::string& path)
{
    if (isShutDown_) {
        return;
    }
    startScan(path);
    const std::int64_t tag = generation_;
    auto run = std::make_shared<StreamingRun>(engine_->events(path, scanOptions()), tag);
    run->waker = makeWaker();
    run_ = run;
    // Called on the scan's thread when the stream goes from empty to non-empty and when it ends.
    run->stream.setOnReady(
        [waker = run->waker, tag] { waker->post([tag](ScanSessionModel* session) { session->drain(tag); }); });
}

void ScanSessionModel::scanWithCompletion(const std::string& path, std::function<void()> completion)
{
    if (isShutDown_) {
        return;
    }
    startScan(path);
    const std::int64_t tag = generation_;
    oneShotWaker_ = makeWaker();
    oneShotCompletion_ = std::move(completion);
    // The walk starts here, so cancelling the engine reaches it at once; the worker only folds.
    EventStream stream = engine_->events(path, scanOptions());
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([stream = std::move(stream), waker = oneShotWaker_, tag, ended]() mutable {
        auto result = std::make_shared<ScanResult>(ScanEngine::fold(stream));
        waker->post([tag, result](ScanSessionModel* session) { session->finishOneShot(tag, std::move(*result)); });
        ended->store(true, std::memory_order_release);
    });
    workers_.push_back(Worker {std::move(thread), std::move(ended)});
}

void ScanSessionModel::cancel()
{
    ++generation_;
    engine_->cancel();
    detachWakers();
    if (run_) {
        run_->stream.terminate();
        run_.reset();
    }
    oneShotCompletion_ = nullptr;
    setIsScanning(false);
    setScanPosition(std::nullopt);
}

void ScanSessionModel::reset()
{
    const bool hadNodes = nodeCount_ != 0;
    // Drop every view into the nodes before the nodes themselves.
    nodesByPath_.clear();
    setRoot(nullptr);
    nodesByID_.clear();
    nodesByID_.shrink_to_fit();
    nodeCount_ = 0;
    ruleIDs_.clear();
    ruleDirInstances_.clear();
    fileInstances_.clear();
    fileIndex_.clear();
    fileMeta_.clear();
    filesByParent_.reset();
    folderListings_.clear();
    listingsInFlight_.clear();
    listingWork_.supersede();
    removedPaths_.clear();
    setProgress(std::nullopt);
    setScanPosition(std::nullopt);
    setSummary(std::nullopt);
    setCategoryTotals(CategoryTotals {});
    inaccessibleIDs_.clear();
    setInaccessibleCount(0);
    lastVersionBump_.reset();
    lastInstancesBump_.reset();
    versionTimer_.stop();
    instancesTimer_.stop();
    versionPending_ = false;
    instancesPending_ = false;
    ruleInstancesCache_.clear();
    ruleInstancesCacheKey_ = CacheKey {};
    dirInstancesByRule_.clear();
    fileInstancesByRule_.clear();
    setRequestedPath(std::nullopt);
    setFailureMessage(std::nullopt);
    ++scanIdentity_;
    emit scanIdentityChanged();
    if (hadNodes) {
        emit nodesByIDChanged();
    }
    if (version_ != 0) {
        version_ = 0;
        emit versionChanged();
    }
}

void ScanSessionModel::shutdown()
{
    if (isShutDown_) {
        return;
    }
    isShutDown_ = true;
    const QSignalBlocker blocker(this);
    cancel();
    listingWork_.supersede();
    for (const auto& retired : retiredEngines_) {
        retired->cancel();
    }
    for (Worker& worker : workers_) {
        worker.thread.join();
    }
    workers_.clear();
    // Destroying an engine joins its scan threads; a fresh one (which has started nothing) stays, so
    // engine() remains valid for whoever still holds the session.
    retiredEngines_.push_back(std::move(engine_));
    engine_ = std::make_unique<ScanEngine>(fileSystem_, std::make_shared<const HeuristicsDatabase>(heuristics_));
    retiredEngines_.clear();
    reset();
}

std::shared_ptr<ScanSessionModel::Waker> ScanSessionModel::makeWaker()
{
    auto waker = std::make_shared<Waker>();
    waker->target = this;
    return waker;
}

void ScanSessionModel::detachWakers()
{
    if (run_ && run_->waker) {
        run_->waker->detach();
    }
    if (oneShotWaker_) {
        oneShotWaker_->detach();
        oneShotWaker_.reset();
    }
}

void ScanSessionModel::reapWorkers()
{
    std::erase_if(workers_, [](Worker& worker) {
        if (!worker.ended->load(std::memory_order_acquire)) {
            return false;
        }
        worker.thread.join(); // it has returned already: this does not wait
        return true;
    });
}

void ScanSessionModel::applyPendingHeuristics()
{
    if (!pendingHeuristics_) {
        return;
    }
    heuristics_ = std::move(*pendingHeuristics_);
    pendingHeuristics_.reset();
    retiredEngines_.push_back(std::move(engine_));
    engine_ = std::make_unique<ScanEngine>(fileSystem_, std::make_shared<const HeuristicsDatabase>(heuristics_));
    emit pendingHeuristicsChanged();
    emit heuristicsChanged();
    emit engineChanged();
}

void ScanSessionModel::setPendingHeuristics(std::optional<HeuristicsDatabase> database)
{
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

// --- The event loop

void ScanSessionModel::drain(std::int64_t tag)
{
    // Held locally: a handler (onScanFinished) may start another scan, which drops run_.
    const std::shared_ptr<StreamingRun> run = run_;
    if (!run || run->tag != tag || generation_ != tag) {
        return;
    }
    run->drainPosted = false;
    const TimePoint start = clock_();
    std::vector<ScanEvent> batch;
    bool outOfTime = false;
    while (true) {
        batch.clear();
        if (run->stream.drain(batch, 1) == 0) {
            break;
        }
        handleEvent(std::move(batch.front()));
        if (generation_ != tag || run_ != run) {
            return; // cancelled or replaced from inside a handler
        }
        if (clock_() - start >= drainSliceBudget) {
            outOfTime = true;
            break;
        }
    }
    longestDrainSlice_ = std::max(longestDrainSlice_, std::chrono::nanoseconds(clock_() - start));
    if (outOfTime) {
        // The stream calls back only when it goes from empty to non-empty: come back for the rest.
        if (!run->drainPosted) {
            run->drainPosted = true;
            QMetaObject::invokeMethod(
                this, [this, tag] { drain(tag); }, Qt::QueuedConnection);
        }
        return;
    }
    if (run->stream.isFinished()) {
        streamEnded(tag);
    }
}

void ScanSessionModel::streamEnded(std::int64_t tag)
{
    if (generation_ != tag) {
        return;
    }
    setIsScanning(false);
}

void ScanSessionModel::handleEvent(ScanEvent event)
{
    if (auto* delta = std::get_if<ScanDelta>(&event)) {
        applyDelta(*delta);
    } else if (auto* progress = std::get_if<ScanProgress>(&event)) {
        setProgress(std::move(*progress));
    } else if (auto* summary = std::get_if<ScanSummary>(&event)) {
        setSummary(*summary);
        setIsScanning(false);
        bumpVersion();
        bumpInstancesVersion();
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
    setIsScanning(false);
    bumpVersion();
    setScanPosition(std::nullopt);
    setFailureMessage(error.message);
}

void ScanSessionModel::finishOneShot(std::int64_t tag, ScanResult result)
{
    if (generation_ != tag) {
        return;
    }
    std::function<void()> completion = std::move(oneShotCompletion_);
    oneShotCompletion_ = nullptr;
    oneShotWaker_.reset();
    if (result.error) {
        // A root that cannot be read is a failure to show, not an empty success.
        applyFailure(*result.error);
    } else {
        applyResult(std::move(result));
        if (generation_ != tag) {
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
        delta.updatedAggregates.push_back(std::move(result.aggregates.at(id)));
    }
    delta.notableFiles = std::move(result.notableFiles);
    applyDelta(delta);
    setSummary(result.summary);
    emit scanFinished();
    if (onScanFinished_) {
        onScanFinished_();
    }
}

// --- Applying a delta

void ScanSessionModel::indexSubtree(DirNode* node)
{
    std::vector<DirNode*> work {node};
    while (!work.empty()) {
        DirNode* next = work.back();
        work.pop_back();
        nodesByPath_.insert(next);
        work.insert(work.end(), next->children().begin(), next->children().end());
    }
}

DirNode* ScanSessionModel::nodeForID(std::uint32_t id) const
{
    return id < nodesByID_.size() ? nodesByID_[id].get() : nullptr;
}

void ScanSessionModel::linkNode(DirNode* node)
{
    if (!node->hasParentID_) {
        // A new root: what is reachable by path starts again from it.
        nodesByPath_.clear();
        setRoot(node);
        indexSubtree(node);
        return;
    }
    DirNode* parent = nodeForID(node->parentID_);
    if (parent == nullptr) {
        return; // stays unlinked for good
    }
    node->setParent(parent);
    parent->children_.push_back(node);
    if (nodesByPath_.contains(parent)) {
        nodesByPath_.insert(node);
    }
}

void ScanSessionModel::applyDelta(const ScanDelta& delta)
{
    QSignalBlocker blockUntilWhole(this);
    const DirNode* rootBefore = root_;
    const CategoryTotals totalsBefore = categoryTotals_;
    const qint64 inaccessibleBefore = inaccessibleCount_;
    const qint64 versionBefore = version_;
    const qint64 instancesBefore = instancesVersion_;
    const std::optional<std::string> positionBefore = scanPosition_;
    bool nodesChanged = false;

    for (const DirRecord& record : delta.newDirectories) {
        if (record.id >= nodesByID_.size()) {
            nodesByID_.resize(std::max<std::size_t>(record.id + 1, nodesByID_.size() + nodesByID_.size() / 2));
        } else if (nodesByID_[record.id]) {
            continue;
        }
        nodesByID_[record.id] = std::make_unique<DirNode>(record);
        ++nodeCount_;
        DirNode* added = nodesByID_[record.id].get();
        nodesChanged = true;
        linkNode(added);
    }

    for (const DirAggregate& aggregate : delta.updatedAggregates) {
        if (DirNode* node = nodeForID(aggregate.id)) {
            node->totalBytes_ = aggregate.totalBytes;
            node->totalCount_ = aggregate.totalCount;
            node->ownBytes_ = aggregate.ownBytes;
            node->newestMtimeSec_ = aggregate.newestMtimeSec;
            node->setBytesByCategory(aggregate.bytesByCategory);
            node->bytesByStratum_ = aggregate.bytesByStratum;
            node->ruleID_ = ruleIDs_.intern(aggregate.ruleID);
            node->flags_ = aggregate.flags;
        }
        if (aggregate.flags.contains(NodeFlags::inaccessible)) {
            inaccessibleIDs_.insert(aggregate.id);
        }
    }
    setInaccessibleCount(static_cast<qint64>(inaccessibleIDs_.size()));

    // After every aggregate is in, so ancestors already carry this delta's recognizers.
    for (const DirAggregate& aggregate : delta.updatedAggregates) {
        updateRuleInstance(aggregate);
    }

    for (const FileRecord& file : delta.notableFiles) {
        fileMeta_.insert_or_assign(file.path, FileMeta {file.parentID, file.stratum, file.modifiedSec});
        fileIndex_.try_emplace(file.path, fileInstances_.size());
        fileInstances_.push_back(CategoryInstance {
            file.path, file.name, file.allocatedBytes, file.category, file.safety, file.ruleID, false});
    }

    if (root_ != nullptr) {
        setCategoryTotals(root_->bytesByCategory());
    }

    const TimePoint now = clock_();
    announceVersionFromSnapshot(now);
    announceInstancesFromSnapshot(now);

    blockUntilWhole.unblock();
    // One notification per property for the whole delta, once the tree is whole again.
    if (nodesChanged) {
        emit nodesByIDChanged();
    }
    if (root_ != rootBefore) {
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
    if (version_ != versionBefore) {
        emit versionChanged();
    }
    if (instancesVersion_ != instancesBefore) {
        emit instancesVersionChanged();
    }
}

void ScanSessionModel::updateRuleInstance(const DirAggregate& aggregate)
{
    DirNode* node = nodeForID(aggregate.id);
    if (node == nullptr || !aggregate.ruleID) {
        return;
    }
    const HeuristicRule* rule = heuristics_.rule(*aggregate.ruleID);
    if (rule == nullptr) {
        return;
    }
    bool isInstance = true;
    if (rule->isRepresentingChildren()) {
        isInstance = node->parent_ != nullptr ? rule->matchesPathCriteria(node->parent_->path())
                                              : !rule->matchesPathCriteria(node->path());
    } else {
        for (const DirNode* ancestor = node->parent_; ancestor != nullptr; ancestor = ancestor->parent_) {
            if (ancestor->ruleID_ != nullptr && *ancestor->ruleID_ == *aggregate.ruleID) {
                isInstance = false;
                break;
            }
        }
    }
    if (!isInstance) {
        ruleDirInstances_.erase(aggregate.id);
        return;
    }
    const DirNode* named = rule->isRepresentingParent() && node->parent_ != nullptr ? node->parent_ : node;
    ruleDirInstances_.insert_or_assign(aggregate.id,
        CategoryInstance {named->path(), std::string(named->name()), aggregate.totalBytes, rule->category, rule->safety,
            aggregate.ruleID, true});
}

// --- Counters and setters

void ScanSessionModel::announceVersionFromSnapshot(TimePoint now)
{
    if (!lastVersionBump_ || now - *lastVersionBump_ > versionInterval) {
        versionTimer_.stop();
        bumpVersion();
        setScanPosition(progress_ ? std::optional<std::string>(progress_->recentBasePath) : std::nullopt);
        lastVersionBump_ = now;
        return;
    }
    versionPending_ = true;
    if (!versionTimer_.isActive()) {
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(*lastVersionBump_ + versionInterval - now);
        versionTimer_.start(std::max(remaining, std::chrono::milliseconds(0)) + std::chrono::milliseconds(1));
    }
}

void ScanSessionModel::announceInstancesFromSnapshot(TimePoint now)
{
    if (!lastInstancesBump_ || now - *lastInstancesBump_ > instancesInterval) {
        instancesTimer_.stop();
        bumpInstancesVersion();
        lastInstancesBump_ = now;
        return;
    }
    instancesPending_ = true;
    if (!instancesTimer_.isActive()) {
        const auto remaining
            = std::chrono::ceil<std::chrono::milliseconds>(*lastInstancesBump_ + instancesInterval - now);
        instancesTimer_.start(std::max(remaining, std::chrono::milliseconds(0)) + std::chrono::milliseconds(1));
    }
}

void ScanSessionModel::bumpVersion()
{
    // Every bump announces everything held back so far.
    versionPending_ = false;
    versionTimer_.stop();
    ++version_;
    emit versionChanged();
}

void ScanSessionModel::bumpInstancesVersion()
{
    instancesPending_ = false;
    instancesTimer_.stop();
    ++instancesVersion_;
    emit instancesVersionChanged();
}

void ScanSessionModel::setRoot(DirNode* root)
{
    setAndNotify(this, root_, root, &ScanSessionModel::rootChanged);
}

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

DirNode* ScanSessionModel::nodeForPath(std::string_view path) const
{
    if (root_ == nullptr) {
        return nullptr;
    }
    if (path == root_->path()) {
        return root_;
    }
    const std::string& rootPath = root_->path();
    const bool inside = rootPath == "/"
        ? startsWith(path, "/")
        : startsWith(path, rootPath) && path.size() > rootPath.size() && path[rootPath.size()] == '/';
    if (!inside) {
        return nullptr;
    }
    return nodesByPath_.find(path);
}

std::optional<CategoryInstance> ScanSessionModel::fileInstanceForPath(std::string_view path) const
{
    const std::string key(path);
    if (const auto found = fileIndex_.find(key); found != fileIndex_.end()) {
        return fileInstances_[found->second];
    }
    if (const FileInListing listed = listedFile(path); listed.listing != nullptr) {
        return (*listed.listing->files)[listed.position];
    }
    return std::nullopt;
}

std::int64_t ScanSessionModel::fileModifiedSec(std::string_view path) const
{
    const std::string key(path);
    if (const auto found = fileMeta_.find(key); found != fileMeta_.end()) {
        return found->second.modifiedSec;
    }
    if (const FileInListing listed = listedFile(path); listed.listing != nullptr) {
        return listed.listing->modifiedSec[listed.position];
    }
    return 0;
}

std::vector<CategoryInstance> ScanSessionModel::filesInFolder(const DirNode& node)
{
    const CacheKey key {scanIdentity_, version_};
    if (!filesByParent_ || filesByParentKey_ != key) {
        std::unordered_map<std::uint32_t, std::vector<CategoryInstance>> byParent;
        for (const CategoryInstance& instance : fileInstances_) {
            if (instance.bytes < notableFileThreshold) {
                continue; // notable only because a recognizer matched it
            }
            const auto meta = fileMeta_.find(instance.path);
            if (meta != fileMeta_.end()) {
                byParent[meta->second.parentID].push_back(instance);
            }
        }
        for (auto& [id, files] : byParent) {
            sortLargestFirst(files);
        }
        filesByParent_ = std::move(byParent);
        filesByParentKey_ = key;
    }
    const auto found = filesByParent_->find(node.id());
    return found == filesByParent_->end() ? std::vector<CategoryInstance> {} : found->second;
}

std::vector<CategoryInstance> ScanSessionModel::instancesForRule(const std::string& ruleID)
{
    const CacheKey key {scanIdentity_, instancesVersion_};
    if (ruleInstancesCacheKey_ != key) {
        ruleInstancesCache_.clear();
        dirInstancesByRule_.clear();
        fileInstancesByRule_.clear();
        for (const auto& [id, instance] : ruleDirInstances_) {
            dirInstancesByRule_[instance.ruleID.value_or(std::string())].push_back(instance);
        }
        for (const CategoryInstance& instance : fileInstances_) {
            fileInstancesByRule_[instance.ruleID.value_or(std::string())].push_back(instance);
        }
        ruleInstancesCacheKey_ = key;
    }
    if (const auto cached = ruleInstancesCache_.find(ruleID); cached != ruleInstancesCache_.end()) {
        return cached->second;
    }
    std::vector<CategoryInstance> result;
    PathSet folders;
    if (const auto dirs = dirInstancesByRule_.find(ruleID); dirs != dirInstancesByRule_.end()) {
        result = dirs->second;
        for (const CategoryInstance& folder : result) {
            folders.insert(folder.path);
        }
    }
    if (const auto files = fileInstancesByRule_.find(ruleID); files != fileInstancesByRule_.end()) {
        for (const CategoryInstance& file : files->second) {
            if (!folders.hasAncestorOf(file.path)) {
                result.push_back(file);
            }
        }
    }
    sortLargestFirst(result);
    return ruleInstancesCache_.emplace(ruleID, std::move(result)).first->second;
}

std::vector<CategoryInstance> ScanSessionModel::instancesInCategory(FileCategory category) const
{
    std::vector<const CategoryInstance*> folders;
    PathSet folderPaths;
    for (const auto& [id, instance] : ruleDirInstances_) {
        if (instance.category == category) {
            folders.push_back(&instance);
            folderPaths.insert(instance.path);
        }
    }
    std::vector<CategoryInstance> result;
    for (const CategoryInstance* folder : folders) {
        if (!folderPaths.hasAncestorOf(folder->path)) {
            result.push_back(*folder);
        }
    }
    for (const CategoryInstance& file : fileInstances_) {
        if (file.category == category && !folderPaths.hasAncestorOf(file.path)) {
            result.push_back(file);
        }
    }
    sortLargestFirst(result);
    return result;
}

std::vector<DirNode*> ScanSessionModel::unreadableFolders() const
{
    std::vector<DirNode*> nodes;
    for (std::uint32_t id : inaccessibleIDs_) {
        if (DirNode* node = nodeForID(id)) {
            nodes.push_back(node);
        }
    }
    std::sort(nodes.begin(), nodes.end(), [](const DirNode* a, const DirNode* b) { return a->path() < b->path(); });
    return nodes;
}

ScanSessionModel::FolderListingAnswer ScanSessionModel::folderListing(const DirNode& node)
{
    const auto cached = folderListings_.find(node.id());
    if (cached != folderListings_.end() && cached->second.ownBytes == node.ownBytes()) {
        return {cached->second.files, false};
    }
    if (isScanning_ && !node.flags().contains(NodeFlags::measured)) {
        return {};
    }
    const auto inFlight = listingsInFlight_.find(node.id());
    if (inFlight != listingsInFlight_.end() && inFlight->second == node.ownBytes()) {
        return {nullptr, true};
    }
    Classification folderClassification = Classification::unclassified();
    for (const DirNode* at = &node; at != nullptr; at = at->parent()) {
        if (at->ruleID()) {
            if (const HeuristicRule* rule = heuristics_.rule(*at->ruleID())) {
                folderClassification = rule->classification();
            }
            break;
        }
    }
    // Files taken out of the tree stay out of its listings, even while still on disk.
    std::string folderPath = node.path();
    const std::string prefix = folderPath == "/" ? folderPath : folderPath + "/";
    std::unordered_set<std::string> removedFiles;
    for (auto removed = removedPaths_.lower_bound(prefix);
         removed != removedPaths_.end() && startsWith(*removed, prefix); ++removed) {
        if (removed->find('/', prefix.size()) == std::string::npos) {
            removedFiles.insert(*removed);
        }
    }
    listingsInFlight_.insert_or_assign(node.id(), node.ownBytes());
    listingWork_.run(
        [folderPath = std::move(folderPath), fileSystem = fileSystem_, heuristics = heuristics_,
            folderClassification = std::move(folderClassification), removedFiles = std::move(removedFiles),
            ownBytes = node.ownBytes()] {
            FolderListingEntry entry
                = readListing(folderPath, *fileSystem, heuristics, folderClassification, removedFiles);
            entry.ownBytes = ownBytes;
            return entry;
        },
        [this, folderID = node.id()](FolderListingEntry entry) { applyListing(folderID, std::move(entry)); });
    return {nullptr, true};
}

ScanSessionModel::FolderListingEntry ScanSessionModel::readListing(const std::string& folderPath,
    const FileSystem& fileSystem, const HeuristicsDatabase& heuristics, const Classification& folderClassification,
    const std::unordered_set<std::string>& removedFiles)
{
    FolderListingEntry entry;
    std::optional<std::vector<ListedFile>> listed
        = FolderListing::list(folderPath, fileSystem, heuristics, folderClassification);
    if (!listed) {
        return entry;
    }
    auto files = std::make_shared<FileList>();
    files->reserve(listed->size());
    entry.modifiedSec.reserve(listed->size());
    for (ListedFile& file : *listed) {
        if (removedFiles.contains(file.path)) {
            continue;
        }
        entry.modifiedSec.push_back(file.modifiedSec);
        files->push_back(CategoryInstance {std::move(file.path), std::move(file.name), file.allocatedBytes,
            file.classification.category, file.classification.safety, std::move(file.classification.ruleID), false});
    }
    entry.positions.reserve(files->size());
    for (std::size_t i = 0; i < files->size(); ++i) {
        entry.positions.try_emplace((*files)[i].path, i);
    }
    entry.files = std::move(files);
    return entry;
}

void ScanSessionModel::applyListing(std::uint32_t folderID, FolderListingEntry entry)
{
    // Answers of an earlier scan never get here: a reset drops every listing still on its way.
    if (const auto inFlight = listingsInFlight_.find(folderID);
        inFlight != listingsInFlight_.end() && inFlight->second == entry.ownBytes) {
        listingsInFlight_.erase(inFlight);
    }
    if (nodeForID(folderID) == nullptr) {
        return; // taken out of the tree meanwhile
    }
    folderListings_.insert_or_assign(folderID, std::move(entry));
    if (!listingsAnnouncePosted_) {
        listingsAnnouncePosted_ = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                listingsAnnouncePosted_ = false;
                emit listingsArrived();
            },
            Qt::QueuedConnection);
    }
}

ScanSessionModel::FileInListing ScanSessionModel::listedFile(std::string_view path) const
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos || removedPaths_.contains(path)) {
        return {};
    }
    const DirNode* folder = nodeForPath(slash == 0 ? std::string_view("/") : path.substr(0, slash));
    if (folder == nullptr) {
        return {};
    }
    const auto listing = folderListings_.find(folder->id());
    if (listing == folderListings_.end()) {
        return {};
    }
    const auto found = listing->second.positions.find(path);
    if (found == listing->second.positions.end()) {
        return {};
    }
    return {&listing->second, found->second, folder->id()};
}

void ScanSessionModel::forgetRemovedListings()
{
    std::erase_if(folderListings_, [this](const auto& entry) { return nodeForID(entry.first) == nullptr; });
}

bool ScanSessionModel::isLargerCategory(FileCategory first, FileCategory second) const
{
    return categoryTotals_[static_cast<std::size_t>(first)] > categoryTotals_[static_cast<std::size_t>(second)];
}

// --- Tree edits

void ScanSessionModel::subtractUpwards(DirNode* from, std::int64_t bytes, std::int32_t count,
    const CategoryTotals& categories, const std::array<std::int64_t, stratumCount>& strata, bool ownFolderFirst)
{
    for (DirNode* node = from; node != nullptr; node = node->parent_) {
        node->totalBytes_ = clampedDifference(node->totalBytes_, bytes);
        node->totalCount_ = clampedDifference(node->totalCount_, count);
        CategoryTotals categoryBytes = node->bytesByCategory();
        for (std::size_t i = 0; i < fileCategoryCount; ++i) {
            categoryBytes[i] = clampedDifference(categoryBytes[i], categories[i]);
        }
        node->setBytesByCategory(categoryBytes);
        for (std::size_t i = 0; i < stratumCount; ++i) {
            node->bytesByStratum_[i] = clampedDifference(node->bytesByStratum_[i], strata[i]);
        }
        if (ownFolderFirst && node == from) {
            node->ownBytes_ = clampedDifference(node->ownBytes_, bytes);
        }
        if (const auto instance = ruleDirInstances_.find(node->id_); instance != ruleDirInstances_.end()) {
            instance->second.bytes = node->totalBytes_;
        }
    }
}

void ScanSessionModel::removeFolder(DirNode* node)
{
    DirNode* parent = node->parent_;
    subtractUpwards(parent, node->totalBytes_,
        static_cast<std::int32_t>(std::min<std::int64_t>(static_cast<std::int64_t>(node->totalCount_) + 1, INT32_MAX)),
        node->bytesByCategory(), node->bytesByStratum_, false);
    const std::string path = node->path(); // while linked: the node is freed below
    parent->removeChild(node);

    std::vector<DirNode*> work {node};
    std::vector<std::uint32_t> removedIDs;
    while (!work.empty()) {
        DirNode* next = work.back();
        work.pop_back();
        work.insert(work.end(), next->children_.begin(), next->children_.end());
        nodesByPath_.erase(next);
        removedIDs.push_back(next->id_);
    }
    for (std::uint32_t id : removedIDs) {
        ruleDirInstances_.erase(id);
        inaccessibleIDs_.erase(id);
        nodesByID_[id].reset();
        --nodeCount_;
    }
    std::erase_if(ruleDirInstances_, [&](const auto& entry) { return entry.second.path == path; });

    if (removalBatch_) {
        removalBatch_->folderHashes.insert(PathBytes::hash(path));
        removalBatch_->folderPaths.insert(path);
        emit nodesByIDChanged();
        return;
    }
    const std::string prefix = path + "/";
    std::erase_if(fileInstances_, [&](const CategoryInstance& file) { return startsWith(file.path, prefix); });
    std::erase_if(fileMeta_, [&](const auto& entry) { return startsWith(entry.first, prefix); });
    forgetRemovedListings();
    rebuildFileIndex();
    emit nodesByIDChanged();
}

bool ScanSessionModel::removeFile(const std::string& path)
{
    std::int64_t bytes = 0;
    FileCategory category = FileCategory::other;
    Stratum stratum = Stratum::active;
    std::uint32_t folderID = 0;

    const auto first = fileIndex_.find(path);
    const auto meta = fileMeta_.find(path);
    if (first != fileIndex_.end() && meta != fileMeta_.end()) {
        const CategoryInstance& instance = fileInstances_[first->second];
        bytes = instance.bytes;
        category = instance.category;
        stratum = meta->second.stratum;
        folderID = meta->second.parentID;
        if (removalBatch_) {
            removalBatch_->fileInstancePositions.insert(first->second);
            fileIndex_.erase(first);
        } else {
            fileInstances_.erase(fileInstances_.begin() + static_cast<std::ptrdiff_t>(first->second));
        }
        fileMeta_.erase(meta);
        if (!removalBatch_) {
            rebuildFileIndex();
        }
    } else if (const FileInListing listed = listedFile(path); listed.listing != nullptr) {
        // Taking the path out of the tree (removedPaths) hides it from every listing lookup after this.
        const CategoryInstance& file = (*listed.listing->files)[listed.position];
        bytes = file.bytes;
        category = file.category;
        stratum = stratumFor(referenceDateSec_, listed.listing->modifiedSec[listed.position]);
        folderID = listed.folderID;
    } else {
        return false;
    }

    CategoryTotals categories {};
    categories[static_cast<std::size_t>(category)] = bytes;
    std::array<std::int64_t, stratumCount> strata {};
    strata[static_cast<std::size_t>(stratum)] = bytes;
    if (DirNode* folder = nodeForID(folderID)) {
        subtractUpwards(folder, bytes, 1, categories, strata, true);
    }
    return true;
}

void ScanSessionModel::rebuildFileIndex()
{
    fileIndex_.clear();
    for (std::size_t i = 0; i < fileInstances_.size(); ++i) {
        fileIndex_.try_emplace(fileInstances_[i].path, i);
    }
}

bool ScanSessionModel::removePath(const std::string& path)
{
    if (!takeOutOfTree(path)) {
        return false;
    }
    afterTreeEdit();
    return true;
}

std::size_t ScanSessionModel::removePaths(const std::vector<std::string>& paths)
{
    removalBatch_.emplace();
    std::size_t removed = 0;
    for (const std::string& path : paths) {
        removed += takeOutOfTree(path) ? 1 : 0;
    }
    sweepRemovedFiles();
    if (removed > 0) {
        afterTreeEdit();
    }
    return removed;
}

void ScanSessionModel::sweepRemovedFiles()
{
    const RemovalBatch batch = std::move(*removalBatch_);
    removalBatch_.reset();
    if (batch.fileInstancePositions.empty() && batch.folderPaths.empty()) {
        return;
    }
    const auto insideRemovedFolder = [&batch](std::string_view path) {
        return PathBytes::hasAncestor(path, batch.folderHashes, batch.folderPaths);
    };
    std::vector<CategoryInstance> kept;
    kept.reserve(fileInstances_.size());
    for (std::size_t i = 0; i < fileInstances_.size(); ++i) {
        if (!batch.fileInstancePositions.contains(i) && !insideRemovedFolder(fileInstances_[i].path)) {
            kept.push_back(std::move(fileInstances_[i]));
        }
    }
    fileInstances_ = std::move(kept);
    if (!batch.folderPaths.empty()) {
        std::erase_if(fileMeta_, [&](const auto& entry) { return insideRemovedFolder(entry.first); });
        forgetRemovedListings();
    }
    rebuildFileIndex();
}

bool ScanSessionModel::takeOutOfTree(const std::string& requested)
{
    // Callers often pass a node's own path, which removing that node frees.
    const std::string path = requested;
    if (DirNode* node = nodeForPath(path)) {
        if (node->parent_ == nullptr) {
            return false; // the scan's root stays
        }
        removeFolder(node);
    } else if (!removeFile(path)) {
        return false;
    }
    removedPaths_.insert(path);
    return true;
}

void ScanSessionModel::afterTreeEdit()
{
    setInaccessibleCount(static_cast<qint64>(inaccessibleIDs_.size()));
    if (root_ != nullptr) {
        setCategoryTotals(root_->bytesByCategory());
        if (summary_) {
            ScanSummary updated = *summary_;
            updated.totalBytes = root_->totalBytes_;
            updated.totalCount = root_->totalCount_;
            setSummary(updated);
        }
    }
    bumpVersion();
    bumpInstancesVersion();
}

} // namespace bytemere
