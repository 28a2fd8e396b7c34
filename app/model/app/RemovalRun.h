// One removal run: the items removed one at a time on a thread of its own, each checked at its turn
// against the staging list as it stood when the run started and against the policy. The main thread
// takes the outcomes in slices and the run folds them into its report.
#pragma once

#include "app/model/desktop/PathPresence.h"
#include "core/decisions/FileRemover.h"
#include "core/decisions/ProtectedFolders.h"
#include "core/decisions/RemovalMethod.h"
#include "core/decisions/StagingIndex.h"

#include <QString>
#include <QUuid>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace bytemere {

struct RemovalReportFailure {
    std::string path;
    QString message;

    bool operator==(const RemovalReportFailure&) const = default;
};

struct RemovalReport {
    QUuid id;
    RemovalMethod method = RemovalMethod::moveToTrash;
    std::int64_t removedCount = 0;
    std::int64_t removedBytes = 0;
    std::int64_t emptiedFromTrash = 0; // items that were already in a Trash, deleted from it
    std::vector<RemovalReportFailure> failures;

    bool operator==(const RemovalReport&) const = default;
};

class RemovalRun {
public:
    struct Item {
        std::string path; // absolute
        RemovalMethod method = RemovalMethod::moveToTrash;
        bool fromTrash = false; // inside a Trash: deleted from it whatever the run's method
        std::int64_t bytes = 0; // taken from the tree or the list before the item is removed
    };

    // What the run works with; the thread keeps its own copies.
    struct Services {
        std::shared_ptr<FileRemover> remover;
        StagingIndex index; // the staging list when the run started: an item must still be on it
        std::string home;
        ProtectedFolders userFolders; // further folders the policy protects
        PresenceProbe presence; // tells a failure because something else took the item away
    };

    struct Outcome {
        std::string path;
        std::optional<std::string> error; // absent: removed, or vanished
        bool permissionDenied = false;
        bool vanished = false; // the removal failed because the item had already gone
    };

    struct Slice {
        std::vector<Outcome> outcomes; // in the order of the items
        bool finished = false; // every item has its outcome (or the run was stopped) and the thread is joined
    };

    // Starts the thread at once. `wake` is called on that thread when outcomes wait to be taken, once
    // until the next take().
    RemovalRun(std::vector<Item> items, RemovalMethod method, Services services, std::function<void()> wake);
    // Stops after the item being removed and waits for the thread.
    ~RemovalRun();
    RemovalRun(const RemovalRun&) = delete;
    RemovalRun& operator=(const RemovalRun&) = delete;

    // Ends the run after the item being removed (a long permanent deletion stops between its entries);
    // the items after it are not tried.
    void stop();

    // The outcomes since the last take, folded into the report, removed() and vanished().
    [[nodiscard]] Slice take();
    // Stops, waits for the thread and takes what is left.
    [[nodiscard]] Slice finishNow();

    [[nodiscard]] std::size_t size() const noexcept { return items_.size(); }
    [[nodiscard]] const RemovalReport& report() const noexcept { return report_; }
    // The paths taken off the disk and those found already gone, in order, as far as taken.
    [[nodiscard]] const std::vector<std::string>& removed() const noexcept { return removed_; }
    [[nodiscard]] const std::vector<std::string>& vanished() const noexcept { return vanished_; }

private:
    struct Reported {
        std::size_t position = 0;
        Outcome outcome;
    };

    void work(const std::stop_token& stop, const Services& services);

    const std::vector<Item> items_;
    const std::function<void()> wake_;
    RemovalReport report_;
    std::vector<std::string> removed_;
    std::vector<std::string> vanished_;

    std::mutex mutex_;
    std::vector<Reported> waiting_; // guarded by mutex_
    bool finished_ = false; // guarded by mutex_
    std::atomic<bool> wakePending_ {false};

    std::jthread thread_; // last, so it starts after the rest is set up and is joined before the rest goes
};

} // namespace bytemere
