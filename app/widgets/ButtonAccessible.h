// A button, read as what it is now: Qt reads every button that stays pressed as a check box, and its
// interface, made when the button is first asked for (often before it is made checkable), keeps the role
// it had then. A disclosure (a toggle that shows an arrow: "All Details", "Sidebar") is a button that says
// whether it is open; any other toggle ("Show reviewed", a switch) says whether it is on, as a check box:
// Qt 6.4's bridge has no toggle-button role and passes on the change of "checked" only, which a screen
// reader speaks for a check box and not for a button. A segment of a picker whose choices exclude each
// other (the view picker) is a radio button; a button with a menu says so, whether the menu is its own
// or one it pops up itself (setOpensMenu).
#pragma once

#include <QAccessibleWidget>

class QAbstractButton;
class QMenu;

namespace bytemere {

class ButtonAccessible final : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QAbstractButton* button);

    [[nodiscard]] QAccessible::Role role() const override;
    [[nodiscard]] QString text(QAccessible::Text t) const override;
    [[nodiscard]] QAccessible::State state() const override;
    [[nodiscard]] QStringList actionNames() const override;
    void doAction(const QString& actionName) override;

private:
    [[nodiscard]] QAbstractButton* button() const;
    [[nodiscard]] bool isExclusive() const;
    [[nodiscard]] QMenu* menu() const;
};

// Whether `button` is a disclosure: a toggle that shows an arrow, read as a push button that is open or not.
[[nodiscard]] bool isDisclosure(const QAbstractButton& button);

// Tells that a click of `button` pops up `menu` (a button that opens its menu itself, without the arrow
// QToolButton::setMenu() draws): it is read as a button with a menu, and its action opens the menu.
void setOpensMenu(QAbstractButton& button, QMenu& menu);

} // namespace bytemere
