#include "app/model/common/Spring.h"

#include <cmath>
#include <numbers>

namespace bytemere {

namespace {

// The undamped angular frequency, the rate at which the swing dies away, and the damped frequency.
struct Motion {
    double natural;
    double decay;
    double damped;
};

Motion motionOf(const Spring& spring)
{
    const double natural = 2 * std::numbers::pi / spring.response;
    const double decay = spring.dampingFraction * natural;
    const double damped = natural * std::sqrt(1 - spring.dampingFraction * spring.dampingFraction);
    return {natural, decay, damped};
}

} // namespace

double Spring::valueAt(double seconds) const
{
    if (seconds <= 0) {
        return 0;
    }
    const Motion motion = motionOf(*this);
    const double swing
        = std::cos(motion.damped * seconds) + motion.decay / motion.damped * std::sin(motion.damped * seconds);
    return 1 - std::exp(-motion.decay * seconds) * swing;
}

double Spring::settlingSeconds(double tolerance) const
{
    // The distance from 1 never exceeds the envelope exp(-decay t) / sqrt(1 - damping²).
    const Motion motion = motionOf(*this);
    const double amplitude = motion.natural / motion.damped;
    return std::log(amplitude / tolerance) / motion.decay;
}

double Spring::overshoot() const
{
    const Motion motion = motionOf(*this);
    return std::exp(-motion.decay * std::numbers::pi / motion.damped);
}

} // namespace bytemere
