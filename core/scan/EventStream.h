// The unbounded channel that carries one scan's events from its thread to the consumer.
#pragma once

#include "core/scan/ScanEvent.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace bytemere {

namespace detail {
struct EventChannel;
}

// The producing end, held by the scan thread. Sending never waits: the buffer has no limit, so a slow
// consumer delays nothing but holds memory.
class EventSender {
public:
    // Dropped without effect once the stream has finished or the consumer has terminated it.
    void send(ScanEvent event) const;
    // Ends the stream after the events already sent. Later calls do nothing.
    void finish() const;
    // Whether the consumer has terminated the stream (so nobody will read further events).
    [[nodiscard]] bool isTerminated() const;

private:
    friend class EventStream;
    explicit EventSender(std::shared_ptr<detail::EventChannel> channel);
    std::shared_ptr<detail::EventChannel> channel_;
};

// The consuming end. Move-only; destroying it terminates the stream, which runs the termination hook
// (for a scan: cancelling it). Consume from one thread at a time.
class EventStream {
public:
    // A connected stream and sender. `onTermination` runs once, on the consumer's thread, when the
    // consumer terminates or drops the stream (also when that comes after the sender finished it).
    [[nodiscard]] static std::pair<EventStream, EventSender> make(std::function<void()> onTermination = {});

    EventStream(EventStream&& other) noexcept;
    EventStream& operator=(EventStream&& other) noexcept;
    EventStream(const EventStream&) = delete;
    EventStream& operator=(const EventStream&) = delete;
    ~EventStream();

    // The next event, waiting for one if need be; none once the stream has finished and every event
    // was read, or after it was terminated.
    [[nodiscard]] std::optional<ScanEvent> next();

    // Moves up to `limit` buffered events to the end of `out` without waiting; returns how many. For a
    // consumer that takes a bounded slice per turn of its event loop.
    std::size_t drain(std::vector<ScanEvent>& out, std::size_t limit);

    // Finished by the sender and fully read, or terminated.
    [[nodiscard]] bool isFinished() const;

    // `onReady` runs on the sending thread whenever an event arrives while none is buffered, and when
    // the stream finishes; at once on this thread when that has already happened. It runs without
    // any lock held. A consumer that leaves events behind in a drain must come back for them without
    // waiting for another call.
    void setOnReady(std::function<void()> onReady);

    // Stops the stream from the consumer's side: buffered events are dropped, the sender's further
    // events are ignored and the termination hook runs. Later calls do nothing.
    void terminate();

private:
    explicit EventStream(std::shared_ptr<detail::EventChannel> channel);
    std::shared_ptr<detail::EventChannel> channel_;
};

} // namespace bytemere
