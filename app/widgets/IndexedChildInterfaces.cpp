#include "app/widgets/IndexedChildInterfaces.h"

namespace bytemere {

IndexedChildInterfaces::~IndexedChildInterfaces()
{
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

} // namespace bytemere
