// The identity of a folder: its device and inode numbers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace bytemere {

struct DirIdentity {
    std::uint64_t dev = 0;
    std::uint64_t ino = 0;

    bool operator==(const DirIdentity&) const = default;
};

} // namespace bytemere

template <>
struct std::hash<bytemere::DirIdentity> {
    std::size_t operator()(const bytemere::DirIdentity& identity) const noexcept
    {
        // Inode numbers are dense and devices few: mix so that neighbouring inodes spread out.
        std::uint64_t h = identity.dev * 0x9E3779B97F4A7C15ull;
        h ^= identity.ino + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        return static_cast<std::size_t>(h);
    }
};
