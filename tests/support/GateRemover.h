// A remover for tests that holds each item until the test lets it through, so a run can be caught
// halfway; some paths fail with a given error.
#pragma once

#include "core/decisions/FileRemover.h"
#include "core/decisions/RecordingFileRemover.h"

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace bytemere::testing {

class GateRemover final : public FileRemover {
public:
    explicit GateRemover(std::map<std::string, std::function<void()>> throwers = {})
        : throwers_(std::move(throwers))
    {
    }

    void remove(const std::string& path, RemovalMethod method) override
    {
        {
            std::unique_lock lock(mutex_);
            // Turns are numbered from 1 in the order calls arrive, and each call waits until allow
            // has raised the limit to its turn: allow(2) lets the first two calls through.
            const int turn = ++entered_;
            // Wakes waitUntilEntered, so a test can see a call arrive before letting any through.
            changed_.notify_all();
            changed_.wait(lock, [&] { return allowed_ >= turn; });
        }
        // Runs after the lock is released, so other calls can still enter and pass while this one
        // runs its entry; if the entry throws, the path is not recorded.
        if (auto found = throwers_.find(path); found != throwers_.end()) {
            found->second();
        }
        recording_.remove(path, method);
    }

    void waitUntilEntered(int count)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return entered_ >= count; });
    }

    // Sets the limit rather than adding to it, so the count is of calls since construction.
    void allow(int count)
    {
        const std::scoped_lock lock(mutex_);
        allowed_ = count;
        changed_.notify_all();
    }

    [[nodiscard]] std::vector<RecordingFileRemover::Removal> removals() const { return recording_.removals(); }
    [[nodiscard]] std::vector<std::string> removedPaths() const
    {
        std::vector<std::string> paths;
        for (const RecordingFileRemover::Removal& removal : recording_.removals()) {
            paths.push_back(removal.path);
        }
        return paths;
    }

private:
    std::map<std::string, std::function<void()>> throwers_;
    RecordingFileRemover recording_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int entered_ = 0;
    int allowed_ = 0;
};

} // namespace bytemere::testing
