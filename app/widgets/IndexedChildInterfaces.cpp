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

} // namespace bytemere
