// The kind of a directory entry as a file system reports it.
#pragma once

#include <cstdint>

namespace bytemere {

enum class ObjType : std::uint8_t {
    regular, // regular file
    directory,
    symlink, // symbolic link
    other, // devices, sockets, pipes, or a kind the reader did not learn
};

} // namespace bytemere
