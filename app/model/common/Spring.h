// A spring released at rest at 0 and pulled toward 1, as a plain function of time: the motion of rows
// and groups that open and close, and of their chevrons. `response` is the period of the undamped
// swing in seconds; `dampingFraction`, between 0 and 1 (both left out), how much of the swing friction
// takes: at 0.85 it comes to rest with one small overshoot, under a hundredth.
#pragma once

namespace bytemere {

struct Spring {
    double response = 0.18;
    double dampingFraction = 0.85;

    // Where the spring is `seconds` after its release: 0 up to the release, then rising to 1, past it
    // by the overshoot once, and back to rest.
    [[nodiscard]] double valueAt(double seconds) const;
    // The time after which the spring stays within `tolerance` of 1: the motion ends there, at 1.
    [[nodiscard]] double settlingSeconds(double tolerance = 0.001) const;
    // How far past 1 the spring goes at most.
    [[nodiscard]] double overshoot() const;

    bool operator==(const Spring&) const = default;
};

// Every row and group of the outlines opens and closes with this one.
inline constexpr Spring openingSpring {0.18, 0.85};

} // namespace bytemere
