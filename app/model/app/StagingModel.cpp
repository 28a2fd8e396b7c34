/*
 * Keeps the staging list and the removal run in step with the scanned tree and the disk, on the
 * main thread. User changes (stage, unstage, unstageAll, commit) are refused while progress is
 * present, and this keeps the list still during a run. Disk checks go to the probes worker through
 * the reconciler or identityChecks_, and their answers pass through stillStaged again on return
 * because the list may have moved meanwhile. A removal run reports back through queued
 * drainRemoval calls, which apply failures, tree edits and progress slice by slice, and
 * finishRemoval takes the run and publishes its results.
 */
#include "app/model/app/StagingModel.h"

#include "app/model/common/SetAndNotify.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "core/decisions/HomePath.h"
#include "core/decisions/StagingPolicy.h"
#include "core/platform/PlatformTexts.h"

#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <unordered_set>
#include <utility>

namespace bytemere {

// services_ is declared before list_, so it is filled first; its store is then moved into the
// list, and services_.store must not be used afterwards.
StagingModel::StagingModel(
    Services services, WorkerPool& saves, WorkerPool& probes, ScanSessionModel* session, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , session_(session)
    , list_(std::make_unique<StagingList>(
          std::move(services_.store), services_.home, services_.userFolders, services_.clock, saves))
    , reconciler_(probes, this, services_.presence)
    , identityChecks_(probes, this)
{
    // Forwarding these signals lets list changes reach listeners as this model's own signals.
    connect(list_.get(), &StagingList::fileChanged, this, &StagingModel::fileChanged);
    connect(list_.get(), &StagingList::noticeChanged, this, &StagingModel::noticeChanged);
    // staged.json may hold a protected folder by another path (staged before it was known as one).
    std::vector<std::string> loaded;
    // Stored paths may start with "~", so each is expanded against home before the identity check.
    for (const StagedItem& item : file().items) {
        loaded.push_back(expandHome(item.path, services_.home));
    }
    withdrawProtectedIdentities(std::move(loaded));
}

StagingModel::~StagingModel()
{
    // Without a run there is nothing removed to save.
    if (!run_) {
        return;
    }
    (void)run_->finishNow();
    // The items removed so far must not come back as staged at the next launch. Nobody is told: the
    // program is going away. A failure has nobody left to be reported to; the next launch finds the items
    // gone and drops them.
    if (!run_->removed().empty()) {
        list_->saveWithout(run_->removed());
    }
}

void StagingModel::setPendingRemoval(const std::optional<PendingRemoval>& pending)
{
    setAndNotify(this, pendingRemoval_, pending, &StagingModel::pendingRemovalChanged);
}

void StagingModel::clearLastReport()
{
    // A signal is emitted only when a report was held, so clearing twice signals once.
    if (!lastReport_) {
        return;
    }
    lastReport_.reset();
    emit lastReportChanged();
}

void StagingModel::setFailures(FailureTable failures)
{
    setAndNotify(this, failures_, std::move(failures), &StagingModel::failuresChanged);
}

void StagingModel::setProgress(const std::optional<Progress>& progress)
{
    setAndNotify(this, progress_, progress, &StagingModel::progressChanged);
}

bool StagingModel::stage(const std::vector<Candidate>& candidates)
{
    // This is refused during a run, because the run checks its items against the list as it stood
    // when it began.
    if (isRemoving()) {
        return false;
    }
    const std::vector<std::string> staged = list_->stage(candidates);
    if (!staged.empty()) {
        emit stagedByUser(staged);
    }
    // The identity check and the vanish check both run on the probes worker, and either may take
    // these items back off the list later.
    withdrawProtectedIdentities(staged);
    reconciler_.findVanished(
        list_->stillStaged(staged), [this](const std::vector<std::string>& vanished) { dropVanished(vanished); });
    return true;
}

void StagingModel::withdrawProtectedIdentities(std::vector<std::string> paths)
{
    // Without identities (a demonstration) nothing can match; the paths alone were checked when staging.
    if (services_.userFolders.identities.empty() || paths.empty()) {
        return;
    }
    identityChecks_.run(
        [paths = std::move(paths), home = services_.home, folders = services_.userFolders] {
            std::vector<std::pair<std::string, std::string>> refused;
            for (const std::string& path : paths) {
                const std::optional<ProtectedFolders::Identity> identity = ProtectedFolders::folderIdentityAt(path);
                // A path whose folder identity cannot be read is left staged.
                if (!identity) {
                    continue;
                }
                StagingVerdict verdict
                    = StagingPolicy::verdict(path, home, SafetyClass::unknown, false, folders, identity);
                if (!verdict.isAllowed()) {
                    refused.emplace_back(path, std::move(*verdict.refusal));
                }
            }
            return refused;
        },
        [this](const std::vector<std::pair<std::string, std::string>>& refused) {
            // Back on the main thread, nothing is withdrawn if a run began meanwhile, since the
            // list must stay still during a run.
            if (!refused.empty() && !isRemoving()) {
                list_->withdrawRefused(refused);
            }
        });
}

bool StagingModel::unstage(const std::vector<std::string>& paths)
{
    if (isRemoving()) {
        return false;
    }
    // The still-staged subset is read before unstaging, so unstagedByUser names only paths that
    // were on the list. Unlisted paths still go to unstage and forgetFailures.
    const std::vector<std::string> unstaged = list_->stillStaged(paths);
    list_->unstage(paths);
    forgetFailures(paths);
    if (!unstaged.empty()) {
        emit unstagedByUser(unstaged);
    }
    return true;
}

bool StagingModel::unstageAll()
{
    if (isRemoving()) {
        return false;
    }
    // The paths are read before the empty file is committed, so that unstagedByUser can name them.
    const std::vector<std::string> unstaged = list_->paths();
    list_->commit(StagingFile::empty());
    setFailures({});
    if (!unstaged.empty()) {
        emit unstagedByUser(unstaged);
    }
    return true;
}

bool StagingModel::commit(const StagingFile& file)
{
    if (isRemoving()) {
        return false;
    }
    list_->commit(file);
    return true;
}

void StagingModel::forgetFailures(const std::vector<std::string>& paths)
{
    // This works on a copy and publishes it with one setFailures call, so listeners see a single
    // change however many paths there are.
    FailureTable failures = failures_;
    for (const std::string& path : paths) {
        failures.erase(path);
    }
    setFailures(std::move(failures));
}

std::function<RemovalScript()> StagingModel::scriptJob() const
{
    std::vector<std::pair<std::string, std::int64_t>> items;
    items.reserve(file().items.size());
    for (const StagedItem& item : file().items) {
        std::string path = expandHome(item.path, services_.home);
        // The tree's size is used when the tree holds the path; otherwise the size recorded at
        // staging is used.
        const std::int64_t bytes = scannedBytes(path).value_or(item.bytesAtStaging);
        items.emplace_back(std::move(path), bytes);
    }
    // The stable sort is by path only, so the script lists items in path order: for example, /a,
    // then /a/b, then /b.
    std::ranges::stable_sort(items, {}, &std::pair<std::string, std::int64_t>::first);
    // The date comes from the clock now, when the job is made, not when the job runs.
    const auto date = std::chrono::system_clock::time_point(std::chrono::seconds(services_.clock()));
    // The job owns copies of everything it uses, so it can run on a worker even after the list
    // changes.
    return [items = std::move(items), date, home = services_.home, folders = services_.userFolders] {
        return StagingExport::shellScript(items, date, home, folders);
    };
}

void StagingModel::reconcile()
{
    if (isRemoving() || file().items.empty()) {
        return;
    }
    // Without a scanned tree there is no root to reconcile against.
    const std::optional<std::string> root = scannedRoot();
    if (!root) {
        return;
    }
    // Files the session holds as instances count as present, even though the tree has no node for
    // them.
    std::unordered_set<std::string> notable;
    for (std::string& path : notableFilePaths()) {
        notable.insert(std::move(path));
    }
    // What the scan holds is present; the rest is asked of the disk.
    std::vector<std::string> unknown;
    (void)file().pruning(*root, services_.home, [&](const std::string& path) {
        // A path the tree can size, or a notable file, is taken as present and is not asked of the
        // disk.
        if (!scannedBytes(path) && !notable.contains(path)) {
            unknown.push_back(path);
        }
        return true;
    });
    reconciler_.findVanished(
        std::move(unknown), [this](const std::vector<std::string>& vanished) { dropReconciled(vanished); });
}

void StagingModel::dropReconciled(const std::vector<std::string>& vanished)
{
    // The answer is narrowed to items still staged; anything unstaged or removed since the
    // question was asked is ignored.
    const std::vector<std::string> dropped = list_->stillStaged(vanished);
    if (isRemoving() || dropped.empty()) {
        return;
    }
    // Unlike dropVanished, this path neither edits the tree nor emits pathsVanished nor sets a
    // notice.
    list_->unstage(dropped);
    forgetFailures(dropped);
}

void StagingModel::pruneVanished()
{
    if (isRemoving() || file().items.empty()) {
        return;
    }
    reconciler_.findVanished(
        list_->paths(), [this](const std::vector<std::string>& vanished) { dropVanished(vanished); });
}

void StagingModel::dropVanished(const std::vector<std::string>& found)
{
    // Items unstaged, or removed by a run, since the question was asked are no longer this answer's.
    const std::vector<std::string> vanished = list_->stillStaged(found);
    if (isRemoving() || vanished.empty()) {
        return;
    }
    subtractFromTree(vanished);
    forgetFailures(vanished);
    // The notice is read before unstaging, so a notice that the unstage sets itself is kept rather
    // than replaced by the vanished notice.
    const auto noticeBefore = notice();
    list_->unstage(vanished);
    emit pathsVanished(vanished);
    if (notice() == noticeBefore) {
        setNotice(StagingList::vanishedNotice(vanished));
    }
}

void StagingModel::remove(const std::vector<std::string>& paths, RemovalMethod method)
{
    if (isRemoving() || paths.empty() || sessionIsScanning()) {
        return;
    }
    std::vector<RemovalRun::Item> items;
    items.reserve(paths.size());
    for (const std::string& path : paths) {
        RemovalRun::Item item;
        item.path = path;
        // An item inside the Trash is always deleted permanently, whatever method was asked.
        item.fromTrash = StagingPolicy::isInTrash(path, services_.trash);
        item.method = item.fromTrash ? RemovalMethod::deletePermanently : method;
        // The tree's count comes first, then the size recorded at staging. An item found in
        // neither keeps the Item's default bytes.
        if (const auto bytes = scannedBytes(path)) {
            item.bytes = *bytes;
        } else if (const StagedItem* staged = index().item(path)) {
            item.bytes = staged->bytesAtStaging;
        }
        items.push_back(std::move(item));
    }
    // The scan identity is noted so that drainRemoval edits the tree only while the tree still
    // belongs to this scan.
    runScanIdentity_ = session_ != nullptr ? std::optional<quint64>(session_->scanIdentity()) : std::nullopt;
    // Setting progress before the run is built makes isRemoving true, which freezes the list for
    // the whole run.
    setProgress(Progress {0, static_cast<std::int64_t>(paths.size())});
    // The run checks every item against the list as it stands now: it cannot change during the run, as
    // staging changes are refused while progress is present.
    run_ = std::make_unique<RemovalRun>(std::move(items), method,
        RemovalRun::Services {services_.remover, index(), services_.home, services_.userFolders, services_.presence},
        [this] { QMetaObject::invokeMethod(this, &StagingModel::drainRemoval, Qt::QueuedConnection); });
}

void StagingModel::stopRemoval()
{
    if (run_) {
        run_->stop();
    }
}

void StagingModel::drainRemoval()
{
    if (!run_) {
        return;
    }
    // take hands over the outcomes gathered since the last drain, possibly none, together with
    // whether the run has ended.
    RemovalRun::Slice slice = run_->take();
    if (!slice.outcomes.empty()) {
        FailureTable failures = failures_;
        std::vector<std::string> gone;
        for (const RemovalRun::Outcome& outcome : slice.outcomes) {
            // A vanished item and a successful removal both count as gone and leave the failure
            // table. Only a real error is recorded, and it replaces any earlier failure for that
            // path.
            if (outcome.vanished || !outcome.error) {
                gone.push_back(outcome.path);
                failures.erase(outcome.path);
                continue;
            }
            // A permission failure shows the platform's fixed text and sets needsFinder; any other
            // error shows the run's own message.
            failures.insert_or_assign(outcome.path,
                Failure {outcome.permissionDenied ? QString::fromUtf8(platform::texts::removalPermissionDenied)
                                                  : QString::fromUtf8(*outcome.error),
                    outcome.permissionDenied});
        }
        // The tree takes the whole slice at once: one change for its views, not one per item. A tree of a
        // later scan already shows the disk as it is.
        if (session_ != nullptr && runScanIdentity_ == session_->scanIdentity()) {
            subtractFromTree(gone);
        }
        setFailures(std::move(failures));
        // The count goes up one item at a time, as the items were removed.
        for (std::size_t step = 0; step < slice.outcomes.size(); ++step) {
            // progress_ holds a value for the whole run. For example, done 2 of 5 with a slice of
            // two outcomes goes to 3 and then to 4.
            setProgress(Progress {progress_->done + 1, progress_->total});
        }
    }
    if (slice.finished) {
        // The run is finished only after this slice's outcomes are applied, so none of them is
        // lost.
        finishRemoval();
    }
}

void StagingModel::finishRemoval()
{
    // Moving the run out clears run_, so a queued drainRemoval that arrives late finds no run and
    // returns.
    const std::unique_ptr<RemovalRun> run = std::move(run_);
    std::vector<std::string> dropped = run->removed();
    // Removed and vanished items leave the list together, in a single unstage.
    dropped.insert(dropped.end(), run->vanished().begin(), run->vanished().end());
    const auto noticeBefore = notice();
    if (!dropped.empty()) {
        list_->unstage(dropped);
    }
    // Clearing progress ends isRemoving, so staging changes are accepted again before the signals
    // below are emitted.
    setProgress(std::nullopt);
    lastReport_ = run->report();
    emit lastReportChanged();
    emit pathsRemoved(run->removed());
    if (!run->vanished().empty()) {
        emit pathsVanished(run->vanished());
        // A failed save has just set its own notice, which matters more.
        if (notice() == noticeBefore) {
            setNotice(StagingList::vanishedNotice(run->vanished()));
        }
    }
    emit removalFinished();
}

bool StagingModel::sessionIsScanning() const
{
    return session_ != nullptr && session_->isScanning();
}

std::optional<std::string> StagingModel::scannedRoot() const
{
    // A null session or a session with no tree gives no root.
    if (session_ == nullptr || session_->root() == nullptr) {
        return std::nullopt;
    }
    return session_->root()->path();
}

std::optional<std::int64_t> StagingModel::scannedBytes(const std::string& path) const
{
    if (session_ == nullptr) {
        return std::nullopt;
    }
    // A folder node gives its total bytes; a path with no node falls back to the session's file
    // instances.
    if (const DirNode* node = session_->nodeForPath(path)) {
        return node->totalBytes();
    }
    // A file the tree knows is sized as the tree counts it, so the report agrees with what the tree loses.
    if (const std::optional<CategoryInstance> file = session_->fileInstanceForPath(path)) {
        return file->bytes;
    }
    return std::nullopt;
}

std::vector<std::string> StagingModel::notableFilePaths() const
{
    std::vector<std::string> paths;
    // A null session yields an empty list.
    if (session_ != nullptr) {
        paths.reserve(session_->fileInstances().size());
        for (const CategoryInstance& instance : session_->fileInstances()) {
            paths.push_back(instance.path);
        }
    }
    return paths;
}

void StagingModel::subtractFromTree(const std::vector<std::string>& paths)
{
    if (session_ != nullptr && !paths.empty()) {
        session_->removePaths(paths);
    }
}

} // namespace bytemere
