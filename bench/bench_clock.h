// The calling thread's own processor time, for benchmarks that tell the thread's work from its waiting
// for a core on a busy machine.
#pragma once

#include <ctime>

namespace bytemere::bench {

[[nodiscard]] inline double threadCpuMs()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

} // namespace bytemere::bench
