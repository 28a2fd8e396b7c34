// What assistive technology is told about the item lists whose rows a delegate draws: each row is a list
// item (or, in an outline, a tree item with its level and open state) that says what the row shows (its
// name and size, then its marks) and holds nothing: a screen reader reads a row that holds objects by
// their texts instead of its own, so the controls drawn in it (a chevron's "Expand", an unstage button)
// are its actions. A list view alone would offer each row as one text, its buttons out of reach.
#pragma once

#include <QAccessible>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QListView;
class QWidget;

namespace bytemere {

// One button drawn in a row, offered as the row's action named as the button is.
struct AccessibleRowAction {
    QString name;
    std::function<void()> press;
};

// What one row says, and the buttons it offers.
struct AccessibleRow {
    QString name; // empty: the model's (Qt::AccessibleTextRole, else its display text)
    QString description; // what the row shows beyond its name, in reading order
    // The item the row shows, the same whatever the row's place or figures: a row rebuilt for the same
    // item is not announced again. Empty: the row's name.
    QString identity;
    int level = 0; // outline rows: 1 for the top level
    bool expandable = false;
    bool expanded = false;
    bool heading = false; // a section's title among the rows: read as a heading, never selected
    std::vector<AccessibleRowAction> actions;
};

// What `row` of a list says.
using AccessibleRowReader = std::function<AccessibleRow(int row)>;

// A flat list of rows, or an outline: a tree whose rows have levels and open or close.
enum class AccessibleListShape { list, outline };

// `list` is offered to assistive technology row by row, each row as `reader` reads it, from now on: an
// interface made for it before (a screen reader already listening asks for it as soon as the list is
// given a model) is let go.
void setAccessibleRows(QListView& list, AccessibleListShape shape, AccessibleRowReader reader);
// From now on (after setAccessibleRows), each row of `list` that comes or goes is told to assistive technology
// at its place: for a short list whose count a screen reader says, not for one whose rows come by hundreds.
void tellAccessibleRowChanges(QListView& list);

// Tells assistive technology that `row` of `list` took the focus (QAccessible::Focus), or was selected
// or left (SelectionAdd, SelectionRemove), when that is news: the row's item is not the one told last
// (rows rebuilt under an unchanged selection, as a scan's new totals or a refill do, say nothing), and a
// row left is the one told selected, and isn't selected any more. A row of a list that reads its rows
// takes the focus as one change of its focused state, held while a key repeats (HeldKeyNews). The list
// forgets its focused item when it loses the keyboard (forgetAccessibleFocus), and tells that row it has
// the focus no more. True when it was news (told when assistive technology listens; what was told is
// kept either way, so that one that starts listening hears only news).
bool announceRow(QListView& list, QAccessible::Event event, int row);
void forgetAccessibleFocus(QListView& list);
// The list forgets the item it told selected: the next row selected is news.
void forgetAccessibleSelection(QListView& list);
// The row of `list` last told as taking the focus, while the list has not lost the keyboard since; nothing
// when none is.
std::optional<int> accessibleFocusedRow(const QListView& list);

// The controls inside `list`, a list made of controls (rows of buttons and switches), take the keyboard as
// the rows of a list that reads its rows do: told as one change of the control's focused state, held while
// a key repeats (HeldKeyNews), where Qt's bridge would also tell the control left unfocused and send a
// "focus" event besides. From now on, for the list's life.
void tellFocusAsListRows(QWidget& list);

// Runs `change`, which may open or close `row` of `list`, and tells assistive technology when it did (the
// row's expanded state changed), so that a screen reader says "expanded" or "collapsed".
void announceOpening(QListView& list, int row, const std::function<void()>& change);

// The accessible name `name` joined with the texts in `more` that aren't empty, as one spoken phrase.
[[nodiscard]] QString accessiblePhrase(const QString& name, const QStringList& more);

// Makes what assistive technology reads of plain widgets true to what they are, from now on: a
// top-level widget that is neither a main window nor a dialog is a window named by its title (not an
// unnamed pane); a plain frame inside a window is a pane (not a window); a container that hands its
// focus to a child (a focus proxy, as a tab widget to its tab bar) never says it has the focus itself,
// so one object holds it. Combo boxes made by namedComboBox say the name they were given. A menu opened
// from the keyboard starts on its first item (MenuKeyboardStart).
void installAccessibility();

// `widget`'s tooltip shows `text` exactly as written, on one line, and assistive technology reads the
// same text as its description, without the tooltip's markup. An empty text clears both.
void setPlainToolTip(QWidget& widget, const QString& text);

// What assistive technology reads of `widget` is made anew on its next question, from the widget's
// class and properties as they are now. Qt keeps the interface it makes on the first question for the
// widget's life, and a screen reader already listening asks while the widget is still being made.
void remakeAccessible(QWidget& widget);

// `widget` (a drawing that says nothing a neighbour doesn't) is left out of what assistive technology
// reads: it is offered as invisible, with no name.
void hideFromAccessibility(QWidget& widget);

} // namespace bytemere
