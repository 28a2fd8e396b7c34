// Tells the desktop's accessibility bus of a change of state that Qt 6.4's bridge does not carry: it
// passes on changes of "checked", "focused", "enabled" and "active" only, so a row opened or closed would
// never be told. The signal is the one the bridge sends for the states it carries, on its own connection.
// Children that come and go are told here too: the bridge tells one that went with no index.
#pragma once

#include <QString>

class QAccessibleInterface;

namespace bytemere {

// Sends "object:state-changed:`state`" with `on` for `object`, when the program is on the accessibility
// bus. False when it is not (nothing sent).
bool sendAccessibleStateChange(QAccessibleInterface& object, const QString& state, bool on);

// Tells that `object` opened or closed: "collapsed" and then "expanded". A reader keeps the states it was
// told of an object and reads "collapsed" before "expanded": told only of "expanded", it would go on
// saying "collapsed" on every change.
bool sendAccessibleExpandedChange(QAccessibleInterface& object, bool expanded);

enum class ChildrenChange { added, removed };

// Sends "object:children-changed:add" (or ":remove") for `parent`: `child` came in at `index` (or went
// from `index`), when the program is on the accessibility bus. False when it is not (nothing sent).
bool sendAccessibleChildrenChange(
    QAccessibleInterface& parent, ChildrenChange change, int index, QAccessibleInterface& child);

} // namespace bytemere
