#include "app/model/session/InstanceList.h"

#include "app/model/common/WorkerPool.h"

namespace bytemere {

namespace {

// Never destroyed: a list may be let go of by a static object after every other is gone.
WorkerPool& freeing()
{
    static WorkerPool* const pool
        = new WorkerPool(QStringLiteral("Bytemere frees"), 1, WorkerPool::Teardown::leaveWorkInFlight);
    return *pool;
}

} // namespace

std::shared_ptr<const InstanceList::Instances> InstanceList::share(Instances instances)
{
    if (instances.empty()) {
        return nullptr;
    }
    if (instances.size() < freedOnWorkerFrom) {
        return std::make_shared<const Instances>(std::move(instances));
    }
    return {
        new Instances(std::move(instances)), [](const Instances* list) { freeing().start([list] { delete list; }); }};
}

} // namespace bytemere
