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
#include <set>
#include <unordered_set>
#include <utility>

namespace bytemere {

namespace {

// Curly quotation marks around a name, as every staging message writes it.
QString quotedName(const QString& name)
{
    return QStringLiteral("\u201C") + name + QStringLiteral("\u201D");
}

// Items something else deleted or moved: gone, not failed, and told once for the whole batch.
StagingModel::Notice vanishedNotice(const std::vector<std::string>& paths)
{
    namespace texts = platform::texts;
    if (paths.size() == 1) {
        const std::string& path = paths.front();
        return {QUuid::createUuid(),
            quotedName(QString::fromStdString(path.substr(path.rfind('/') + 1)))
                + QString::fromUtf8(texts::vanishedOneTitle),
            QString::fromUtf8(texts::vanishedOneMessage)};
    }
    return {QUuid::createUuid(), QString::number(paths.size()) + QString::fromUtf8(texts::vanishedManyTitle),
        QString::fromUtf8(texts::vanishedManyMessage)};
}

std::set<std::string, std::less<>> storedForms(const std::vector<std::string>& paths, std::string_view home)
{
    std::set<std::string, std::less<>> stored;
    for (const std::string& path : paths) {
        stored.insert(abbreviateHome(path, home));
    }
    return stored;
}

} // namespace

StagingModel::StagingModel(
    Services services, WorkerPool& saves, WorkerPool& probes, ScanSessionModel* session, QObject* parent)
    : QObject(parent)
    , services_(std::move(services))
    , session_(session)
    , store_(std::make_shared<StagingStore>(std::move(services_.store)))
    , file_(store_->load())
    , storeFoundUnusableFile_(store_->foundUnusableFile())
    , index_(file_.items, services_.home)
    , reconciler_(probes, this, services_.presence)
    , saves_(saves, this, [this](const QString& reason) {
        // The list on screen and the file would disagree without the user knowing: say so. The change
        // stays in memory and goes with the next save.
        setNotice(Notice {QUuid::createUuid(), QStringLiteral("Couldn\u2019t save the staged items"),
            QStringLiteral("The list stays as shown and Bytemere tries again with the next change. ") + reason});
    })
{
}

StagingModel::~StagingModel()
{
    if (!run_) {
        return;
    }
    (void)run_->finishNow();
    // The items removed so far must not come back as staged at the next launch. Nobody is told: the
    // program is going away.
    const std::vector<std::string>& removed = run_->removed();
    if (!removed.empty()) {
        // A failure has nobody left to be reported to; the next launch finds the items gone and drops them.
        save(file_.removing(storedForms(removed, services_.home)));
    }
}

void StagingModel::setNotice(const std::optional<Notice>& notice)
{
    setAndNotify(this, notice_, notice, &StagingModel::noticeChanged);
}

void StagingModel::setPendingRemoval(const std::optional<PendingRemoval>& pending)
{
    setAndNotify(this, pendingRemoval_, pending, &StagingModel::pendingRemovalChanged);
}

void StagingModel::clearLastReport()
{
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
    if (isRemoving()) {
        return false;
    }
    std::vector<Candidate> accepted;
    std::vector<std::pair<const Candidate*, std::string>> refused;
    for (const Candidate& candidate : candidates) {
        if (index_.state(candidate.path) != StagedState::notStaged) {
            continue;
        }
        StagingVerdict verdict = StagingPolicy::verdict(
            candidate.path, services_.home, candidate.safety, candidate.isDataless, services_.userFolders);
        if (verdict.isAllowed()) {
            accepted.push_back(candidate);
        } else {
            refused.emplace_back(&candidate, std::move(*verdict.refusal));
        }
    }
    addAccepted(accepted);
    // Should the save fail, its notice arrives later and replaces this one: it matters more than the
    // refusals, which the list shows.
    if (refused.empty()) {
        return true;
    }
    Notice notice {QUuid::createUuid(), {}, {}};
    const QString firstName = quotedName(refused.front().first->name);
    const QString firstMessage = QString::fromUtf8(refused.front().second);
    if (refused.size() == 1) {
        notice.title = QStringLiteral("Can\u2019t stage ") + firstName;
        notice.message = firstMessage;
    } else {
        notice.title = QString::number(refused.size()) + QStringLiteral(" items can\u2019t be staged");
        notice.message = firstName + QStringLiteral(": ") + firstMessage
            + QStringLiteral(" The others were refused for similar reasons.");
    }
    setNotice(notice);
    return true;
}

void StagingModel::addAccepted(const std::vector<Candidate>& accepted)
{
    if (accepted.empty()) {
        return;
    }
    const std::int64_t now = services_.clock();
    std::vector<StagedItem> items;
    items.reserve(accepted.size());
    for (const Candidate& candidate : accepted) {
        items.push_back(StagedItem {abbreviateHome(candidate.path, services_.home), now, candidate.bytes,
            candidate.isDirectory, candidate.ruleID, candidate.safety});
    }
    commitFile(file_.adding(items));
}

bool StagingModel::unstage(const std::vector<std::string>& paths)
{
    if (isRemoving()) {
        return false;
    }
    commitFile(file_.removing(storedForms(paths, services_.home)));
    FailureTable failures = failures_;
    for (const std::string& path : paths) {
        failures.erase(path);
    }
    setFailures(std::move(failures));
    return true;
}

bool StagingModel::unstageAll()
{
    if (isRemoving()) {
        return false;
    }
    commitFile(StagingFile::empty());
    setFailures({});
    return true;
}

bool StagingModel::commit(const StagingFile& file)
{
    if (isRemoving()) {
        return false;
    }
    commitFile(file);
    return true;
}

void StagingModel::commitFile(const StagingFile& file)
{
    save(file);
    if (file_ != file) {
        file_ = file;
        index_ = StagingIndex(file_.items, services_.home);
        emit fileChanged();
    }
}

void StagingModel::save(const StagingFile& file)
{
    saves_.save([store = store_, file] { store->save(file); });
}

void StagingModel::dropFromStaging(const std::vector<std::string>& paths)
{
    if (paths.empty()) {
        return;
    }
    commitFile(file_.removing(storedForms(paths, services_.home)));
}

std::vector<std::string> StagingModel::stagedOwners(const std::vector<std::string>& paths) const
{
    std::vector<std::string> owners;
    std::unordered_set<std::string> seen;
    for (const std::string& path : paths) {
        if (const StagedItem* item = index_.coveringItem(path)) {
            std::string owner = expandHome(item->path, services_.home);
            if (seen.insert(owner).second) {
                owners.push_back(std::move(owner));
            }
        }
    }
    return owners;
}

std::vector<std::string> StagingModel::sortedStagedPaths() const
{
    std::vector<std::string> paths;
    paths.reserve(file_.items.size());
    for (const StagedItem& item : file_.items) {
        paths.push_back(expandHome(item.path, services_.home));
    }
    std::ranges::sort(paths);
    return paths;
}

RemovalScript StagingModel::exportScript() const
{
    std::vector<std::pair<std::string, std::int64_t>> items;
    items.reserve(file_.items.size());
    for (const StagedItem& item : file_.items) {
        std::string path = expandHome(item.path, services_.home);
        const std::int64_t bytes = scannedBytes(path).value_or(item.bytesAtStaging);
        items.emplace_back(std::move(path), bytes);
    }
    std::ranges::stable_sort(items, {}, &std::pair<std::string, std::int64_t>::first);
    const auto date = std::chrono::system_clock::time_point(std::chrono::seconds(services_.clock()));
    return StagingExport::shellScript(items, date, services_.home, services_.userFolders);
}

void StagingModel::reconcile()
{
    if (isRemoving() || file_.items.empty()) {
        return;
    }
    const std::optional<std::string> root = scannedRoot();
    if (!root) {
        return;
    }
    std::unordered_set<std::string> notable;
    for (std::string& path : notableFilePaths()) {
        notable.insert(std::move(path));
    }
    // What the scan holds is present; the rest is asked of the disk.
    std::vector<std::string> unknown;
    (void)file_.pruning(*root, services_.home, [&](const std::string& path) {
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
    const std::vector<std::string> dropped = stillStaged(vanished);
    if (isRemoving() || dropped.empty()) {
        return;
    }
    dropFromStaging(dropped);
    FailureTable failures = failures_;
    for (const std::string& path : dropped) {
        failures.erase(path);
    }
    setFailures(std::move(failures));
}

void StagingModel::pruneVanished()
{
    if (isRemoving() || file_.items.empty()) {
        return;
    }
    std::vector<std::string> paths;
    paths.reserve(file_.items.size());
    for (const StagedItem& item : file_.items) {
        paths.push_back(expandHome(item.path, services_.home));
    }
    reconciler_.findVanished(
        std::move(paths), [this](const std::vector<std::string>& vanished) { dropVanished(vanished); });
}

void StagingModel::dropVanished(const std::vector<std::string>& found)
{
    // Items unstaged, or removed by a run, since the question was asked are no longer this answer's.
    const std::vector<std::string> vanished = stillStaged(found);
    if (isRemoving() || vanished.empty()) {
        return;
    }
    subtractFromTree(vanished);
    FailureTable failures = failures_;
    for (const std::string& path : vanished) {
        failures.erase(path);
    }
    setFailures(std::move(failures));
    const auto noticeBefore = notice_;
    dropFromStaging(vanished);
    emit pathsVanished(vanished);
    if (notice_ == noticeBefore) {
        setNotice(vanishedNotice(vanished));
    }
}

std::vector<std::string> StagingModel::stillStaged(const std::vector<std::string>& paths) const
{
    std::vector<std::string> staged;
    for (const std::string& path : paths) {
        if (index_.item(path) != nullptr) {
            staged.push_back(path);
        }
    }
    return staged;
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
        item.fromTrash = StagingPolicy::isInTrash(path, services_.trash);
        item.method = item.fromTrash ? RemovalMethod::deletePermanently : method;
        if (const auto bytes = scannedBytes(path)) {
            item.bytes = *bytes;
        } else if (const StagedItem* staged = index_.item(path)) {
            item.bytes = staged->bytesAtStaging;
        }
        items.push_back(std::move(item));
    }
    runScanIdentity_ = session_ != nullptr ? std::optional<quint64>(session_->scanIdentity()) : std::nullopt;
    setProgress(Progress {0, static_cast<std::int64_t>(paths.size())});
    // The run checks every item against the list as it stands now: it cannot change during the run, as
    // staging changes are refused while progress is present.
    run_ = std::make_unique<RemovalRun>(std::move(items), method,
        RemovalRun::Services {services_.remover, index_, services_.home, services_.userFolders, services_.presence},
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
    RemovalRun::Slice slice = run_->take();
    if (!slice.outcomes.empty()) {
        FailureTable failures = failures_;
        std::vector<std::string> gone;
        for (const RemovalRun::Outcome& outcome : slice.outcomes) {
            if (outcome.vanished || !outcome.error) {
                gone.push_back(outcome.path);
                failures.erase(outcome.path);
                continue;
            }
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
        setProgress(Progress {progress_->done + static_cast<std::int64_t>(slice.outcomes.size()), progress_->total});
    }
    if (slice.finished) {
        finishRemoval();
    }
}

void StagingModel::finishRemoval()
{
    const std::unique_ptr<RemovalRun> run = std::move(run_);
    std::vector<std::string> dropped = run->removed();
    dropped.insert(dropped.end(), run->vanished().begin(), run->vanished().end());
    const auto noticeBefore = notice_;
    dropFromStaging(dropped);
    setProgress(std::nullopt);
    lastReport_ = run->report();
    emit lastReportChanged();
    emit pathsRemoved(run->removed());
    if (!run->vanished().empty()) {
        emit pathsVanished(run->vanished());
        // A failed save has just set its own notice, which matters more.
        if (notice_ == noticeBefore) {
            setNotice(vanishedNotice(run->vanished()));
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
