// The names in an open folder, read in large batches with getdents64.
#pragma once

#include "core/platform/ObjType.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace bytemere::platform {

// One name as the folder listing reports it, before anything is asked about the object.
struct DirectoryName {
    std::string_view name; // raw bytes, NUL-terminated in the batch buffer; valid until the next read
    std::uint64_t inode = 0;
    ObjType kind = ObjType::other; // other when the file system does not say
};

// Reads the names of an open folder batch by batch into a buffer the caller owns, so that a
// reader thread can keep one buffer for all its folders. The descriptor is neither opened nor
// closed here, and its position moves: a folder is read once per descriptor.
class DirectoryStream {
public:
    // The batch size that keeps the call count low for large folders.
    static constexpr std::size_t preferredBufferSize = 256 * 1024;

    // `buffer` must hold at least one full record (a few hundred bytes); it is not zeroed.
    DirectoryStream(int dirFd, std::span<std::byte> buffer) noexcept
        : fd_(dirFd)
        , buffer_(buffer)
    {
    }

    // The next name, skipping "." and ".."; none when the folder is exhausted or a read failed
    // (then `error()` is that read's errno, and the names already given may be incomplete).
    [[nodiscard]] std::optional<DirectoryName> next();

    // errno of the failed read that ended the stream; 0 while none has failed.
    [[nodiscard]] int error() const noexcept { return error_; }

    // The inode number the listing gives the folder's own "." entry; 0 until that entry is passed
    // (some file systems list none).
    [[nodiscard]] std::uint64_t selfInode() const noexcept { return selfInode_; }

private:
    bool fill();

    int fd_;
    std::span<std::byte> buffer_;
    std::size_t filled_ = 0;
    std::size_t offset_ = 0;
    int error_ = 0;
    std::uint64_t selfInode_ = 0;
    bool exhausted_ = false;
};

} // namespace bytemere::platform
