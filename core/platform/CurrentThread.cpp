#include "core/platform/CurrentThread.h"

#include <cerrno>
#include <pthread.h>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace bytemere::platform {

void setCurrentThreadName(std::string_view name)
{
    constexpr std::size_t limit = 15;
    const std::string cut(name.substr(0, limit));
    pthread_setname_np(pthread_self(), cut.c_str());
}

void lowerCurrentThreadPriority(int increment)
{
    if (increment <= 0) {
        return;
    }
    // On Linux the nice value belongs to each thread, and new threads start with their creator's.
    const auto thread = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, thread);
    if (current == -1 && errno != 0) {
        return;
    }
    setpriority(PRIO_PROCESS, thread, current + increment);
}

} // namespace bytemere::platform
