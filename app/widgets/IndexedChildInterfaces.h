// The accessible interfaces of a widget's parts that exist only as numbers (a list's rows, a tab bar's
// tabs): each made on its first request and kept by its number, so that the widget's events, which name a
// part by its number, find the same object; they go with their owner.
#pragma once

#include <QAccessible>

#include <unordered_map>
#include <utility>

namespace bytemere {

class IndexedChildInterfaces {
public:
    IndexedChildInterfaces() = default;
    ~IndexedChildInterfaces();

    IndexedChildInterfaces(const IndexedChildInterfaces&) = delete;
    IndexedChildInterfaces& operator=(const IndexedChildInterfaces&) = delete;

    // The interface of part `index`, made by `make()` (a new interface, registered here) when it has none.
    template <typename Make>
    QAccessibleInterface* at(int index, Make&& make);
    // The number `child` is kept under; -1 for an interface not kept here.
    [[nodiscard]] int indexOf(const QAccessibleInterface* child) const;
    // Lets go of part `index`'s interface: its next request makes a new one, a new object on the bus.
    void forget(int index);

private:
    std::unordered_map<int, QAccessible::Id> ids_;
};

template <typename Make>
QAccessibleInterface* IndexedChildInterfaces::at(int index, Make&& make)
{
    auto found = ids_.find(index);
    if (found == ids_.end()) {
        found = ids_.emplace(index, QAccessible::registerAccessibleInterface(std::forward<Make>(make)())).first;
    }
    return QAccessible::accessibleInterface(found->second);
}

} // namespace bytemere
