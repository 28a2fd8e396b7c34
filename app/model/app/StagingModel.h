// Staging and removal as the interface sees them, composed of the staging list with its store and notices
// (StagingList), reconciling the list with the disk (StagingReconciler) and the removal run (RemovalRun):
// this model holds the run's progress, failures and report, keeps the list still while a run is under way,
// and takes what a run removed or a check found gone out of the list and the scanned tree. Lives on the
// main thread.
#pragma once

#include "app/model/app/RemovalRun.h"
#include "app/model/app/StagingList.h"
#include "app/model/app/StagingReconciler.h"
#include "app/model/common/WorkerPool.h"
#include "app/model/desktop/PathPresence.h"
#include "core/decisions/FileRemover.h"
#include "core/decisions/ProtectedFolders.h"
#include "core/decisions/RemovalMethod.h"
#include "core/decisions/StagingExport.h"
#include "core/decisions/StagingFile.h"
#include "core/decisions/StagingIndex.h"
#include "core/decisions/StagingStore.h"
#include "core/platform/Trash.h"
#include "core/taxonomy/SafetyClass.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bytemere {

class ScanSessionModel;

class StagingModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bytemere::StagingFile file READ file NOTIFY fileChanged)
    Q_PROPERTY(bytemere::StagingIndex index READ index NOTIFY fileChanged)
    Q_PROPERTY(std::optional<bytemere::StagingModel::Notice> notice READ notice WRITE setNotice NOTIFY noticeChanged)
    Q_PROPERTY(std::optional<bytemere::StagingModel::Progress> progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(std::optional<bytemere::StagingModel::Report> lastReport READ lastReport NOTIFY lastReportChanged)
    Q_PROPERTY(std::optional<bytemere::StagingModel::PendingRemoval> pendingRemoval READ pendingRemoval WRITE
            setPendingRemoval NOTIFY pendingRemovalChanged)
    Q_PROPERTY(bytemere::StagingModel::FailureTable failures READ failures NOTIFY failuresChanged)

public:
    using Candidate = StagingList::Candidate;
    using Notice = StagingList::Notice;

    struct Progress {
        std::int64_t done = 0;
        std::int64_t total = 0;

        bool operator==(const Progress&) const = default;
    };

    // The last failed removal of one path. `needsFinder`: the failure was a lack of permission, so the
    // user has to act in the file manager (the row offers to reveal the item).
    struct Failure {
        QString message;
        bool needsFinder = false;

        bool operator==(const Failure&) const = default;
    };

    using ReportFailure = RemovalReportFailure;
    using Report = RemovalReport;

    // The removal the staged-items view asks the user to confirm.
    struct PendingRemoval {
        std::vector<std::string> paths; // absolute
        RemovalMethod method = RemovalMethod::moveToTrash;
        QString title;
        QString message;

        bool operator==(const PendingRemoval&) const = default;
    };

    using FailureTable = std::map<std::string, Failure, std::less<>>; // by absolute path

    // What the model is built over; fixed for its life.
    struct Services {
        StagingStore store;
        std::shared_ptr<FileRemover> remover; // called on the removal thread
        std::string home; // for "~" and the policy (the demonstration's home in a demonstration)
        platform::Trash trash; // items inside it are deleted, never moved to it again
        ProtectedFolders userFolders; // further folders the policy protects (ProtectedFolders::forUser)
        std::function<std::int64_t()> clock; // seconds since 1970 (the demonstration's reference time in one)
        PresenceProbe presence; // diskPresence, or presenceIn(the demonstration's tree)
    };

    // Loads staged.json through the store. The list is saved on `saves`, an ordered worker; the disk is
    // asked whether items are still there on `probes`. `session` may be null (no tree to consult or
    // edit); it and both pools must outlive the model.
    StagingModel(
        Services services, WorkerPool& saves, WorkerPool& probes, ScanSessionModel* session, QObject* parent = nullptr);
    // Stops a removal run after its current item, waits for it, and saves the list without what it removed
    // (the pool's owner waits for that save).
    ~StagingModel() override;
    Q_DISABLE_COPY_MOVE(StagingModel)

    // The list itself; the calls below that read or change it forward to it, and its signals are this
    // model's signals of the same names.
    [[nodiscard]] StagingList& list() const noexcept { return *list_; }
    [[nodiscard]] const StagingFile& file() const noexcept { return list_->file(); }
    [[nodiscard]] const StagingIndex& index() const noexcept { return list_->index(); }
    [[nodiscard]] const std::optional<Notice>& notice() const noexcept { return list_->notice(); }
    [[nodiscard]] const std::optional<Progress>& progress() const noexcept { return progress_; }
    [[nodiscard]] const std::optional<Report>& lastReport() const noexcept { return lastReport_; }
    [[nodiscard]] const std::optional<PendingRemoval>& pendingRemoval() const noexcept { return pendingRemoval_; }
    [[nodiscard]] const FailureTable& failures() const noexcept { return failures_; }
    [[nodiscard]] const std::string& home() const noexcept { return list_->home(); }
    // The Trash whose items are deleted from it, never moved to it again.
    [[nodiscard]] const platform::Trash& trash() const noexcept { return services_.trash; }
    // Whether staged.json was there but unusable when the model loaded it and has not been set aside yet.
    [[nodiscard]] bool storeFoundUnusableFile() const noexcept { return list_->storeFoundUnusableFile(); }

    // Whether a removal run is under way (progress is present). No staging change is accepted meanwhile.
    [[nodiscard]] bool isRemoving() const noexcept { return progress_.has_value(); }

    void setNotice(const std::optional<Notice>& notice) { list_->setNotice(notice); }
    void clearNotice() { setNotice(std::nullopt); }
    void setPendingRemoval(const std::optional<PendingRemoval>& pending);
    // Puts the last run's report away (the staged-items screen does when it leaves).
    void clearLastReport();

    // Stages every candidate the policy allows (see StagingList::stage), then asks the disk on the worker
    // whether the items just staged are still there: the tree may show an item something else has
    // deleted since the scan. Those found gone leave the list and the tree again, told as pruneVanished
    // tells them. Returns false, changing nothing, while a removal runs.
    bool stage(const std::vector<Candidate>& candidates);

    // Takes the absolute paths off the list and forgets their failures. False while a removal runs.
    bool unstage(const std::vector<std::string>& paths);

    // Empties the list and forgets every failure. False while a removal runs.
    bool unstageAll();

    // Publishes `file` with its index and saves it on the worker (see StagingList::commit). False, changing
    // nothing, while a removal runs.
    bool commit(const StagingFile& file);

    [[nodiscard]] std::vector<std::string> stagedOwners(const std::vector<std::string>& paths) const
    {
        return list_->stagedOwners(paths);
    }
    [[nodiscard]] std::vector<std::string> sortedStagedPaths() const { return list_->sortedStagedPaths(); }

    // What writes the removal script of every staged item, sized from the scanned tree where it holds the
    // item; items the script refuses to name are listed with the reason. The script is built when the
    // job runs, which looks at the items on the disk: run it on a worker. It holds what it uses.
    [[nodiscard]] std::function<RemovalScript()> scriptJob() const;

    // After a scan: drops the staged items at or under the scanned root that have vanished (see
    // hasVanished; the scanned tree and its notable files count as present). The disk is asked on the
    // worker and the answer applied when it comes back, to the items still staged. Saves only when
    // something was dropped. Does nothing while a removal runs, nor does the answer.
    void reconcile();

    // Drops the staged items that have vanished anywhere, takes them out of the tree and forgets their
    // failures, then emits pathsVanished and sets one notice naming them gone. Asks the disk on the
    // worker as reconcile does. Does nothing while a removal runs, nor does the answer.
    void pruneVanished();

    // Removes the items at these absolute paths, one at a time on a worker thread, each re-checked at its
    // turn against the staging list and the policy; returns at once. Items inside a Trash are deleted
    // from it whatever the method. Does nothing with no paths, while a run is under way, or while the
    // session scans. An item whose removal fails because it has vanished is not a failure: it leaves the
    // list as pruneVanished would drop it, with one notice for all such items. Ends with removalFinished.
    void remove(const std::vector<std::string>& paths, RemovalMethod method);

    // Ends the current run after the item being removed; the rest stays staged. The run still finishes
    // normally (report, removalFinished).
    void stopRemoval();

signals:
    void fileChanged();
    void noticeChanged();
    void progressChanged();
    void lastReportChanged();
    void pendingRemovalChanged();
    void failuresChanged();
    // The absolute paths a removal run took off the disk, in order; emitted at the end of every run, also
    // with none. Whatever lay inside them is gone too.
    void pathsRemoved(const std::vector<std::string>& paths);
    // Staged paths found gone from the disk; nothing of the user's (review marks) should follow them.
    void pathsVanished(const std::vector<std::string>& paths);
    // A removal run has ended: lastReport holds its report.
    void removalFinished();
    // The user staged (stage) or unstaged (unstage, unstageAll) these absolute paths, now on or off the
    // list; never emitted for items a removal run or a check of the disk takes off.
    void stagedByUser(const std::vector<std::string>& paths);
    void unstagedByUser(const std::vector<std::string>& paths);

private:
    void forgetFailures(const std::vector<std::string>& paths);
    void setFailures(FailureTable failures);
    void setProgress(const std::optional<Progress>& progress);
    void drainRemoval();
    void finishRemoval();
    void dropReconciled(const std::vector<std::string>& vanished);
    void dropVanished(const std::vector<std::string>& vanished);

    // What the model asks of the scanned tree.
    [[nodiscard]] bool sessionIsScanning() const;
    [[nodiscard]] std::optional<std::string> scannedRoot() const;
    [[nodiscard]] std::optional<std::int64_t> scannedBytes(const std::string& path) const;
    [[nodiscard]] std::vector<std::string> notableFilePaths() const;
    void subtractFromTree(const std::vector<std::string>& paths);
    // On the probes worker: takes off the list those of the newly staged (or, at launch, loaded) `paths`
    // whose folder on the disk is a protected one, with the policy's refusal.
    void withdrawProtectedIdentities(std::vector<std::string> paths);

    Services services_;
    ScanSessionModel* session_;
    std::unique_ptr<StagingList> list_;
    std::optional<Progress> progress_;
    std::optional<Report> lastReport_;
    std::optional<PendingRemoval> pendingRemoval_;
    FailureTable failures_;
    std::unique_ptr<RemovalRun> run_;
    std::optional<quint64> runScanIdentity_; // the scan whose tree the run edits
    StagingReconciler reconciler_;
    // Reads what newly staged items are on the disk: a protected folder may be reached by another path.
    BackgroundWork identityChecks_;
};

} // namespace bytemere
