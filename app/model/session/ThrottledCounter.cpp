/*
 * Spaces throttled bumps at least interval_ apart. bumpThrottled bumps at once when bumpsAt allows
 * it; otherwise it sets pending_ and arms the single-shot timer_ for the rest of the window, and
 * the timeout runs bumpAtWindowEnd. Every bump clears pending_ and stops the timer, so a direct
 * bump() absorbs a held-back one.
 */
#include "app/model/session/ThrottledCounter.h"

#include <algorithm>
#include <utility>

namespace bytemere {

ThrottledCounter::ThrottledCounter(std::chrono::milliseconds interval, Clock clock, std::function<void()> changed,
    std::function<void()> afterThrottledBump)
    : interval_(interval)
    , clock_(std::move(clock))
    , changed_(std::move(changed))
    , afterThrottledBump_(std::move(afterThrottledBump))
{
    timer_.setSingleShot(true);
    // Uses timer_ as the context object, so the connection ends when the counter is destroyed.
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { bumpAtWindowEnd(); });
}

void ThrottledCounter::bump()
{
    // Every bump announces everything held back so far.
    pending_ = false;
    timer_.stop();
    ++value_;
    if (changed_) {
        changed_();
    }
}

void ThrottledCounter::bumpThrottled(TimePoint now)
{
    if (bumpsAt(now)) {
        bump();
        if (afterThrottledBump_) {
            afterThrottledBump_();
        }
        lastThrottledBump_ = now;
        return;
    }
    pending_ = true;
    if (!timer_.isActive()) {
        // bumpsAt returned false, so lastThrottledBump_ is set. E.g. last bump 100 ms ago with a
        // 250 ms interval: 150 ms remain, and the timer is armed for 151 ms.
        const auto remaining = std::chrono::ceil<std::chrono::milliseconds>(*lastThrottledBump_ + interval_ - now);
        timer_.start(std::max(remaining, std::chrono::milliseconds(0)) + std::chrono::milliseconds(1));
    }
}

void ThrottledCounter::bumpAtWindowEnd()
{
    if (!pending_) {
        return;
    }
    bump();
    if (afterThrottledBump_) {
        afterThrottledBump_();
    }
    // The timeout carries no time, so the window's new start is read from clock_.
    lastThrottledBump_ = clock_();
}

void ThrottledCounter::restartWindow()
{
    lastThrottledBump_.reset();
    timer_.stop();
    pending_ = false;
}

void ThrottledCounter::zero()
{
    restartWindow();
    if (value_ != 0) {
        value_ = 0;
        if (changed_) {
            changed_();
        }
    }
}

} // namespace bytemere
