#include "core/scan/IdentitySet.h"

#include <functional>
#include <utility>

namespace bytemere {

namespace {

constexpr std::size_t initialCapacity = 1024;

bool isEmptyMark(const DirIdentity& identity)
{
    return identity.dev == 0 && identity.ino == 0;
}

} // namespace

bool IdentitySet::insert(const DirIdentity& identity)
{
    if (isEmptyMark(identity)) {
        const bool added = !hasZero_;
        hasZero_ = true;
        size_ += added ? 1 : 0;
        return added;
    }
    if ((size_ + 1) * 2 > slots_.size()) {
        grow();
    }
    DirIdentity& slot = slots_[slotOf(identity)];
    if (!isEmptyMark(slot)) {
        return false;
    }
    slot = identity;
    ++size_;
    return true;
}

bool IdentitySet::contains(const DirIdentity& identity) const
{
    if (isEmptyMark(identity)) {
        return hasZero_;
    }
    return !slots_.empty() && !isEmptyMark(slots_[slotOf(identity)]);
}

std::size_t IdentitySet::slotOf(const DirIdentity& identity) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t slot = std::hash<DirIdentity> {}(identity)&mask;
    while (!isEmptyMark(slots_[slot]) && !(slots_[slot] == identity)) {
        slot = (slot + 1) & mask;
    }
    return slot;
}

void IdentitySet::grow()
{
    std::vector<DirIdentity> old
        = std::exchange(slots_, std::vector<DirIdentity>(slots_.empty() ? initialCapacity : slots_.size() * 2));
    for (const DirIdentity& identity : old) {
        if (!isEmptyMark(identity)) {
            slots_[slotOf(identity)] = identity;
        }
    }
}

} // namespace bytemere
