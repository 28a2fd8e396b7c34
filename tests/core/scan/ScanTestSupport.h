// File systems and helpers shared by the scan tests.
#pragma once

#include "core/scan/EventStream.h"
#include "core/scan/FileSystem.h"
#include "core/scan/ScanEngine.h"
#include "core/scan/TextMap.h"
#include "core/taxonomy/PathClassifier.h"

#include <algorithm>
#include <condition_variable>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace bytemere::testing {

// Answers every question from another file system: the base of a test file system that changes
// or watches only some of the answers.
class ForwardingFileSystem : public FileSystem {
public:
    explicit ForwardingFileSystem(const FileSystem& inner)
        : inner_(inner)
    {
    }
    std::optional<DirIdentity> dirIdentity(const std::string& path) const override { return inner_.dirIdentity(path); }
    DirReadResult readDirectory(const std::string& path) const override { return inner_.readDirectory(path); }
    std::optional<RawEntry> describeFolder(const std::string& path) const override
    {
        return inner_.describeFolder(path);
    }
    bool exists(const std::string& path) const override { return inner_.exists(path); }
    std::optional<std::string> readPrefix(const std::string& path, std::size_t count) const override
    {
        return inner_.readPrefix(path, count);
    }

protected:
    [[nodiscard]] const FileSystem& inner() const { return inner_; }

private:
    const FileSystem& inner_;
};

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

    std::optional<DirIdentity> dirIdentity(const std::string& path) const override { return inner_.dirIdentity(path); }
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

// Classifies by name from a table (folders and files alike), and by extension as the default
// classifier does otherwise.
class NameClassifier final : public PathClassifier {
public:
    explicit NameClassifier(std::map<std::string, Classification, std::less<>> byName)
        : byName_(std::move(byName))
    {
    }
    Classification classify(std::string_view path, std::string_view name, ObjType type,
        std::optional<std::string_view> extension, PathExists exists) const override;

private:
    std::map<std::string, Classification, std::less<>> byName_;
};

// One tree on the root's device with a second tree mounted at `mountPoint` (which must be listed as
// a folder in the first); everything at or below the mount point is answered by the second.
class MountedFileSystem final : public FileSystem {
public:
    MountedFileSystem(
        std::shared_ptr<const FileSystem> base, std::string mountPoint, std::shared_ptr<const FileSystem> mounted)
        : base_(std::move(base))
        , mountPoint_(std::move(mountPoint))
        , mounted_(std::move(mounted))
    {
    }
    std::optional<DirIdentity> dirIdentity(const std::string& path) const override
    {
        return pick(path).dirIdentity(path);
    }
    DirReadResult readDirectory(const std::string& path) const override { return pick(path).readDirectory(path); }
    bool exists(const std::string& path) const override { return pick(path).exists(path); }
    std::optional<std::string> readPrefix(const std::string& path, std::size_t count) const override
    {
        return pick(path).readPrefix(path, count);
    }

private:
    const FileSystem& pick(const std::string& path) const
    {
        const bool below = path == mountPoint_ || path.starts_with(mountPoint_ + "/");
        return below ? *mounted_ : *base_;
    }
    std::shared_ptr<const FileSystem> base_;
    std::string mountPoint_;
    std::shared_ptr<const FileSystem> mounted_;
};

// Lists extra entries after a folder's own: names and kinds a builder cannot write.
class InjectingFileSystem final : public FileSystem {
public:
    InjectingFileSystem(std::shared_ptr<const FileSystem> inner, TextMap<std::vector<RawEntry>> extra)
        : inner_(std::move(inner))
        , extra_(std::move(extra))
    {
    }
    std::optional<DirIdentity> dirIdentity(const std::string& path) const override { return inner_->dirIdentity(path); }
    DirReadResult readDirectory(const std::string& path) const override
    {
        DirReadResult result = inner_->readDirectory(path);
        if (const auto found = extra_.find(path); found != extra_.end() && result.isSuccess()) {
            result.entries.insert(result.entries.end(), found->second.begin(), found->second.end());
        }
        return result;
    }
    bool exists(const std::string& path) const override { return inner_->exists(path); }
    std::optional<std::string> readPrefix(const std::string& path, std::size_t count) const override
    {
        return inner_->readPrefix(path, count);
    }

private:
    std::shared_ptr<const FileSystem> inner_;
    TextMap<std::vector<RawEntry>> extra_;
};

// Answers `vanished` for the folders named, as the disk does for a folder deleted after its parent
// listed it; everything else comes from another file system.
class VanishingFileSystem final : public FileSystem {
public:
    VanishingFileSystem(std::shared_ptr<const FileSystem> inner, std::set<std::string, std::less<>> gone)
        : inner_(std::move(inner))
        , gone_(std::move(gone))
    {
    }
    std::optional<DirIdentity> dirIdentity(const std::string& path) const override
    {
        return gone_.contains(path) ? std::nullopt : inner_->dirIdentity(path);
    }
    DirReadResult readDirectory(const std::string& path) const override
    {
        return gone_.contains(path) ? DirReadResult::vanished() : inner_->readDirectory(path);
    }
    bool exists(const std::string& path) const override { return !gone_.contains(path) && inner_->exists(path); }
    std::optional<std::string> readPrefix(const std::string& path, std::size_t count) const override
    {
        return inner_->readPrefix(path, count);
    }

private:
    std::shared_ptr<const FileSystem> inner_;
    std::set<std::string, std::less<>> gone_;
};

// Every event of a stream, until it ends.
std::vector<ScanEvent> collectEvents(EventStream& stream);

// Checks what must hold of any scan's events: their order (snapshot and progress pairs, one final
// progress and `finished`, or a single `failed`), records before aggregates and parents before
// children, ids in walk order, one aggregate per folder per snapshot, totals that add up and never
// decrease, and progress counters that never go back.
void expectWellFormedEvents(const std::vector<ScanEvent>& events);

// The folded result, with notable files sorted by id and path so results can be compared.
ScanResult foldEvents(const std::vector<ScanEvent>& events);

} // namespace bytemere::testing
