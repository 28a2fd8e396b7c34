// The accessible interfaces of a widget's parts that exist only as numbers (a list's rows, a tab bar's
// tabs): each made on its first request and kept by its number, so that the widget's events, which name a
// part by its number, find the same object; they go with their owner. Parts that come or go before others
// move those others' numbers, so that each interface stays with its part.
#pragma once

#include <QAccessible>

#include <unordered_map>
#include <utility>
#include <vector>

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

    // `count` parts came in at `first`: the parts from `first` on move up by `count`.
    void inserted(int first, int count);
    // Parts `first` to `first + count - 1` went: their interfaces are no longer kept (they are handed back
    // with the numbers they had, for the caller to tell of and delete), and the parts after them move down.
    [[nodiscard]] std::vector<std::pair<int, QAccessible::Id>> removed(int first, int count);
    // Every interface kept, by its number.
    [[nodiscard]] const std::unordered_map<int, QAccessible::Id>& kept() const { return ids_; }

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
