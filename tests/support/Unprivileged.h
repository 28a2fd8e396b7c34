// Permission bits stop nothing for root, so tests of unreadable files run their check in a child that
// has dropped to the unprivileged "nobody" user.
#pragma once

#include <functional>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bytemere::testing {

// Runs `check` in a child process that has dropped root (when it had it), so that permission
// bits stop it as they stop any user. The child answers through its exit code: 100 when it could
// not drop root, -1 when it did not exit normally.
inline int runUnprivileged(const std::function<int()>& check)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0)) {
            ::_exit(100);
        }
        ::_exit(check());
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

} // namespace bytemere::testing
