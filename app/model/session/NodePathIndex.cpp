#include "app/model/session/NodePathIndex.h"

#include "app/model/session/DirNode.h"
#include "core/taxonomy/PathBytes.h"

#include <algorithm>
#include <utility>

namespace bytemere {

std::size_t NodePathIndex::slotHash(std::uint64_t pathHash) noexcept
{
    // The path hash's low bits follow only the low bits of the bytes: mix the high ones in.
    std::uint64_t mixed = (pathHash ^ (pathHash >> 31)) * 0xbf58476d1ce4e5b9ULL;
    mixed ^= mixed >> 29;
    return static_cast<std::size_t>(mixed);
}

DirNode* NodePathIndex::erasedMark() noexcept
{
    alignas(DirNode) static std::byte mark;
    return reinterpret_cast<DirNode*>(&mark);
}

NodePathIndex::Table NodePathIndex::makeTable(std::size_t capacity)
{
    return Table {std::make_unique_for_overwrite<Slot[]>(capacity), capacity};
}

void NodePathIndex::clear() noexcept
{
    slots_ = {};
    next_ = {};
    cleared_ = 0;
    old_ = {};
    moved_ = 0;
    size_ = 0;
}

template <typename Matches>
std::size_t NodePathIndex::probe(const Table& table, std::size_t key, std::size_t from, Matches matches)
{
    if (table.capacity == 0) {
        return 0;
    }
    for (std::size_t at = key & table.mask(); table.pairs[at].node != nullptr; at = (at + 1) & table.mask()) {
        const Slot& slot = table.pairs[at];
        if (at >= from && slot.node != erasedMark() && matches(slot)) {
            return at;
        }
    }
    return table.capacity;
}

std::size_t NodePathIndex::slotOf(const Table& table, const DirNode* node, std::size_t from)
{
    return probe(table, slotHash(node->pathHash()), from, [node](const Slot& slot) { return slot.node == node; });
}

std::size_t NodePathIndex::slotOfPath(const Table& table, std::string_view path, std::size_t key, std::size_t from)
{
    return probe(
        table, key, from, [key, path](const Slot& slot) { return slot.hash == key && slot.node->hasPath(path); });
}

void NodePathIndex::place(const Slot& slot)
{
    std::size_t at = slot.hash & slots_.mask();
    while (slots_.pairs[at].node != nullptr) {
        at = (at + 1) & slots_.mask();
    }
    slots_.pairs[at] = slot;
}

void NodePathIndex::advance()
{
    if (slots_.capacity == 0) {
        return;
    }
    if (next_.capacity == 0 && old_.capacity == 0 && (size_ + 1) * 8 > slots_.capacity * 5) {
        next_ = makeTable(slots_.capacity * 2);
        cleared_ = 0;
    }
    clearSlots(slotsClearedPerEdit);
    moveSlots(slotsMovedPerEdit);
}

void NodePathIndex::growNow()
{
    if (slots_.capacity == 0) {
        slots_ = makeTable(64);
        std::fill_n(slots_.pairs.get(), slots_.capacity, Slot {});
        return;
    }
    moveSlots(old_.capacity);
    if (next_.capacity == 0) {
        next_ = makeTable(slots_.capacity * 2);
        cleared_ = 0;
    }
    clearSlots(next_.capacity);
}

void NodePathIndex::clearSlots(std::size_t count)
{
    if (next_.capacity == 0) {
        return;
    }
    const std::size_t end = std::min(next_.capacity, cleared_ + count);
    std::fill(next_.pairs.get() + cleared_, next_.pairs.get() + end, Slot {});
    cleared_ = end;
    if (cleared_ == next_.capacity) {
        moveSlots(old_.capacity); // a move still under way ends first
        old_ = std::exchange(slots_, std::exchange(next_, Table {}));
        cleared_ = 0;
        moved_ = 0;
    }
}

void NodePathIndex::moveSlots(std::size_t count)
{
    if (old_.capacity == 0) {
        return;
    }
    // The moved slots stay as they are, so the probe runs through them stay whole.
    const std::size_t end = std::min(old_.capacity, moved_ + count);
    for (; moved_ < end; ++moved_) {
        const Slot& slot = old_.pairs[moved_];
        if (slot.node != nullptr && slot.node != erasedMark()) {
            place(slot);
        }
    }
    if (moved_ == old_.capacity) {
        old_ = {};
        moved_ = 0;
    }
}

void NodePathIndex::insert(DirNode* node)
{
    // At most three quarters full, so every probe ends at an empty slot.
    if ((size_ + 1) * 4 > slots_.capacity * 3) {
        growNow();
    }
    advance();
    const std::size_t key = slotHash(node->pathHash());
    const auto indexedIn = [&](const Table& table, std::size_t from) {
        // The path is built only when a hash matches, which is rare.
        return probe(table, key, from, [&](const Slot& slot) {
            return slot.hash == key && slot.node->hasPath(node->path());
        }) < table.capacity;
    };
    if (indexedIn(slots_, 0) || indexedIn(old_, moved_)) {
        return;
    }
    place(Slot {key, node});
    ++size_;
}

bool NodePathIndex::contains(const DirNode* node) const
{
    return slotOf(slots_, node, 0) < slots_.capacity || slotOf(old_, node, moved_) < old_.capacity;
}

void NodePathIndex::eraseAt(std::size_t hole)
{
    // Shift later members of the run back into the hole, so no probe stops early at it.
    for (std::size_t at = (hole + 1) & slots_.mask(); slots_.pairs[at].node != nullptr; at = (at + 1) & slots_.mask()) {
        const std::size_t home = slots_.pairs[at].hash & slots_.mask();
        // Movable when its home is not inside (hole, at], cyclically.
        const bool homeAfterHole = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
        if (!homeAfterHole) {
            slots_.pairs[hole] = slots_.pairs[at];
            hole = at;
        }
    }
    slots_.pairs[hole] = Slot {};
}

void NodePathIndex::erase(const DirNode* node)
{
    advance();
    if (const std::size_t at = slotOf(slots_, node, 0); at < slots_.capacity) {
        eraseAt(at);
        --size_;
    } else if (const std::size_t old = slotOf(old_, node, moved_); old < old_.capacity) {
        // Shifting the old table's runs could carry a pair across the moved ones: leave a mark instead.
        old_.pairs[old].node = erasedMark();
        --size_;
    }
}

DirNode* NodePathIndex::find(std::string_view path) const
{
    const std::size_t key = slotHash(PathBytes::hash(path));
    if (const std::size_t at = slotOfPath(slots_, path, key, 0); at < slots_.capacity) {
        return slots_.pairs[at].node;
    }
    if (const std::size_t at = slotOfPath(old_, path, key, moved_); at < old_.capacity) {
        return old_.pairs[at].node;
    }
    return nullptr;
}

} // namespace bytemere
