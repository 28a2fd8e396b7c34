// A change counter whose bumps from a stream of snapshots are spaced a minimum interval apart; a
// change held back inside the interval is announced at its end.
#pragma once

#include <QTimer>
#include <QtGlobal>

#include <chrono>
#include <functional>
#include <optional>

namespace bytemere {

// Lives on the thread whose event loop runs its timer. Every bump, throttled or not, calls `changed`.
class ThrottledCounter final {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using Clock = std::function<TimePoint()>;

    // `clock` is read when a held-back bump is made; `changed` runs after every bump;
    // `afterThrottledBump` runs after `changed` for the bumps bumpThrottled() made or held back.
    ThrottledCounter(std::chrono::milliseconds interval, Clock clock, std::function<void()> changed,
        std::function<void()> afterThrottledBump = {});
    Q_DISABLE_COPY_MOVE(ThrottledCounter)

    [[nodiscard]] qint64 value() const noexcept { return value_; }
    // Whether a held-back bump waits for the end of the window.
    [[nodiscard]] bool isPending() const noexcept { return pending_; }

    // Bumps at once; a bump held back is announced with it. Opens no window.
    void bump();
    // Bumps at once when no throttled bump happened within the interval before `now`, which opens a
    // new window; otherwise the bump is held back and made when the window ends.
    void bumpThrottled(TimePoint now);
    // Whether bumpThrottled(now) would bump at once.
    [[nodiscard]] bool bumpsAt(TimePoint now) const noexcept
    {
        return !lastThrottledBump_ || now - *lastThrottledBump_ > interval_;
    }
    // Forgets the window and drops a held-back bump; the value stays.
    void restartWindow();
    // Sets the value back to 0 (calling `changed` when it was not 0) and restarts the window.
    void zero();

private:
    void bumpAtWindowEnd();

    const std::chrono::milliseconds interval_;
    const Clock clock_;
    const std::function<void()> changed_;
    const std::function<void()> afterThrottledBump_;
    qint64 value_ = 0;
    std::optional<TimePoint> lastThrottledBump_;
    bool pending_ = false;
    QTimer timer_;
};

} // namespace bytemere
