/*
 * Keeps accessible interfaces in a map from part number to QAccessible::Id and deletes each one
 * through QAccessible when it is forgotten or when the keeper goes. Inserts and removals never
 * edit keys in place: they rebuild the map with shifted numbers.
 */
#include "app/widgets/IndexedChildInterfaces.h"

#include <algorithm>

namespace bytemere {

IndexedChildInterfaces::~IndexedChildInterfaces()
{
    // The keeper owns every interface that at() registered, so each one is deleted here.
    for (const auto& [index, id] : ids_) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

int IndexedChildInterfaces::indexOf(const QAccessibleInterface* child) const
{
    for (const auto& [index, id] : ids_) {
        if (QAccessible::accessibleInterface(id) == child) {
            return index;
        }
    }
    return -1;
}

void IndexedChildInterfaces::forget(int index)
{
    if (const auto found = ids_.find(index); found != ids_.end()) {
        QAccessible::deleteAccessibleInterface(found->second);
        ids_.erase(found);
    }
}

void IndexedChildInterfaces::inserted(int first, int count)
{
    // A fresh map is built because shifting keys in place could land on a key that has not moved
    // yet. Example: with first 2 and count 3, parts 0 and 1 keep their numbers, 2 becomes 5 and 4
    // becomes 7.
    std::unordered_map<int, QAccessible::Id> moved;
    moved.reserve(ids_.size());
    for (const auto& [index, id] : ids_) {
        moved.emplace(index >= first ? index + count : index, id);
    }
    ids_ = std::move(moved);
}

std::vector<std::pair<int, QAccessible::Id>> IndexedChildInterfaces::removed(int first, int count)
{
    std::vector<std::pair<int, QAccessible::Id>> gone;
    std::unordered_map<int, QAccessible::Id> moved;
    moved.reserve(ids_.size());
    // Example: with first 2 and count 2 over kept numbers 1, 2, 3 and 5, number 1 stays, 2 and 3
    // are handed back, and 5 becomes 3.
    for (const auto& [index, id] : ids_) {
        if (index < first) {
            moved.emplace(index, id);
        } else if (index < first + count) {
            gone.emplace_back(index, id);
        } else {
            moved.emplace(index - count, id);
        }
    }
    ids_ = std::move(moved);
    // Sorted by number, because the map's order is unspecified.
    std::sort(gone.begin(), gone.end());
    return gone;
}

} // namespace bytemere
