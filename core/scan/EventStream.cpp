#include "core/scan/EventStream.h"

#include <condition_variable>
#include <deque>
#include <mutex>

namespace bytemere {

namespace detail {

struct EventChannel {
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<ScanEvent> events;
    bool finished = false;
    bool terminated = false;
    std::shared_ptr<const std::function<void()>> onReady;
    std::function<void()> onTermination;
};

} // namespace detail

namespace {

void notifyReady(const std::shared_ptr<const std::function<void()>>& onReady)
{
    if (onReady && *onReady) {
        (*onReady)();
    }
}

} // namespace

EventSender::EventSender(std::shared_ptr<detail::EventChannel> channel)
    : channel_(std::move(channel))
{
}

void EventSender::send(ScanEvent event) const
{
    std::shared_ptr<const std::function<void()>> onReady;
    {
        std::lock_guard lock(channel_->mutex);
        if (channel_->finished || channel_->terminated) {
            return;
        }
        if (channel_->events.empty()) {
            onReady = channel_->onReady;
        }
        channel_->events.push_back(std::move(event));
    }
    channel_->arrived.notify_all();
    notifyReady(onReady);
}

void EventSender::finish() const
{
    std::shared_ptr<const std::function<void()>> onReady;
    {
        std::lock_guard lock(channel_->mutex);
        if (channel_->finished || channel_->terminated) {
            return;
        }
        channel_->finished = true;
        onReady = channel_->onReady;
    }
    channel_->arrived.notify_all();
    notifyReady(onReady);
}

bool EventSender::isTerminated() const
{
    std::lock_guard lock(channel_->mutex);
    return channel_->terminated;
}

std::pair<EventStream, EventSender> EventStream::make(std::function<void()> onTermination)
{
    auto channel = std::make_shared<detail::EventChannel>();
    channel->onTermination = std::move(onTermination);
    return {EventStream(channel), EventSender(channel)};
}

EventStream::EventStream(std::shared_ptr<detail::EventChannel> channel)
    : channel_(std::move(channel))
{
}

EventStream::EventStream(EventStream&& other) noexcept
    : channel_(std::move(other.channel_))
{
}

EventStream& EventStream::operator=(EventStream&& other) noexcept
{
    if (this != &other) {
        terminate();
        channel_ = std::move(other.channel_);
    }
    return *this;
}

EventStream::~EventStream()
{
    terminate();
}

std::optional<ScanEvent> EventStream::next()
{
    std::unique_lock lock(channel_->mutex);
    channel_->arrived.wait(
        lock, [&] { return !channel_->events.empty() || channel_->finished || channel_->terminated; });
    if (channel_->events.empty()) {
        return std::nullopt;
    }
    ScanEvent event = std::move(channel_->events.front());
    channel_->events.pop_front();
    return event;
}

std::size_t EventStream::drain(std::vector<ScanEvent>& out, std::size_t limit)
{
    std::lock_guard lock(channel_->mutex);
    std::size_t moved = 0;
    while (moved < limit && !channel_->events.empty()) {
        out.push_back(std::move(channel_->events.front()));
        channel_->events.pop_front();
        ++moved;
    }
    return moved;
}

bool EventStream::isFinished() const
{
    std::lock_guard lock(channel_->mutex);
    return channel_->terminated || (channel_->finished && channel_->events.empty());
}

void EventStream::setOnReady(std::function<void()> onReady)
{
    auto handler = std::make_shared<const std::function<void()>>(std::move(onReady));
    bool readyNow = false;
    {
        std::lock_guard lock(channel_->mutex);
        channel_->onReady = handler;
        readyNow = !channel_->terminated && (!channel_->events.empty() || channel_->finished);
    }
    if (readyNow) {
        notifyReady(handler);
    }
}

void EventStream::terminate()
{
    if (!channel_) {
        return; // moved from
    }
    std::function<void()> onTermination;
    std::deque<ScanEvent> dropped;
    {
        std::lock_guard lock(channel_->mutex);
        if (channel_->terminated) {
            return;
        }
        channel_->terminated = true;
        dropped.swap(channel_->events);
        onTermination = std::move(channel_->onTermination);
        channel_->onReady.reset();
    }
    channel_->arrived.notify_all();
    if (onTermination) {
        onTermination();
    }
}

} // namespace bytemere
