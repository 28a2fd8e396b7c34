/*
 * Covers the event channel that EventStream::make returns as a stream and sender pair: order of
 * delivery, the finished state, bounded non-blocking drains, ready notifications, termination and
 * delivery across threads. Each test builds its own pair and sends ScanProgress events whose
 * entriesSeen count identifies each one. It then checks what the reading side sees.
 */
#include "core/scan/EventStream.h"

#include <thread>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

// Wraps a plain count in a ScanProgress so each sent event carries a number the checks can
// compare.
ScanEvent progressEvent(std::int64_t entries)
{
    return ScanProgress {.entriesSeen = entries};
}

std::int64_t entriesOf(const ScanEvent& event)
{
    // std::get throws if the event holds another alternative, so this helper suits only events
    // built by progressEvent.
    return std::get<ScanProgress>(event).entriesSeen;
}

TEST(EventStreamTest, DeliversInOrderAndEndsAfterFinish)
{
    auto [stream, sender] = EventStream::make();
    sender.send(progressEvent(1));
    sender.send(progressEvent(2));
    sender.finish();
    sender.send(progressEvent(3)); // after the end: dropped
    // finish alone does not make the stream finished while sent events are still unread.
    EXPECT_FALSE(stream.isFinished()) << "finished only once everything was read";
    ASSERT_EQ(entriesOf(*stream.next()), 1);
    ASSERT_EQ(entriesOf(*stream.next()), 2);
    // With the buffer empty after finish, next returns an empty optional instead of waiting, and
    // the event sent after finish never shows up.
    EXPECT_FALSE(stream.next().has_value());
    EXPECT_TRUE(stream.isFinished());
}

TEST(EventStreamTest, DrainTakesABoundedSliceWithoutWaiting)
{
    auto [stream, sender] = EventStream::make();
    std::vector<ScanEvent> out;
    // On an empty stream drain returns 0 at once rather than blocking.
    EXPECT_EQ(stream.drain(out, 10), 0u);
    for (int i = 0; i < 5; ++i) {
        sender.send(progressEvent(i));
    }
    // drain appends at most the given count: 5 buffered with a limit of 3 takes 3 and leaves 2 for
    // the next call.
    EXPECT_EQ(stream.drain(out, 3), 3u);
    EXPECT_EQ(stream.drain(out, 10), 2u);
    // out keeps growing across drains, so both slices together hold all five in send order.
    ASSERT_EQ(out.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(entriesOf(out[static_cast<std::size_t>(i)]), i);
    }
}

TEST(EventStreamTest, ReadyIsSignalledWhenEventsArriveAtAnEmptyStreamAndAtTheEnd)
{
    auto [stream, sender] = EventStream::make();
    int calls = 0;
    stream.setOnReady([&] { ++calls; });
    EXPECT_EQ(calls, 0);
    sender.send(progressEvent(1));
    // The handler fires when an event reaches an empty buffer, not once per event.
    sender.send(progressEvent(2)); // still buffered: no second call
    EXPECT_EQ(calls, 1);
    std::vector<ScanEvent> out;
    stream.drain(out, 10);
    // drain emptied the buffer, so this send is again an arrival at an empty stream and counts as
    // a second call.
    sender.send(progressEvent(3));
    EXPECT_EQ(calls, 2);
    // finish signals ready too, so a reader driven by the handler also learns of the end.
    sender.finish();
    EXPECT_EQ(calls, 3);
}

TEST(EventStreamTest, ALateReadyHandlerIsCalledAtOnce)
{
    auto [stream, sender] = EventStream::make();
    sender.send(progressEvent(1));
    int calls = 0;
    // Registering while events are already buffered calls the handler immediately.
    stream.setOnReady([&] { ++calls; });
    EXPECT_EQ(calls, 1);

    auto [quiet, quietSender] = EventStream::make();
    int quietCalls = 0;
    // With nothing buffered and no finish, registering alone does not call the handler.
    quiet.setOnReady([&] { ++quietCalls; });
    EXPECT_EQ(quietCalls, 0);
}

TEST(EventStreamTest, TerminatingRunsTheHookOnceAndDropsEverything)
{
    int hookCalls = 0;
    // The callable given to make is the hook that termination runs.
    auto [stream, sender] = EventStream::make([&] { ++hookCalls; });
    sender.send(progressEvent(1));
    EXPECT_FALSE(sender.isTerminated());
    stream.terminate();
    // A second terminate does nothing more; the hook count stays at 1.
    stream.terminate();
    EXPECT_EQ(hookCalls, 1);
    // The sender sees the termination, so a producer can check it and stop.
    EXPECT_TRUE(sender.isTerminated());
    sender.send(progressEvent(2));
    // The event buffered before terminate is discarded along with the one sent after it, and the
    // stream reports finished.
    EXPECT_FALSE(stream.next().has_value());
    EXPECT_TRUE(stream.isFinished());
}

TEST(EventStreamTest, DroppingTheStreamTerminatesIt)
{
    int hookCalls = 0;
    std::optional<EventSender> kept;
    {
        auto [stream, sender] = EventStream::make([&] { ++hookCalls; });
        // The sender is copied out so it outlives the stream created in this block.
        kept = sender;
        // Moving hands ownership to moved, so the moved-from stream must not run the hook when it
        // is destroyed.
        EventStream moved = std::move(stream);
        EXPECT_EQ(hookCalls, 0) << "moving is not dropping";
    }
    // Destroying the owning stream at the end of the block terminates it and runs the hook exactly
    // once.
    EXPECT_EQ(hookCalls, 1);
    EXPECT_TRUE(kept->isTerminated());
}

TEST(EventStreamTest, NextWaitsForAnotherThread)
{
    auto [stream, sender] = EventStream::make();
    // The init-capture gives the producer thread its own copy of the sender.
    std::thread producer([sender = sender] {
        for (int i = 0; i < 1000; ++i) {
            sender.send(progressEvent(i));
        }
        sender.finish();
    });
    std::int64_t expected = 0;
    // next blocks until an event arrives or finish is called; the loop ends on the empty optional
    // after the last event.
    while (auto event = stream.next()) {
        EXPECT_EQ(entriesOf(*event), expected++);
    }
    producer.join();
    // All 1000 events arrived in order with none lost.
    EXPECT_EQ(expected, 1000);
}

} // namespace
} // namespace bytemere
