// A 64-bit hash of a path's bytes whose running value passes through the hash of every prefix, so one
// pass over a path finds which of its ancestors belong to a set. Kept in memory only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace bytemere {

class PathBytes {
public:
    PathBytes() = delete;

    // FNV-1a's basis with a different multiplier (2^48 + 0x1B3); every hash in the program comes from
    // here, so only consistency matters.
    static constexpr std::uint64_t offsetBasis = 0xcbf29ce484222325ULL;
    static constexpr std::uint64_t prime = 0x00010000000001B3ULL;

    [[nodiscard]] static constexpr std::uint64_t step(std::uint64_t hash, char byte) noexcept
    {
        return (hash ^ static_cast<unsigned char>(byte)) * prime;
    }

    // The hash of the path's bytes; the empty path hashes to offsetBasis.
    [[nodiscard]] static constexpr std::uint64_t hash(std::string_view path) noexcept
    {
        std::uint64_t h = offsetBasis;
        for (char byte : path) {
            h = step(h, byte);
        }
        return h;
    }

    // Whether a proper ancestor of `path`, cut just before one of its "/" after the first byte, is in
    // `paths`; `hashes` must hold hash() of every member of `paths`. For "/a/b/c" the candidates are
    // "/a" and "/a/b"; "/" is never one. `hashes` needs contains(uint64_t) and `paths`
    // contains(std::string_view) or contains(std::string); with the former nothing is allocated, with
    // the latter one text per prefix whose hash is in `hashes` (a collision is passed over).
    template <typename HashSet, typename PathSet>
    [[nodiscard]] static bool hasAncestor(std::string_view path, const HashSet& hashes, const PathSet& paths)
    {
        if (paths.empty()) {
            return false;
        }
        const bool checkHashes = !hashes.empty();
        std::uint64_t h = offsetBasis;
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (i > 0 && checkHashes && path[i] == '/' && hashes.contains(h)
                && containsPath(paths, path.substr(0, i))) {
                return true;
            }
            h = step(h, path[i]);
        }
        return false;
    }

private:
    template <typename PathSet>
    static bool containsPath(const PathSet& paths, std::string_view prefix)
    {
        if constexpr (requires { paths.contains(prefix); }) {
            return paths.contains(prefix);
        } else {
            return paths.contains(std::string(prefix));
        }
    }
};

} // namespace bytemere
