#include "core/platform/FileDescriptor.h"

#include <unistd.h>
#include <utility>

namespace bytemere::platform {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept
{
    if (this != &other) {
        reset();
        fd_ = other.release();
    }
    return *this;
}

int FileDescriptor::release() noexcept
{
    return std::exchange(fd_, -1);
}

void FileDescriptor::reset() noexcept
{
    // Never retried on EINTR: Linux has released the descriptor by then, and a retry could
    // close one that another thread has just been given.
    if (int fd = release(); fd >= 0) {
        ::close(fd);
    }
}

} // namespace bytemere::platform
