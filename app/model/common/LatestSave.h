// Saving one store off the interface thread: the writes go to an ordered worker, and a state replaced
// before its turn is never written, so the file ends with the newest state. A failure comes back as a
// message on the owner's thread. A save started before the owner goes is still written: the pool's owner
// waits for it at quit.
#pragma once

#include "app/model/common/WorkerPool.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

namespace bytemere {

class LatestSave {
public:
    // `failed` gets the reason of a failed write, on `context`'s thread, while the context exists.
    LatestSave(WorkerPool& pool, QObject* context, std::function<void(const QString&)> failed);

    // Writes by calling `write` on the worker; `write` throws a std::exception on failure and must hold
    // everything it needs by value.
    void save(std::function<void()> write);

private:
    struct Slot {
        std::mutex mutex;
        std::function<void()> newest; // the write waiting for its turn, if any
    };

    std::shared_ptr<Slot> slot_;
    std::function<void(const QString&)> failed_;
    BackgroundWork work_; // last, so results stop before the rest goes
};

} // namespace bytemere
