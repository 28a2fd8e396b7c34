// Lets threads with nothing else to do take part in one long read.
#pragma once

#include <memory>

namespace bytemere {

// Work split in pieces that any number of threads may claim at once.
class SharedTask {
public:
    virtual ~SharedTask() = default;
    // Does unclaimed pieces until none is left, then returns; safe from several threads at once.
    // Once no piece is left it touches nothing but the task itself.
    virtual void help() = 0;
    // Whether every piece has been claimed.
    [[nodiscard]] virtual bool exhausted() const = 0;

protected:
    SharedTask() = default;
    SharedTask(const SharedTask&) = default;
    SharedTask& operator=(const SharedTask&) = default;
};

// Whoever runs spare threads: while a task is offered, a spare thread may call its `help`.
class WorkSharing {
public:
    virtual ~WorkSharing() = default;
    virtual void offer(std::shared_ptr<SharedTask> task) = 0;
    // No thread starts helping after this; one that started may still be claiming, and finds nothing.
    virtual void withdraw(const SharedTask& task) = 0;
    // Whether the read is no longer wanted (its scan was stopped): a long read gives up between
    // entries rather than finish.
    [[nodiscard]] virtual bool stopRequested() const { return false; }

protected:
    WorkSharing() = default;
    WorkSharing(const WorkSharing&) = default;
    WorkSharing& operator=(const WorkSharing&) = default;
};

} // namespace bytemere
