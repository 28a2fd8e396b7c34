#include "app/model/common/WorkerPool.h"

namespace bytemere {

WorkerPool::WorkerPool(const QString& name, int threads)
{
    pool_.setObjectName(name);
    pool_.setMaxThreadCount(threads);
}

WorkerPool::~WorkerPool()
{
    pool_.waitForDone();
}

void WorkerPool::waitForDone()
{
    pool_.waitForDone();
}

void WorkerPool::start(std::function<void()> work)
{
    pool_.start(std::move(work));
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
