// An owned file descriptor, closed when the owner goes away.
#pragma once

namespace bytemere::platform {

class FileDescriptor {
public:
    FileDescriptor() noexcept = default;
    explicit FileDescriptor(int fd) noexcept
        : fd_(fd)
    {
    }
    FileDescriptor(FileDescriptor&& other) noexcept
        : fd_(other.release())
    {
    }
    FileDescriptor& operator=(FileDescriptor&& other) noexcept;
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { reset(); }

    [[nodiscard]] int get() const noexcept { return fd_; }
    [[nodiscard]] bool isOpen() const noexcept { return fd_ >= 0; }

    // Gives up ownership without closing; answers the descriptor.
    int release() noexcept;

    // Closes the descriptor now, if open. A failing close is ignored: on Linux the descriptor
    // is released even then, and nothing read through it can be undone.
    void reset() noexcept;

private:
    int fd_ = -1;
};

} // namespace bytemere::platform
