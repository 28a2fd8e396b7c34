// Which staged items have gone from the disk, asked off the interface thread: a slow or stalled mount
// holds up only the worker, never the window. Lives on the main thread.
#pragma once

#include "app/model/common/WorkerPool.h"
#include "app/model/desktop/PathPresence.h"

#include <QObject>

#include <functional>
#include <string>
#include <vector>

namespace bytemere {

class StagingReconciler {
public:
    // `presence` runs on `probes`, which must outlive the reconciler; answers come back on the thread of
    // `context`, while the reconciler exists.
    StagingReconciler(WorkerPool& probes, QObject* context, PresenceProbe presence);

    // Tests each absolute path on the worker (see vanishedAmong: the items that seem gone are looked at
    // again after a short pause), then calls `answer` with the vanished ones, in the order given. The answer may be out
    // of date by then: the caller checks what still holds.
    void findVanished(std::vector<std::string> paths, std::function<void(std::vector<std::string>)> answer);

private:
    PresenceProbe presence_;
    BackgroundWork work_;
};

} // namespace bytemere
