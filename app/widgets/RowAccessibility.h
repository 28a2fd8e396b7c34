// What assistive technology is told about the item lists whose rows a delegate draws: each row is a list
// item named by its model (Qt::AccessibleTextRole, else its display text) and holds the controls and
// marks drawn in it (a chevron's "Expand", a "Scanning" mark, an unstage button), which its list names.
// A list view alone would offer each row as one text, its buttons out of reach.
#pragma once

#include <QAccessible>
#include <QString>

#include <functional>
#include <vector>

class QListView;
class QWidget;

namespace bytemere {

// One control or mark drawn in a row: a button pressed through its action, or a mark that only has a name.
struct AccessibleRowPart {
    QAccessible::Role role = QAccessible::Graphic;
    QString name;
    std::function<void()> press; // buttons only
};

// The parts of `row` of a list; an empty list for a row that draws none.
using AccessibleRowParts = std::function<std::vector<AccessibleRowPart>(int row)>;

// `list` is offered to assistive technology row by row, each row with the parts `parts` names. Set
// once, before the list is first asked for (the accessible interface is made on first use).
void setAccessibleRowParts(QListView& list, AccessibleRowParts parts);

// `widget` (a drawing that says nothing a neighbour doesn't) is left out of what assistive technology
// reads: it is offered as invisible, with no name.
void hideFromAccessibility(QWidget& widget);

} // namespace bytemere
