// The setter of a notifying property: the value is stored, and the owner's change signal sent, only
// when the value differs from the one held.
#pragma once

#include <QObject>

#include <utility>

namespace bytemere {

// Sets `member` of `owner` to `value` and emits `changed` when they differ; answers whether it did.
template <class Owner, class T, class U>
bool setAndNotify(Owner* owner, T& member, U&& value, void (Owner::*changed)())
{
    if (member == value) {
        return false;
    }
    member = std::forward<U>(value);
    emit(owner->*changed)();
    return true;
}

} // namespace bytemere
