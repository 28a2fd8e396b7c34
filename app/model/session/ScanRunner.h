// Runs the session's scans: the engine and the threads of its scans, the wakers that bring a scan's
// news back to the main thread, the draining of a streaming scan's events in bounded slices, and the
// generation that drops everything of a scan once it is cancelled or replaced.
#pragma once

#include "core/scan/EventStream.h"
#include "core/scan/FileSystem.h"
#include "core/scan/ScanEngine.h"
#include "core/scan/ScanEvent.h"
#include "core/scan/ScanOptions.h"
#include "core/scan/ScanResult.h"
#include "core/taxonomy/PathClassifier.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace bytemere {

// Lives on the main thread, as a member of `context`, on whose thread every handler runs. Tearing it
// down never waits for a scan: a scan's threads own what they touch, so one stuck in a read on a
// stalled mount is stopped and left to end on its own, and whatever it sends later reaches nobody.
class ScanRunner final {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // What the runner hands back on the main thread, only ever for the current scan.
    struct Handlers {
        // One event of a streaming scan.
        std::function<void(ScanEvent)> event;
        // A streaming scan's last event was handled.
        std::function<void()> streamEnded;
        // The whole result of a one-shot scan.
        std::function<void(ScanResult)> oneShotEnded;
        // Whether the next event may set off work of its own once handled (views following a new
        // version of the tree): such an event has a slice to itself, so that work never adds to a
        // slice of draining, and the views' repaint follows it before the next slice.
        std::function<bool()> nextEventOpensSlice;
    };

    // `classifier` classifies the scans of the first engine; `clock` times the slices of draining,
    // each at most about `sliceBudget` long, plus the work the last event set off.
    ScanRunner(QObject* context, std::shared_ptr<const FileSystem> fileSystem,
        std::shared_ptr<const PathClassifier> classifier, Clock clock, std::chrono::milliseconds sliceBudget,
        Handlers handlers);
    ~ScanRunner();
    ScanRunner(const ScanRunner&) = delete;
    ScanRunner& operator=(const ScanRunner&) = delete;

    // The engine of the current scans; its cancel() stops the walk and lets the scan finish.
    [[nodiscard]] ScanEngine& engine() const noexcept { return *engine_; }
    // Changes with every cancel(), so a handler can tell whether it started another scan.
    [[nodiscard]] std::int64_t generation() const noexcept { return generation_; }
    // The longest stretch of event handling done in one turn of the event loop.
    [[nodiscard]] std::chrono::nanoseconds longestDrainSlice() const noexcept { return longestDrainSlice_; }

    // Starts scanning `path` and hands every event back as it arrives.
    void startStreaming(const std::string& path, const ScanOptions& options);
    // Starts scanning `path` and hands back the whole result at the end, folded on a worker.
    void startOneShot(const std::string& path, const ScanOptions& options);
    // Stops the current scan and drops everything it would still hand back.
    void cancel();
    // Scans from now on use a new engine with `classifier`; the current one is kept until shutdown,
    // since its walk may still run.
    void replaceEngine(std::shared_ptr<const PathClassifier> classifier);
    // Joins the workers that have ended; never waits.
    void reapWorkers();
    // Stops every scan and lets go of every thread without waiting for one still running. The runner
    // keeps a fresh engine, which has started nothing, so engine() stays valid.
    void shutdown();

private:
    struct Waker;
    struct StreamingRun;
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> ended;
    };

    [[nodiscard]] std::shared_ptr<Waker> makeWaker();
    // Stops every scan and lets go of the workers, joining only those that have ended.
    void endScans();
    // Asks for the current stream to be drained once the event loop has nothing more pressing.
    void scheduleDrain(std::int64_t tag);
    // One slice of draining the current stream.
    void drain();
    void finishOneShot(std::int64_t tag, ScanResult result);
    [[nodiscard]] std::unique_ptr<ScanEngine> makeEngine(std::shared_ptr<const PathClassifier> classifier) const;

    QObject* const context_;
    const std::shared_ptr<const FileSystem> fileSystem_;
    const Clock clock_;
    const std::chrono::milliseconds sliceBudget_;
    const Handlers handlers_;
    std::unique_ptr<ScanEngine> engine_;
    // Engines replaced while their walks may still run, kept until shutdown.
    std::vector<std::unique_ptr<ScanEngine>> retiredEngines_;
    std::shared_ptr<StreamingRun> run_;
    std::shared_ptr<Waker> oneShotWaker_;
    std::vector<Worker> workers_;
    std::int64_t generation_ = 0;
    std::chrono::nanoseconds longestDrainSlice_ {};
    // Drains the current stream. A timer of no interval runs only when no input, repaint or posted
    // call is waiting, so a slice of draining never shares a turn of the loop with the views' work.
    QTimer drainTimer_;
};

} // namespace bytemere
