// File systems and helpers shared by the scan tests.
#pragma once

#include "core/scan/FileSystem.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bytemere::testing {

// Forwards to another file system and records every folder read with the thread that read it.
// With `holdReads` set, each read waits until the test releases it, so a test can catch a reader in
// the middle of a read without sleeping.
class RecordingFileSystem final : public FileSystem {
public:
    explicit RecordingFileSystem(const FileSystem& inner, bool holdReads = false)
        : inner_(inner)
        , holdReads_(holdReads)
    {
    }

    std::optional<DirIdentity> dirIdentity(const std::string& path) const override
    {
        return inner_.dirIdentity(path);
    }
    DirReadResult readDirectory(const std::string& path) const override
    {
        std::unique_lock lock(mutex_);
        reads_.push_back(path);
        readers_.push_back(std::this_thread::get_id());
        changed_.notify_all();
        if (holdReads_) {
            const std::size_t number = reads_.size();
            changed_.wait(lock, [&] { return released_ >= number; });
        }
        lock.unlock();
        return inner_.readDirectory(path);
    }
    bool exists(const std::string& path) const override { return inner_.exists(path); }
    std::optional<std::string> readPrefix(const std::string& path, std::size_t count) const override
    {
        return inner_.readPrefix(path, count);
    }

    std::vector<std::string> reads() const
    {
        std::lock_guard lock(mutex_);
        return reads_;
    }
    std::vector<std::thread::id> readingThreads() const
    {
        std::lock_guard lock(mutex_);
        return readers_;
    }
    // Blocks until at least `count` reads have started.
    void waitForReads(std::size_t count) const
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return reads_.size() >= count; });
    }
    // Lets held reads up to number `count` (counted from 1 in start order) finish.
    void releaseReads(std::size_t count) const
    {
        std::lock_guard lock(mutex_);
        released_ = std::max(released_, count);
        changed_.notify_all();
    }

    void releaseAll() const { releaseReads(std::numeric_limits<std::size_t>::max()); }

private:
    const FileSystem& inner_;
    const bool holdReads_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    mutable std::vector<std::string> reads_;
    mutable std::vector<std::thread::id> readers_;
    mutable std::size_t released_ = 0;
};

} // namespace bytemere::testing
