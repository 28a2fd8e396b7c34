// Worker threads under one name, and the way their results come back: work runs on the pool, and its
// result is applied on a context object's thread only if that object still exists and no newer round
// of work has superseded it. Whoever owns a pool must outlive every object that runs work on it. A pool
// of writes waits for its work when it is destroyed, so its owner decides where that wait happens (at
// quit for the application's pools), while the objects using it never wait. A pool of reads does not
// wait: a read stuck on a stalled mount must not hold up quitting, so it is left to finish on its own.
#pragma once

#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QThreadPool>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>

namespace bytemere {

class WorkerPool {
public:
    enum class Teardown {
        // Destruction waits for the work in flight and the work queued (saves the user expects on disk).
        waitForWork,
        // Destruction drops the work queued and leaves the work in flight running on threads of their
        // own, which outlive the pool. Such work must own everything it touches.
        leaveWorkInFlight,
    };

    // `threads` of 1 makes an ordered worker: work runs one at a time in the order it was started.
    explicit WorkerPool(const QString& name, int threads = 1, Teardown teardown = Teardown::waitForWork);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Waits for all work started so far; for quitting and for tests.
    void waitForDone();

    void start(std::function<void()> work);

private:
    Teardown teardown_;
    // Owned, except when work is left in flight at destruction: then it is kept for the rest of the
    // process, since destroying a pool waits for its threads.
    QThreadPool* pool_;
};

// Work of one context object on a pool; a member of that object. Its destruction does not wait: the
// results still in flight are dropped.
class BackgroundWork {
public:
    // Tells running work whether its result is still wanted, so a long job can give up early.
    class Ticket {
    public:
        [[nodiscard]] bool isCurrent() const { return counter_->load() == value_; }

    private:
        friend class BackgroundWork;
        Ticket(std::shared_ptr<const std::atomic<std::uint64_t>> counter, std::uint64_t value)
            : counter_(std::move(counter))
            , value_(value)
        {
        }
        std::shared_ptr<const std::atomic<std::uint64_t>> counter_;
        std::uint64_t value_;
    };

    BackgroundWork(WorkerPool& pool, QObject* context);
    ~BackgroundWork();
    BackgroundWork(const BackgroundWork&) = delete;
    BackgroundWork& operator=(const BackgroundWork&) = delete;

    // Starts a new round: the results of work started before are dropped.
    void supersede() { ++*generation_; }

    // Runs `work()` (or `work(ticket)`) on the pool, then `apply(result)` on the context's thread if the
    // context still exists and no supersede() came in between. Work returning nothing calls `apply()`.
    // Work must not touch the context: it gets values, and the context's members only through `apply`.
    template <class Work, class Apply>
    void run(Work work, Apply apply)
    {
        start(false, std::move(work), std::move(apply));
    }

    // Like run(), but the work runs even when superseded or when the context is gone (a save the user
    // expects on disk); only `apply` is dropped then.
    template <class Work, class Apply>
    void runToEnd(Work work, Apply apply)
    {
        start(true, std::move(work), std::move(apply));
    }

private:
    // The context as the workers see it: cleared, under the lock, when the context's work goes away,
    // so a result is never posted to an object being destroyed.
    struct Link {
        std::mutex mutex;
        QObject* context = nullptr;
    };

    template <class Work, class Apply>
    void start(bool toEnd, Work work, Apply apply)
    {
        Ticket ticket(generation_, generation_->load());
        pool_.start([toEnd, link = link_, ticket, work = std::move(work), apply = std::move(apply)]() mutable {
            if (!toEnd && !ticket.isCurrent()) {
                return;
            }
            if constexpr (std::is_void_v<decltype(call(work, ticket))>) {
                call(work, ticket);
                post(*link, [ticket, apply = std::move(apply)]() mutable {
                    if (ticket.isCurrent()) {
                        apply();
                    }
                });
            } else {
                auto result = call(work, ticket);
                post(*link, [ticket, apply = std::move(apply), result = std::move(result)]() mutable {
                    if (ticket.isCurrent()) {
                        apply(std::move(result));
                    }
                });
            }
        });
    }

    template <class Work>
    static decltype(auto) call(Work& work, const Ticket& ticket)
    {
        if constexpr (std::is_invocable_v<Work&, const Ticket&>) {
            return work(ticket);
        } else {
            return work();
        }
    }

    template <class Apply>
    static void post(Link& link, Apply apply)
    {
        const std::lock_guard lock(link.mutex);
        if (link.context != nullptr) {
            // Qt drops events still queued for an object when it is destroyed.
            QMetaObject::invokeMethod(link.context, std::move(apply), Qt::QueuedConnection);
        }
    }

    WorkerPool& pool_;
    std::shared_ptr<Link> link_;
    std::shared_ptr<std::atomic<std::uint64_t>> generation_;
};

} // namespace bytemere
