// The folder nodes reachable from the root, found by their paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace bytemere {

class DirNode;

// An open-addressing table of (hash of the path, node) pairs. Growing it moves one contiguous array
// and never reads a node's path again: a node-based hash map, on trees of a few hundred thousand
// folders, paused the main thread for tens of milliseconds each time it grew. A node's hash is the
// one it keeps, made from its parent's, so indexing a deep folder never builds its path.
class NodePathIndex final {
public:
    // Adds `node` unless a node with the same path is indexed already.
    void insert(DirNode* node);
    // Removes `node` itself; another node with an equal path stays.
    void erase(const DirNode* node);
    // Whether `node` itself is indexed.
    [[nodiscard]] bool contains(const DirNode* node) const;
    // The node indexed at exactly `path`; nullptr when none.
    [[nodiscard]] DirNode* find(std::string_view path) const;
    [[nodiscard]] std::size_t size() const noexcept { return size_; }
    void clear() noexcept;

private:
    struct Slot {
        std::size_t hash = 0;
        DirNode* node = nullptr; // nullptr: empty
    };

    // Spreads a path hash over the table's slots.
    [[nodiscard]] static std::size_t slotHash(std::uint64_t pathHash) noexcept;
    [[nodiscard]] std::size_t mask() const noexcept { return slots_.size() - 1; }
    // The slot holding `node`, or slots_.size() when it is not indexed.
    [[nodiscard]] std::size_t slotOf(const DirNode* node) const;
    void grow();

    std::vector<Slot> slots_; // empty, or a power of two in size
    std::size_t size_ = 0;
};

} // namespace bytemere
