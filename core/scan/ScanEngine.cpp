#include "core/scan/ScanEngine.h"

#include "core/platform/CurrentThread.h"
#include "core/scan/FolderPlace.h"
#include "core/scan/ScanWorker.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <variant>

namespace bytemere {

namespace {

// Every priority sits below the interface thread's, which runs at the process's own: a scan with as
// many readers as cores would otherwise keep the window waiting for a core while entries stream in.
int niceIncrement(TaskPriority priority)
{
    switch (priority) {
    case TaskPriority::userInitiated: return 3;
    case TaskPriority::utility: return 5;
    case TaskPriority::background: return 10;
    }
    return 0;
}

} // namespace

ScanEngine::ScanEngine(
    std::shared_ptr<const FileSystem> fileSystem, std::shared_ptr<const PathClassifier> classifier, Teardown teardown)
    : fileSystem_(std::move(fileSystem))
    , classifier_(std::move(classifier))
    , teardown_(teardown)
{
}

ScanEngine::~ScanEngine()
{
    std::vector<Task> tasks;
    {
        std::lock_guard lock(lock_);
        tasks.swap(tasks_);
    }
    for (Task& task : tasks) {
        task.stop.request_stop();
    }
    for (Task& task : tasks) {
        if (teardown_ == Teardown::leaveRunning && !task.ended->load(std::memory_order_acquire)) {
            task.thread.detach();
        } else {
            task.thread.join();
        }
    }
}

EventStream ScanEngine::events(std::string rootPath, ScanOptions options)
{
    std::stop_source stop;
    // Installed before the thread starts: a consumer that gives up on the stream stops the scan.
    auto [stream, sender] = EventStream::make([stop]() mutable { stop.request_stop(); });
    auto ended = std::make_shared<std::atomic<bool>>(false);

    auto body
        = [fileSystem = fileSystem_, classifier = classifier_, sender = std::move(sender),
              rootPath = std::move(rootPath), options = std::move(options), token = stop.get_token(), ended]() mutable {
              platform::setCurrentThreadName("bm-scan");
              platform::lowerCurrentThreadPriority(niceIncrement(options.priority));
              {
                  ScanWorker worker(std::move(rootPath), std::move(options), *fileSystem, *classifier, sender, token);
                  worker.run();
              } // the worker's reader threads are joined here, before the stream ends
              sender.finish();
              ended->store(true, std::memory_order_release);
          };

    std::vector<Task> finished;
    {
        std::lock_guard lock(lock_);
        // Threads that have ended are reaped here; one still running is kept, never waited for.
        const auto running = std::partition(tasks_.begin(), tasks_.end(),
            [](const Task& task) { return !task.ended->load(std::memory_order_acquire); });
        std::move(running, tasks_.end(), std::back_inserter(finished));
        tasks_.erase(running, tasks_.end());
        // Started under the lock: a cancel from any thread, this scan's own included, that comes once it
        // runs finds it as the newest.
        tasks_.push_back(Task {std::thread(std::move(body)), stop, std::move(ended)});
    }
    for (Task& task : finished) {
        task.thread.join();
    }
    return std::move(stream);
}

void ScanEngine::cancel()
{
    std::stop_source current;
    {
        std::lock_guard lock(lock_);
        if (tasks_.empty()) {
            return;
        }
        current = tasks_.back().stop;
    }
    current.request_stop();
}

ScanResult ScanEngine::scan(std::string rootPath, ScanOptions options)
{
    EventStream stream = events(std::move(rootPath), std::move(options));
    return fold(stream);
}

ScanResult ScanEngine::fold(EventStream& stream)
{
    ScanResult result;
    std::unordered_map<std::uint32_t, std::size_t> recordIndex; // folder id -> position in directories
    std::unordered_map<std::uint64_t, FileRecord> files;
    std::unordered_set<std::uint32_t> removed; // folders gone before they were read
    while (std::optional<ScanEvent> event = stream.next()) {
        if (auto* delta = std::get_if<ScanDelta>(&*event)) {
            for (DirRecord& record : delta->newDirectories) {
                // Events name a folder by its parent and name: the whole path is filled in here,
                // from the parent's record, which comes first.
                if (record.parentID) {
                    if (const auto parent = recordIndex.find(*record.parentID); parent != recordIndex.end()) {
                        record.path = result.directories[parent->second].path;
                        FolderPlace::appendChild(record.path, record.name);
                    }
                }
                const auto [slot, inserted] = recordIndex.try_emplace(record.id, result.directories.size());
                if (inserted) {
                    result.directories.push_back(std::move(record));
                } else {
                    result.directories[slot->second] = std::move(record);
                }
            }
            for (DirAggregate& aggregate : delta->updatedAggregates) {
                result.aggregates.insert_or_assign(aggregate.id, std::move(aggregate));
            }
            for (FileRecord& file : delta->notableFiles) {
                files.insert_or_assign(file.id, std::move(file));
            }
            for (const std::uint32_t id : delta->removedDirectories) {
                removed.insert(id);
                result.aggregates.erase(id);
            }
        } else if (auto* summary = std::get_if<ScanSummary>(&*event)) {
            result.summary = *summary;
        } else if (auto* error = std::get_if<ScanError>(&*event)) {
            result.error = std::move(*error);
        }
    }
    if (!removed.empty()) {
        std::erase_if(result.directories, [&](const DirRecord& record) { return removed.contains(record.id); });
    }
    result.notableFiles.reserve(files.size());
    for (auto& [id, file] : files) {
        result.notableFiles.push_back(std::move(file));
    }
    return result;
}

} // namespace bytemere
