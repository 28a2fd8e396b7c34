// A set of (device, inode) pairs in one flat table, for the walk's folders and hard-linked files.
#pragma once

#include "core/scan/DirIdentity.h"

#include <cstddef>
#include <vector>

namespace bytemere {

// The walk asks once per folder and once per multiply linked file; a set of nodes would cost a
// cache miss or two per question, an open-addressed table about one.
class IdentitySet {
public:
    // Adds the identity; true when it was not in the set yet.
    bool insert(const DirIdentity& identity);
    [[nodiscard]] bool contains(const DirIdentity& identity) const;
    [[nodiscard]] std::size_t size() const { return size_; }

private:
    // The slot holding the identity, or the empty slot where it belongs.
    [[nodiscard]] std::size_t slotOf(const DirIdentity& identity) const;
    void grow();

    // Capacity a power of two, at most half full; (0, 0) marks an empty slot and is kept aside.
    std::vector<DirIdentity> slots_;
    std::size_t size_ = 0;
    bool hasZero_ = false;
};

} // namespace bytemere
