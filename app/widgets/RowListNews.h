// What a list that reads its rows (setAccessibleRows) tells assistive technology as the keyboard moves
// over it, the same for every list: a row reached is one change of its focused state, paced while a key
// repeats (announceRow, HeldKeyNews); a selection that moves with the keyboard's row is told by that row;
// the list scrolling to the row says nothing; the row told focused is told unfocused when the list loses
// the keyboard. Each list calls these from its item view's own overrides, in place of the view's news.
#pragma once

#include <QItemSelection>
#include <QModelIndex>

#include <functional>

class QListView;

namespace bytemere {

// The list took the keyboard (from its focusInEvent): its current row is told once the list itself has
// been told focused, when the list still has the keyboard then and `quiet` (if given) says no.
void tellRowAfterListFocus(QListView& list, std::function<bool()> quiet = {});

// The list is losing the keyboard (from its focusOutEvent, before the view's own).
void tellListFocusLost(QListView& list);

// The list's current row changed to `current`: told as that row taking the focus while the list has the
// keyboard and is not `quiet` (taking the keyboard, or refilled). `follow` is the view's own
// currentChanged, which scrolls to the row: run with the bus muted, the row says where the list is.
void tellCurrentRow(QListView& list, const QModelIndex& current, bool quiet, const std::function<void()>& follow);

// The list's selection changed: a selection that moved from row to row while the list has the keyboard is
// told by the row taking the focus (which follows, and a reader reads the row's selection with it); a row
// selected or left otherwise is told so. Nothing when `quiet`.
void tellSelection(QListView& list, const QItemSelection& selected, const QItemSelection& deselected, bool quiet);

} // namespace bytemere
