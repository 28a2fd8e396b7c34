// A tab bar as assistive technology reads it: a page tab list of page tabs, the current tab selected, and
// focused only while the bar has the keyboard (Qt's own tabs say the current one is focused whatever has the
// keyboard, so a sheet over the settings left two objects holding the focus).
#pragma once

#include "app/widgets/IndexedChildInterfaces.h"

#include <QAccessibleWidget>


class QTabBar;

namespace bytemere {

class TabBarAccessible final : public QAccessibleWidget {
public:
    explicit TabBarAccessible(QTabBar* bar);

    TabBarAccessible(const TabBarAccessible&) = delete;
    TabBarAccessible& operator=(const TabBarAccessible&) = delete;

    [[nodiscard]] QString text(QAccessible::Text t) const override;
    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;
    [[nodiscard]] QAccessibleInterface* focusChild() const override;

private:
    [[nodiscard]] QTabBar* bar() const;

    mutable IndexedChildInterfaces tabs_;
};

} // namespace bytemere
