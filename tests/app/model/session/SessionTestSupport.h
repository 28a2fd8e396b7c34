// Shared pieces of the session tests: a clock the tests move by hand, and small
// builders of scan records.
#pragma once

#include "app/model/session/ScanSessionModel.h"
#include "core/scan/FileSystem.h"
#include "core/scan/ScanEvent.h"
#include "core/taxonomy/HeuristicRule.h"

#include "tests/support/QtEvents.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace bytemere::testing {

// A monotonic clock that moves only when a test says so.
class FakeClock {
public:
    [[nodiscard]] ScanSessionModel::Clock function()
    {
        return [now = now_] { return *now; };
    }
    void advance(std::chrono::milliseconds by) { *now_ += by; }

private:
    std::shared_ptr<std::chrono::steady_clock::time_point> now_
        = std::make_shared<std::chrono::steady_clock::time_point>(std::chrono::hours(1000));
};

// Runs the event loop until `done()` holds; false when it does not within a generous guard, so a broken
// model fails the test instead of hanging it.
template <typename Done>
bool runEventsUntil(Done done, int guardMilliseconds = 30000)
{
    qtApplication();
    const QDeadlineTimer guard(guardMilliseconds);
    while (!done()) {
        if (guard.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop until every folder listing the session was asked for is in and announced, and
// every listing those announcements asked for too.
inline bool settleListings(const ScanSessionModel& session)
{
    return runEventsUntil([&session] { return !session.isListing(); });
}

// Holds every read of a folder under `prefix` while the gate is closed; a stand-in for a stalled mount.
class GatedFileSystem final : public FileSystem {
public:
    GatedFileSystem(std::shared_ptr<const FileSystem> inner, std::string prefix, bool open = false)
        : inner_(std::move(inner))
        , prefix_(std::move(prefix))
        , open_(open)
    {
    }
    std::optional<DirIdentity> dirIdentity(const std::string& path) const override { return inner_->dirIdentity(path); }
    DirReadResult readDirectory(const std::string& path) const override
    {
        if (path.starts_with(prefix_)) {
            std::unique_lock lock(mutex_);
            ++heldReads_;
            held_.notify_all();
            opened_.wait(lock, [&] { return open_; });
            --heldReads_;
            ++passedReads_;
        }
        return inner_->readDirectory(path);
    }
    bool exists(const std::string& path) const override { return inner_->exists(path); }
    std::optional<std::string> readPrefix(const std::string& path, std::size_t count) const override
    {
        return inner_->readPrefix(path, count);
    }
    void open() const
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    void close() const
    {
        std::lock_guard lock(mutex_);
        open_ = false;
    }
    // Waits until a read is held at the gate; false when none is within a generous guard.
    [[nodiscard]] bool waitForHeldRead() const
    {
        std::unique_lock lock(mutex_);
        return held_.wait_for(lock, std::chrono::seconds(30), [&] { return heldReads_ > 0; });
    }
    [[nodiscard]] int heldReads() const
    {
        std::lock_guard lock(mutex_);
        return heldReads_;
    }
    // How many reads under the prefix went on past the gate.
    [[nodiscard]] int passedReads() const
    {
        std::lock_guard lock(mutex_);
        return passedReads_;
    }

private:
    std::shared_ptr<const FileSystem> inner_;
    std::string prefix_;
    mutable std::mutex mutex_;
    mutable std::condition_variable opened_;
    mutable std::condition_variable held_;
    mutable bool open_ = false;
    mutable int heldReads_ = 0;
    mutable int passedReads_ = 0;
};

// Opens the gate when the test ends, so the threads it holds end too.
struct GateOpener {
    const GatedFileSystem& fileSystem;
    ~GateOpener() { fileSystem.open(); }
};

inline DirRecord dirRecord(std::uint32_t id, std::optional<std::uint32_t> parentID, std::string path)
{
    const auto slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty()) {
        name = path;
    }
    // As a scan sends it: only the root's record carries its path, the others their names.
    return DirRecord {id, parentID, std::move(name), parentID ? std::string() : std::move(path), NodeFlags {}};
}

// Totals of one folder as a scan reports them: all bytes in one category and one age band.
inline DirAggregate aggregate(std::uint32_t id, std::int64_t totalBytes, std::int32_t totalCount = 0,
    std::optional<std::string> ruleID = std::nullopt, FileCategory category = FileCategory::other,
    Stratum stratum = Stratum::active)
{
    DirAggregate result;
    result.id = id;
    result.totalBytes = totalBytes;
    result.totalCount = totalCount;
    result.bytesByCategory[static_cast<std::size_t>(category)] = totalBytes;
    result.bytesByStratum[static_cast<std::size_t>(stratum)] = totalBytes;
    result.ruleID = std::move(ruleID);
    return result;
}

inline FileRecord fileRecord(std::uint64_t id, std::uint32_t parentID, std::string path, std::int64_t bytes,
    FileCategory category = FileCategory::other, std::optional<std::string> ruleID = std::nullopt,
    Stratum stratum = Stratum::active)
{
    FileRecord record;
    record.id = id;
    record.parentID = parentID;
    record.name = path.substr(path.rfind('/') + 1);
    record.path = std::move(path);
    record.allocatedBytes = bytes;
    record.logicalBytes = bytes;
    record.stratum = stratum;
    record.category = category;
    record.ruleID = std::move(ruleID);
    return record;
}

inline HeuristicRule rule(std::string id, FileCategory category, SafetyClass safety)
{
    HeuristicRule result;
    result.id = std::move(id);
    result.title = result.id;
    result.category = category;
    result.safety = safety;
    return result;
}

} // namespace bytemere::testing
