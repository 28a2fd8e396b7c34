#include "app/model/session/NodePathIndex.h"

#include "app/model/session/DirNode.h"
#include "core/taxonomy/PathBytes.h"

#include <utility>

namespace bytemere {

std::size_t NodePathIndex::slotHash(std::uint64_t pathHash) noexcept
{
    // The path hash's low bits follow only the low bits of the bytes: mix the high ones in.
    std::uint64_t mixed = (pathHash ^ (pathHash >> 31)) * 0xbf58476d1ce4e5b9ULL;
    mixed ^= mixed >> 29;
    return static_cast<std::size_t>(mixed);
}

void NodePathIndex::clear() noexcept
{
    slots_.clear();
    slots_.shrink_to_fit();
    size_ = 0;
}

void NodePathIndex::grow()
{
    const std::size_t capacity = slots_.empty() ? 64 : slots_.size() * 2;
    const std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
    for (const Slot& slot : old) {
        if (slot.node != nullptr) {
            std::size_t at = slot.hash & mask();
            while (slots_[at].node != nullptr) {
                at = (at + 1) & mask();
            }
            slots_[at] = slot;
        }
    }
}

void NodePathIndex::insert(DirNode* node)
{
    // At most three quarters full, so every probe ends at an empty slot.
    if ((size_ + 1) * 4 > slots_.size() * 3) {
        grow();
    }
    const std::size_t key = slotHash(node->pathHash());
    std::size_t at = key & mask();
    for (; slots_[at].node != nullptr; at = (at + 1) & mask()) {
        if (slots_[at].hash == key && slots_[at].node->hasPath(node->path())) {
            return;
        }
    }
    slots_[at] = Slot {key, node};
    ++size_;
}

std::size_t NodePathIndex::slotOf(const DirNode* node) const
{
    if (slots_.empty()) {
        return 0;
    }
    for (std::size_t at = slotHash(node->pathHash()) & mask(); slots_[at].node != nullptr; at = (at + 1) & mask()) {
        if (slots_[at].node == node) {
            return at;
        }
    }
    return slots_.size();
}

bool NodePathIndex::contains(const DirNode* node) const
{
    return slotOf(node) < slots_.size();
}

void NodePathIndex::erase(const DirNode* node)
{
    std::size_t hole = slotOf(node);
    if (hole >= slots_.size()) {
        return;
    }
    // Shift later members of the run back into the hole, so no probe stops early at it.
    for (std::size_t at = (hole + 1) & mask(); slots_[at].node != nullptr; at = (at + 1) & mask()) {
        const std::size_t home = slots_[at].hash & mask();
        // Movable when its home is not inside (hole, at], cyclically.
        const bool homeAfterHole = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
        if (!homeAfterHole) {
            slots_[hole] = slots_[at];
            hole = at;
        }
    }
    slots_[hole] = Slot {};
    --size_;
}

DirNode* NodePathIndex::find(std::string_view path) const
{
    if (slots_.empty()) {
        return nullptr;
    }
    const std::size_t key = slotHash(PathBytes::hash(path));
    for (std::size_t at = key & mask(); slots_[at].node != nullptr; at = (at + 1) & mask()) {
        if (slots_[at].hash == key && slots_[at].node->hasPath(path)) {
            return slots_[at].node;
        }
    }
    return nullptr;
}

} // namespace bytemere
