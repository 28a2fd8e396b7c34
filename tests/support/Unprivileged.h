// Permission bits stop nothing for root, so tests of unreadable files run their check in a child that
// has dropped to the unprivileged "nobody" user.
#pragma once

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <linux/capability.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/syscall.h>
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

// What a child run by runUnprivilegedWithMounts answered: its exit code and the text it said.
struct ChildAnswer {
    int status = -1; // as runUnprivileged's; 101 when the namespace or the mounts could not be made
    std::string said;
};

namespace detail {

inline bool writeText(const char* path, const std::string& text)
{
    const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    const bool written = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    if (fd >= 0) {
        ::close(fd);
    }
    return written;
}

// Makes the calling process's mounts private to it: as root in a mount namespace of its own, as another
// user in a user namespace of its own too, where it is root over its own files only.
inline bool enterMountNamespace(bool asRoot)
{
    if (!asRoot) {
        const std::string uid = std::to_string(::geteuid());
        const std::string gid = std::to_string(::getegid());
        if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeText("/proc/self/setgroups", "deny")
            || !writeText("/proc/self/uid_map", "0 " + uid + " 1")
            || !writeText("/proc/self/gid_map", "0 " + gid + " 1")) {
            return false;
        }
    } else if (::unshare(CLONE_NEWNS) != 0) {
        return false;
    }
    return ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// Gives up the rights the namespace gave: root becomes nobody, the root of a user namespace keeps its
// user but loses every capability, so that permission bits stop it as they stop its user.
inline bool dropRights(bool asRoot)
{
    if (asRoot) {
        return ::setgroups(0, nullptr) == 0 && ::setresgid(65534, 65534, 65534) == 0
            && ::setresuid(65534, 65534, 65534) == 0;
    }
    __user_cap_header_struct header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] {};
    return ::syscall(SYS_capset, &header, none) == 0;
}

} // namespace detail

// Runs `check` in a child process as runUnprivileged does, after `mount` (when given) has made whatever
// mounts it needs in a private mount namespace of the child, with the rights to (as root before it drops
// them, otherwise in a user namespace of the child's own whose capabilities are dropped before `check`).
// `check` may write a text for the test into its argument; it comes back with the exit code.
inline ChildAnswer runUnprivilegedWithMounts(
    const std::function<bool()>& mount, const std::function<int(std::string& said)>& check)
{
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        return {};
    }
    const bool asRoot = ::geteuid() == 0;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        if (mount && (!detail::enterMountNamespace(asRoot) || !mount())) {
            ::_exit(101);
        }
        if (!detail::dropRights(asRoot)) {
            ::_exit(100);
        }
        std::string said;
        const int status = check(said);
        const bool written = ::write(pipe[1], said.data(), said.size()) == static_cast<ssize_t>(said.size());
        ::_exit(written ? status : 102);
    }
    ::close(pipe[1]);
    ChildAnswer answer;
    char buffer[4096];
    ssize_t count = 0;
    while ((count = ::read(pipe[0], buffer, sizeof buffer)) > 0 || (count < 0 && errno == EINTR)) {
        answer.said.append(buffer, static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
    }
    ::close(pipe[0]);
    int status = 0;
    if (child >= 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
        answer.status = WEXITSTATUS(status);
    }
    return answer;
}

} // namespace bytemere::testing
