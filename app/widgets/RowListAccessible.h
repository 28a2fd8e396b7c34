// A list whose rows a delegate draws, as assistive technology reads it: its rows as children, each a list
// or tree item that says what its list's reader reads of it (see setAccessibleRows).
#pragma once

#include "app/widgets/IndexedChildInterfaces.h"
#include "app/widgets/RowAccessibility.h"

#include <QAccessibleWidget>
#include <QPointer>

#include <optional>
#include <unordered_map>
#include <vector>

class QAbstractItemModel;
class QListView;

namespace bytemere {

// How a list reads its rows, and the items it told last as focused (with its row then) and selected.
struct AccessibleRowSource {
    AccessibleListShape shape = AccessibleListShape::list;
    AccessibleRowReader reader;
    std::optional<QString> focused;
    std::optional<QString> selected;
    int focusedRow = -1;
    // The row object told focused last and the item it stood for then, kept when the list loses the
    // keyboard: a reader may still hold that object as its focus.
    int toldRow = -1;
    QString toldItem {};
    bool rowChangesTold = false; // each row that comes or goes is told (tellAccessibleRowChanges)
};

class RowListAccessible final : public QAccessibleWidget {
public:
    RowListAccessible(QListView* list, AccessibleListShape shape);
    ~RowListAccessible() override;

    RowListAccessible(const RowListAccessible&) = delete;
    RowListAccessible& operator=(const RowListAccessible&) = delete;

    // The lists that read their rows, by list; main thread only, as every widget.
    static std::unordered_map<const QObject*, AccessibleRowSource>& sources();
    // How `list` reads `row`; nothing for a list that doesn't read its rows or a row it no longer has.
    static std::optional<AccessibleRow> read(const QListView* list, int row);
    // `row` of `list` shows another item than its object stood for: the object goes, and the row is a
    // new one from its next request. Nothing for a list that doesn't read its rows.
    static void renewRow(QListView& list, int row);

    [[nodiscard]] int childCount() const override;
    [[nodiscard]] QAccessibleInterface* child(int index) const override;
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override;
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override;
    [[nodiscard]] QAccessibleInterface* focusChild() const override;

private:
    [[nodiscard]] QListView* list() const;
    // Follows the rows of the list's model as it is now: each row's interface stays with its row as rows
    // come and go around it (a model made anew keeps them by their numbers).
    void follow() const;
    void rowsCame(const QModelIndex& parent, int first, int last);
    void rowsWent(const QModelIndex& parent, int first, int last);
    void renumber();

    mutable IndexedChildInterfaces rows_;
    mutable QPointer<QAbstractItemModel> followed_;
    mutable std::vector<QMetaObject::Connection> following_;
};

} // namespace bytemere
