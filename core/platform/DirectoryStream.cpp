#include "core/platform/DirectoryStream.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <dirent.h>
#include <sys/types.h>

namespace bytemere::platform {

namespace {

// getdents64 lays records out as struct dirent64; fields are copied out rather than cast so a
// short or odd record can never be read out of bounds.
constexpr std::size_t inodeOffset = offsetof(struct dirent64, d_ino);
constexpr std::size_t lengthOffset = offsetof(struct dirent64, d_reclen);
constexpr std::size_t typeOffset = offsetof(struct dirent64, d_type);
constexpr std::size_t nameOffset = offsetof(struct dirent64, d_name);

ObjType kindOf(unsigned char type)
{
    switch (type) {
    case DT_REG: return ObjType::regular;
    case DT_DIR: return ObjType::directory;
    case DT_LNK: return ObjType::symlink;
    default: return ObjType::other;
    }
}

} // namespace

bool DirectoryStream::fill()
{
    ssize_t count;
    do {
        count = ::getdents64(fd_, buffer_.data(), buffer_.size());
    } while (count < 0 && errno == EINTR);
    if (count < 0) {
        error_ = errno;
        exhausted_ = true;
        return false;
    }
    filled_ = static_cast<std::size_t>(count);
    offset_ = 0;
    exhausted_ = count == 0;
    return !exhausted_;
}

std::optional<DirectoryName> DirectoryStream::next()
{
    while (!exhausted_) {
        if (offset_ >= filled_ && !fill()) {
            break;
        }
        const std::byte* record = buffer_.data() + offset_;
        std::uint16_t length = 0;
        std::memcpy(&length, record + lengthOffset, sizeof length);
        if (length <= nameOffset || length > filled_ - offset_) {
            error_ = EIO;
            exhausted_ = true;
            break;
        }
        offset_ += length;
        const char* text = reinterpret_cast<const char*>(record + nameOffset);
        const std::size_t room = length - nameOffset;
        std::string_view name(text, ::strnlen(text, room));
        if (name.size() == room) {
            error_ = EIO; // a name without its terminating NUL: the batch cannot be trusted
            exhausted_ = true;
            break;
        }
        if (name == ".") {
            std::memcpy(&selfInode_, record + inodeOffset, sizeof selfInode_);
            continue;
        }
        if (name == "..") {
            continue;
        }
        DirectoryName entry;
        entry.name = name;
        std::memcpy(&entry.inode, record + inodeOffset, sizeof entry.inode);
        entry.kind = kindOf(static_cast<unsigned char>(record[typeOffset]));
        return entry;
    }
    return std::nullopt;
}

} // namespace bytemere::platform
