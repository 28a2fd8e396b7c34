#include "app/model/session/ScanRunner.h"

#include <QMetaObject>

#include <algorithm>
#include <mutex>
#include <utility>

namespace bytemere {

// Lets a scan's threads ask the runner to come back to the main thread. The runner clears `context`
// (under the mutex) when the scan is cancelled or the runner goes away, so a thread never posts to a
// runner that no longer wants it; a call already posted dies with the context.
struct ScanRunner::Waker {
    std::mutex mutex;
    QObject* context = nullptr;
    ScanRunner* runner = nullptr;

    // Queues call(runner) on the main thread, unless the runner has let go of this waker.
    template <typename Call>
    void post(Call call)
    {
        std::lock_guard lock(mutex);
        if (context != nullptr) {
            QMetaObject::invokeMethod(
                context, [runner = runner, call = std::move(call)] { call(runner); }, Qt::QueuedConnection);
        }
    }
    void detach()
    {
        std::lock_guard lock(mutex);
        context = nullptr;
    }
};

// One streaming scan being consumed: its stream, its tag and the way back to the main thread.
struct ScanRunner::StreamingRun {
    StreamingRun(EventStream events, std::int64_t generation)
        : stream(std::move(events))
        , tag(generation)
    {
    }
    EventStream stream;
    std::int64_t tag = 0;
    std::shared_ptr<Waker> waker;
};

ScanRunner::ScanRunner(QObject* context, std::shared_ptr<const FileSystem> fileSystem,
    std::shared_ptr<const PathClassifier> classifier, Clock clock, std::chrono::milliseconds sliceBudget,
    Handlers handlers)
    : context_(context)
    , fileSystem_(std::move(fileSystem))
    , clock_(std::move(clock))
    , sliceBudget_(sliceBudget)
    , handlers_(std::move(handlers))
    , engine_(makeEngine(std::move(classifier)))
{
    drainTimer_.setSingleShot(true);
    drainTimer_.setInterval(0);
    QObject::connect(&drainTimer_, &QTimer::timeout, context_, [this] { drain(); });
}

ScanRunner::~ScanRunner()
{
    endScans();
}

std::unique_ptr<ScanEngine> ScanRunner::makeEngine(std::shared_ptr<const PathClassifier> classifier) const
{
    return std::make_unique<ScanEngine>(fileSystem_, std::move(classifier), ScanEngine::Teardown::leaveRunning);
}

std::shared_ptr<ScanRunner::Waker> ScanRunner::makeWaker()
{
    auto waker = std::make_shared<Waker>();
    waker->context = context_;
    waker->runner = this;
    return waker;
}

void ScanRunner::startStreaming(const std::string& path, const ScanOptions& options)
{
    const std::int64_t tag = generation_;
    auto run = std::make_shared<StreamingRun>(engine_->events(path, options), tag);
    run->waker = makeWaker();
    run_ = run;
    // Called on the scan's thread when the stream goes from empty to non-empty and when it ends.
    run->stream.setOnReady(
        [waker = run->waker, tag] { waker->post([tag](ScanRunner* runner) { runner->scheduleDrain(tag); }); });
}

void ScanRunner::startOneShot(const std::string& path, const ScanOptions& options)
{
    const std::int64_t tag = generation_;
    oneShotWaker_ = makeWaker();
    // The walk starts here, so cancelling the engine reaches it at once; the worker only folds.
    EventStream stream = engine_->events(path, options);
    auto ended = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([stream = std::move(stream), waker = oneShotWaker_, tag, ended]() mutable {
        auto result = std::make_shared<ScanResult>(ScanEngine::fold(stream));
        waker->post([tag, result](ScanRunner* runner) { runner->finishOneShot(tag, std::move(*result)); });
        ended->store(true, std::memory_order_release);
    });
    workers_.push_back(Worker {std::move(thread), std::move(ended)});
}

void ScanRunner::cancel()
{
    ++generation_;
    drainTimer_.stop();
    engine_->cancel();
    if (run_) {
        run_->waker->detach();
        run_->stream.terminate();
        run_.reset();
    }
    if (oneShotWaker_) {
        oneShotWaker_->detach();
        oneShotWaker_.reset();
    }
}

void ScanRunner::replaceEngine(std::shared_ptr<const PathClassifier> classifier)
{
    retiredEngines_.push_back(std::exchange(engine_, makeEngine(std::move(classifier))));
}

void ScanRunner::reapWorkers()
{
    std::erase_if(workers_, [](Worker& worker) {
        if (!worker.ended->load(std::memory_order_acquire)) {
            return false;
        }
        worker.thread.join(); // it has returned already: this does not wait
        return true;
    });
}

void ScanRunner::shutdown()
{
    endScans();
    // The engines stop their scans and leave those still running to end on their own.
    std::shared_ptr<const PathClassifier> classifier = engine_->classifier();
    retiredEngines_.clear();
    engine_ = makeEngine(std::move(classifier));
}

void ScanRunner::endScans()
{
    cancel();
    for (const auto& retired : retiredEngines_) {
        retired->cancel();
    }
    reapWorkers();
    // A worker still folding waits for a scan that may be stuck in a read: it owns its stream and
    // waker, and the waker no longer posts anywhere.
    for (Worker& worker : workers_) {
        worker.thread.detach();
    }
    workers_.clear();
}

// --- Draining

void ScanRunner::scheduleDrain(std::int64_t tag)
{
    if (run_ && run_->tag == tag && generation_ == tag) {
        drainTimer_.start();
    }
}

void ScanRunner::drain()
{
    // Held locally: a handler may start another scan, which drops run_.
    const std::shared_ptr<StreamingRun> run = run_;
    if (!run || generation_ != run->tag) {
        return;
    }
    const std::int64_t tag = run->tag;
    const auto start = clock_();
    std::vector<ScanEvent> batch;
    bool outOfTime = false;
    for (bool first = true;; first = false) {
        const bool opensSlice = handlers_.nextEventOpensSlice && handlers_.nextEventOpensSlice();
        if (!first && opensSlice) {
            outOfTime = true;
            break;
        }
        batch.clear();
        if (run->stream.drain(batch, 1) == 0) {
            break;
        }
        handlers_.event(std::move(batch.front()));
        if (generation_ != tag || run_ != run) {
            return; // cancelled or replaced from inside a handler
        }
        if (opensSlice || clock_() - start >= sliceBudget_) {
            outOfTime = true;
            break;
        }
    }
    longestDrainSlice_ = std::max(longestDrainSlice_, std::chrono::nanoseconds(clock_() - start));
    if (outOfTime) {
        // The stream calls back only when it goes from empty to non-empty: come back for the rest.
        drainTimer_.start();
        return;
    }
    if (run->stream.isFinished() && generation_ == tag) {
        handlers_.streamEnded();
    }
}

void ScanRunner::finishOneShot(std::int64_t tag, ScanResult result)
{
    if (generation_ != tag) {
        return;
    }
    oneShotWaker_.reset();
    handlers_.oneShotEnded(std::move(result));
}

} // namespace bytemere
