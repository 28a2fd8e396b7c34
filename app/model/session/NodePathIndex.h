// The folder nodes reachable from the root, found by their paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace bytemere {

class DirNode;

// An open-addressing table of (hash of the path, node) pairs that never reads a node's path to grow: a
// node's hash is the one it keeps, made from its parent's, so indexing a deep folder never builds its
// path. Growing never works on the whole table at once, which on a tree of millions of folders held the
// main thread for tens of milliseconds: from five eighths full, each insert or erase clears a few
// slots of a table twice the size; once it is clear, each moves a few pairs into it. Until the move
// ends, a look-up asks both tables.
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
        std::size_t hash;
        DirNode* node; // nullptr: empty
    };
    // Its memory is written only as it is cleared, so its pages are touched a few at a time too.
    struct Table {
        std::unique_ptr<Slot[]> pairs;
        std::size_t capacity = 0; // 0, or a power of two

        [[nodiscard]] std::size_t mask() const noexcept { return capacity - 1; }
    };

    // Slots of the next table cleared, then of the old table moved, per insert or erase while
    // growing. Clearing twice the slots takes a sixteenth of the table's inserts, so it ends before
    // the table is three quarters full; the move ends with the larger table under half full.
    static constexpr std::size_t slotsClearedPerEdit = 32;
    static constexpr std::size_t slotsMovedPerEdit = 4;

    // Spreads a path hash over the table's slots.
    [[nodiscard]] static std::size_t slotHash(std::uint64_t pathHash) noexcept;
    // A table whose slots are not cleared yet.
    [[nodiscard]] static Table makeTable(std::size_t capacity);
    // Marks an erased pair of the old table, so the probes that pass it go on; never dereferenced.
    [[nodiscard]] static DirNode* erasedMark() noexcept;
    // The slot of `table` on the probe run of `key` whose node `matches`, or table.capacity when none.
    // In the old table, slots below `from` were moved already and are passed over.
    template <typename Matches>
    [[nodiscard]] static std::size_t probe(const Table& table, std::size_t key, std::size_t from, Matches matches);
    // Where `node` itself sits in `table`, or table.capacity when it is not there.
    [[nodiscard]] static std::size_t slotOf(const Table& table, const DirNode* node, std::size_t from);
    // Where a node at exactly `path` sits in `table`, or table.capacity when none does.
    [[nodiscard]] static std::size_t slotOfPath(
        const Table& table, std::string_view path, std::size_t key, std::size_t from);
    // Puts a pair known to be absent into the current table.
    void place(const Slot& slot);
    // Removes the pair at `hole` of the current table, shifting the rest of its run back.
    void eraseAt(std::size_t hole);
    // A step of growing, made by each insert and erase.
    void advance();
    // Grows at once: the table is three quarters full while growing has not ended.
    void growNow();
    // Clears up to `count` slots of the next table; once all are, it becomes the current table and
    // the current one the old, to be moved.
    void clearSlots(std::size_t count);
    // Moves up to `count` slots of the old table into the current one; frees it once all are moved.
    void moveSlots(std::size_t count);

    Table slots_;
    // While growing: the table twice the size, and how many of its slots (from the first) are clear.
    Table next_;
    std::size_t cleared_ = 0;
    // While growing: the table being emptied, and how many of its slots (from the first) are moved.
    Table old_;
    std::size_t moved_ = 0;
    std::size_t size_ = 0;
};

} // namespace bytemere
