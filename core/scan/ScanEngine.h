// Where a scan enters the core: starts scans on threads of their own, cancels them, folds them.
#pragma once

#include "core/scan/EventStream.h"
#include "core/scan/FileSystem.h"
#include "core/scan/ScanOptions.h"
#include "core/scan/ScanResult.h"
#include "core/taxonomy/PathClassifier.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

namespace bytemere {

// Each scan runs on its own thread, which holds shared ownership of the file system and classifier.
// Starting a scan does not stop the one before it (cancel first); the old thread is never joined on
// the caller's thread while it runs. Destroying the engine cancels every scan it started and, as its
// teardown says, joins their threads or leaves those still running to end on their own.
class ScanEngine {
public:
    enum class Teardown {
        // Destruction waits for every scan's thread to end.
        join,
        // Destruction joins only the threads that have already ended. A scan still running (perhaps
        // stuck in a read on a stalled mount) is left to end on its own: its thread owns everything it
        // touches, its readers included, and what it sends after the stop reaches nobody who waits.
        leaveRunning,
    };

    ScanEngine(std::shared_ptr<const FileSystem> fileSystem, std::shared_ptr<const PathClassifier> classifier,
        Teardown teardown = Teardown::join);
    ~ScanEngine();
    ScanEngine(const ScanEngine&) = delete;
    ScanEngine& operator=(const ScanEngine&) = delete;

    // Starts scanning the folder at `rootPath` at once and returns its events. The stream ends after
    // the scan's last event; terminating or dropping it cancels the scan.
    [[nodiscard]] EventStream events(std::string rootPath, ScanOptions options);

    // Asks the most recently started scan to stop; it then sends its last batch, a progress event and
    // `finished` with wasCancelled set. Nothing happens when no scan was started or it has ended.
    void cancel();

    // Runs a whole scan on its own thread, as `events` does (so `cancel` reaches it too), and waits
    // for it to end.
    [[nodiscard]] ScanResult scan(std::string rootPath, ScanOptions options);

    // Folds every event of a stream into one value: the latest record per folder in first-seen order,
    // the latest aggregate per folder, the latest record per notable file, the summary and the error.
    [[nodiscard]] static ScanResult fold(EventStream& stream);

    [[nodiscard]] const std::shared_ptr<const FileSystem>& fileSystem() const { return fileSystem_; }
    [[nodiscard]] const std::shared_ptr<const PathClassifier>& classifier() const { return classifier_; }

private:
    struct Task {
        std::thread thread;
        std::stop_source stop;
        std::shared_ptr<std::atomic<bool>> ended;
    };

    const std::shared_ptr<const FileSystem> fileSystem_;
    const std::shared_ptr<const PathClassifier> classifier_;
    const Teardown teardown_;

    std::mutex lock_; // guards tasks_, whose last element is the current task
    std::vector<Task> tasks_;
};

} // namespace bytemere
