/*
 * Removes a fixed list of items on a jthread that the constructor starts, checking each against
 * the staging index and the policy before calling the remover. Each outcome is queued in waiting_
 * under mutex_, and a last report at position size() marks the run finished. On the main thread,
 * take() swaps the queued outcomes out, folds them into the report, removed() and vanished(), and
 * joins the thread once the run is finished. stop(), the destructor and finishNow() all request a
 * stop through the token, which both the loop and the remover see.
 */
#include "app/model/app/RemovalRun.h"

#include "core/decisions/RemovalError.h"
#include "core/decisions/StagingPolicy.h"

#include <exception>
#include <utility>

namespace bytemere {

RemovalRun::RemovalRun(std::vector<Item> items, RemovalMethod method, Services services, std::function<void()> wake)
    : items_(std::move(items))
    , wake_(std::move(wake))
    , report_ {QUuid::createUuid(), method, 0, 0, 0, {}}
    , thread_([this, services = std::move(services)](std::stop_token stop) { work(stop, services); })
{
}

// The jthread's own destructor joins after this request, so destruction waits for the item in
// progress.
RemovalRun::~RemovalRun()
{
    thread_.request_stop();
}

void RemovalRun::stop()
{
    thread_.request_stop();
}

void RemovalRun::work(const std::stop_token& stop, const Services& services)
{
    const auto report = [this](Reported reported) {
        {
            const std::scoped_lock lock(mutex_);
            if (reported.position < items_.size()) {
                waiting_.push_back(std::move(reported));
            } else {
                finished_ = true;
            }
        }
        // Only the first outcome since the last take() calls wake_, and wake_ runs outside the
        // lock.
        if (!wakePending_.exchange(true)) {
            wake_();
        }
    };
    // After a stop, the remaining items get no outcome, but the end report below still sets
    // finished_.
    for (std::size_t position = 0; position < items_.size() && !stop.stop_requested(); ++position) {
        const Item& item = items_[position];
        Outcome outcome {item.path, std::nullopt, false, false};
        const StagedItem* staged = services.index.item(item.path);
        if (staged == nullptr) {
            outcome.error = "This item is no longer staged, so Bytemere left it in place.";
        } else if (StagingVerdict verdict
                   = StagingPolicy::verdict(item.path, services.home, staged->safety, false, services.userFolders);
                   !verdict.isAllowed()) {
            outcome.error = std::move(*verdict.refusal);
        } else {
            try {
                // Quitting stops a long permanent deletion between its entries.
                services.remover->remove(item.path, item.method, stop);
            } catch (const std::exception& error) {
                outcome.error = error.what();
                outcome.permissionDenied = RemovalError::isPermissionDenied(error);
            } catch (...) {
                outcome.error = "Couldn\u2019t remove this item.";
            }
            // A vanished item keeps its error, yet take() files it under vanished rather than
            // under the failures.
            outcome.vanished = outcome.error && hasVanished(item.path, services.presence);
        }
        report({position, std::move(outcome)});
    }
    report({items_.size(), {}});
}

RemovalRun::Slice RemovalRun::take()
{
    std::vector<Reported> reported;
    Slice slice;
    {
        const std::scoped_lock lock(mutex_);
        // The flag is cleared under the lock together with the swap, so any outcome queued
        // afterwards wakes the main thread again.
        wakePending_ = false;
        reported.swap(waiting_);
        slice.finished = finished_;
    }
    slice.outcomes.reserve(reported.size());
    for (Reported& each : reported) {
        const Item& item = items_[each.position];
        Outcome& outcome = each.outcome;
        if (outcome.vanished) {
            vanished_.push_back(item.path);
        } else if (!outcome.error) {
            removed_.push_back(item.path);
            ++report_.removedCount;
            report_.removedBytes += item.bytes;
            report_.emptiedFromTrash += item.fromTrash ? 1 : 0;
        } else {
            report_.failures.push_back(RemovalReportFailure {item.path, QString::fromUtf8(*outcome.error)});
        }
        slice.outcomes.push_back(std::move(outcome));
    }
    // The joinable check keeps a later take() from joining a thread that is already joined.
    if (slice.finished && thread_.joinable()) {
        thread_.join();
    }
    return slice;
}

RemovalRun::Slice RemovalRun::finishNow()
{
    thread_.request_stop();
    // Once the thread is joined, every outcome and the end report are already queued, so the
    // take() below returns finished.
    if (thread_.joinable()) {
        thread_.join();
    }
    return take();
}

} // namespace bytemere
