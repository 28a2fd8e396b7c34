// The rows of a list made of controls (see tellFocusAsListRows), kept in step with what the list should
// show. A change makes, moves and drops only the rows that came, went or changed, and a screen reader is
// told each row that came or went once, as one object: a list of hundreds of rows made anew would tell it
// every label and button of every row, and it reads all of them before the user's next key. When the row
// holding the keyboard goes, the keyboard lands on the row in its place, told. Main thread only.
#pragma once

#include <QPointer>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

class QBoxLayout;
class QWidget;

namespace bytemere {

class ControlListRows {
public:
    // One row the list should show.
    struct Row {
        std::string key; // what the row shows: the row shown for a key stays while the key does
        // The keyboard lands only among rows of one group; empty: never on this row (a section's title).
        std::string group;
        bool remake = false; // the row shown for the key shows something else now: made anew at its place
        std::function<QWidget*(QWidget* parent)> make;
    };

    // What the keyboard lands on when the row holding it goes and no row of its group stays; nullptr: stays
    // where Qt puts it.
    using Fallback = std::function<QWidget*()>;

    // The rows are `list`'s children, in `layout` (the list's) from its start on; whatever the layout holds
    // after them (a stretch) stays after them. Tab goes through the rows' controls, then to `after`.
    ControlListRows(QWidget& list, QBoxLayout& layout, QWidget* after, Fallback fallback);
    ControlListRows(const ControlListRows&) = delete;
    ControlListRows& operator=(const ControlListRows&) = delete;

    // Makes the list show `rows`, in their order (their keys unique). A row that comes while the list shows
    // is told shown, one that goes told hidden; the row holding the keyboard that goes hands it to its own
    // remade self, else to the next row of its group that stays, else the one before it, else to the
    // fallback.
    void show(const std::vector<Row>& rows);

    // The row shown for `key`; nullptr when none is.
    [[nodiscard]] QWidget* row(const std::string& key) const;

    // The control that takes the keyboard for `row`: its first that Tab reaches; nullptr when it has none.
    [[nodiscard]] static QWidget* firstControl(const QWidget& row);

private:
    struct Shown {
        std::string key;
        std::string group;
        QPointer<QWidget> widget;
    };

    // The key of the row the keyboard lands on when shown_[gone], which holds it, goes; empty for the
    // fallback.
    [[nodiscard]] std::string landing(std::size_t gone, const std::map<std::string, const Row*>& wanted) const;

    QWidget& list_;
    QBoxLayout& layout_;
    QPointer<QWidget> after_;
    Fallback fallback_;
    std::vector<Shown> shown_; // in the list's order
};

} // namespace bytemere
