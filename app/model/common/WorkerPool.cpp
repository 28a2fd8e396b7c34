#include "app/model/common/WorkerPool.h"

#include <vector>

namespace bytemere {

namespace {

// Pools whose work was left in flight. Never destroyed: the process ends with them.
void keepUntilExit(QThreadPool* pool)
{
    static std::mutex mutex;
    static auto* kept = new std::vector<QThreadPool*>;
    const std::lock_guard lock(mutex);
    kept->push_back(pool);
}

} // namespace

WorkerPool::WorkerPool(const QString& name, int threads, Teardown teardown)
    : teardown_(teardown)
    , pool_(new QThreadPool)
{
    pool_->setObjectName(name);
    pool_->setMaxThreadCount(threads);
}

WorkerPool::~WorkerPool()
{
    if (teardown_ == Teardown::leaveWorkInFlight) {
        pool_->clear();
        if (!pool_->waitForDone(0)) {
            keepUntilExit(pool_);
            return;
        }
    }
    delete pool_;
}

void WorkerPool::waitForDone()
{
    pool_->waitForDone();
}

void WorkerPool::start(std::function<void()> work)
{
    pool_->start(std::move(work));
}

BackgroundWork::BackgroundWork(WorkerPool& pool, QObject* context)
    : pool_(pool)
    , link_(std::make_shared<Link>())
    , generation_(std::make_shared<std::atomic<std::uint64_t>>(0))
{
    link_->context = context;
}

BackgroundWork::~BackgroundWork()
{
    supersede();
    // Waits at most for one post in progress, never for the work.
    const std::lock_guard lock(link_->mutex);
    link_->context = nullptr;
}

} // namespace bytemere
