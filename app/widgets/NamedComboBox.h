// A combo box named after its label. Qt tells this desktop's assistive technology the current entry as
// a combo box's name, whatever name it was given: "Other" for the category picker. Here the name is the
// one given and the current entry is its value (its text, which a screen reader speaks after the name);
// its entries are its children, and a change of entry made while the box is closed is told as the entry
// taking the reader's attention, so that "System" is heard when Up picks it. The box still opens its list
// through its action, and its list opened from the keyboard says its current entry.
#pragma once

#include <QString>

class QAccessibleInterface;
class QComboBox;
class QObject;
class QWidget;

namespace bytemere {

// A new combo box named `name`. The naming is in place before the box is shown or given its entries, when
// a listening screen reader first asks for its interface.
[[nodiscard]] QComboBox* namedComboBox(const QString& name, QWidget* parent);

// The interface of a combo box namedComboBox made, for the app's accessibility factory; nullptr for any
// other object.
[[nodiscard]] QAccessibleInterface* namedComboBoxAccessible(QObject* object);

} // namespace bytemere
