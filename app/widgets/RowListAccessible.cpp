/*
 * Gives each list that reads its rows an accessible object whose children are per-row objects,
 * made lazily by child() and kept in rows_ under their row numbers. Each row object asks
 * RowListAccessible::read, and through it the reader registered in sources(), for its name,
 * description, role, state and actions every time it is asked, so nothing about a row is cached
 * but its number. The list follows its model's rowsInserted and rowsRemoved at the root: rows_
 * shifts its stored objects, renumber() passes the new numbers to the row objects, the source's
 * focusedRow is moved to match, and removed rows' objects are deleted.
 */
#include "app/widgets/RowListAccessible.h"

#include "app/widgets/AccessibleStateSignal.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QListView>
#include <QPointer>

namespace bytemere {

namespace {

// One row: a list or tree item that says what the row shows, with its selection, focus and open state,
// and its buttons as its actions. It holds no objects: a screen reader would read them instead of it.
class RowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    // Holds only the list and the row number; the row's texts and marks come from the reader on
    // each question.
    RowAccessible(QListView* list, int row)
        : list_(list)
        , row_(row)
    {
    }

    // A row is valid while its list lives, has a model and the row number is inside the model's
    // row count; a row set to -1 after its removal fails here.
    [[nodiscard]] bool isValid() const override
    {
        return !list_.isNull() && list_->model() != nullptr && row_ >= 0 && row_ < list_->model()->rowCount();
    }
    // Rows came or went before this one, or this one went (-1).
    void setRow(int row) { row_ = row; }
    // No QObject stands behind a row, so Qt cannot reach the row through a widget and finds it
    // only through the list's child().
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override
    {
        return list_.isNull() ? nullptr : list_->window()->windowHandle();
    }
    [[nodiscard]] QAccessibleInterface* parent() const override
    {
        return list_.isNull() ? nullptr : QAccessible::queryAccessibleInterface(list_.data());
    }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    // The reader is asked once per call, and an absent reader (nullopt) falls back to the model's
    // roles.
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (!isValid()) {
            return {};
        }
        const QModelIndex index = this->index();
        const std::optional<AccessibleRow> row = RowListAccessible::read(list_.data(), row_);
        switch (t) {
        // A name from the reader wins; otherwise Qt::AccessibleTextRole, and when that is empty
        // too, the display text.
        case QAccessible::Name: {
            if (row && !row->name.isEmpty()) {
                return row->name;
            }
            const QString name = index.data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? index.data(Qt::DisplayRole).toString() : name;
        }
        // For level 2 with description "3 files", the result is "Level 2, 3 files"; with neither,
        // an empty string.
        case QAccessible::Description: {
            QStringList said;
            if (row && row->level > 0) {
                said << QStringLiteral("Level %1").arg(row->level);
            }
            if (row && !row->description.isEmpty()) {
                said << row->description;
            }
            return said.join(QStringLiteral(", "));
        }
        case QAccessible::Help: return index.data(Qt::ToolTipRole).toString();
        default: return {};
        }
    }
    void setText(QAccessible::Text, const QString&) override { }
    [[nodiscard]] QRect rect() const override
    {
        if (!isValid()) {
            return {};
        }
        const QRect rect = list_->visualRect(index());
        return QRect(list_->viewport()->mapToGlobal(rect.topLeft()), rect.size());
    }
    [[nodiscard]] QAccessible::Role role() const override
    {
        // A heading row takes the Heading role whatever the list's shape.
        if (const std::optional<AccessibleRow> row = RowListAccessible::read(list_.data(), row_); row && row->heading) {
            return QAccessible::Heading;
        }
        return isOutline() ? QAccessible::TreeItem : QAccessible::ListItem;
    }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        // Only the invalid flag is set, so a removed row reports neither focus nor selection.
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QModelIndex index = this->index();
        const std::optional<AccessibleRow> row = RowListAccessible::read(list_.data(), row_);
        const QRect rect = list_->visualRect(index);
        state.invisible = !list_->isVisible();
        // A row scrolled out of the viewport, or in a hidden list, is offscreen.
        state.offscreen = state.invisible || !list_->viewport()->rect().intersects(rect);
        // Headings stop here, before selectable and focusable are set, so they are never offered
        // as selectable or focused.
        if (row && row->heading) {
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        const QItemSelectionModel* selection = list_->selectionModel();
        state.selected = selection != nullptr && selection->isSelected(index);
        // Focused only while the list itself holds the keyboard and its current index is this row.
        state.focused = list_->hasFocus() && list_->currentIndex() == index;
        if (row && row->expandable) {
            state.expandable = true;
            state.expanded = row->expanded;
            state.collapsed = !row->expanded;
        }
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The action interface is the only extra interface a row offers.
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    // The row's buttons, each named as it is ("Expand", "Unstage node_modules").
    [[nodiscard]] QStringList actionNames() const override
    {
        QStringList names;
        if (const std::optional<AccessibleRow> row = RowListAccessible::read(list_.data(), row_)) {
            for (const AccessibleRowAction& action : row->actions) {
                if (action.press) {
                    names << action.name;
                }
            }
        }
        return names;
    }
    [[nodiscard]] QString localizedActionName(const QString& actionName) const override { return actionName; }
    [[nodiscard]] QString localizedActionDescription(const QString& actionName) const override { return actionName; }
    // Presses the first action whose name matches and that has a press function; an unknown name
    // does nothing.
    void doAction(const QString& actionName) override
    {
        if (const std::optional<AccessibleRow> row = RowListAccessible::read(list_.data(), row_)) {
            for (const AccessibleRowAction& action : row->actions) {
                if (action.press && action.name == actionName) {
                    action.press();
                    return;
                }
            }
        }
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    // The shape comes from the list's entry in sources(); a list without an entry counts as a flat
    // list.
    [[nodiscard]] bool isOutline() const
    {
        const auto found = RowListAccessible::sources().find(list_.data());
        return found != RowListAccessible::sources().end() && found->second.shape == AccessibleListShape::outline;
    }
    [[nodiscard]] QModelIndex index() const { return list_->model()->index(row_, list_->modelColumn()); }

    QPointer<QListView> list_;
    int row_;
};

} // namespace

// The list's own role follows the shape: Tree for an outline, List otherwise, matching its rows'
// TreeItem or ListItem.
RowListAccessible::RowListAccessible(QListView* list, AccessibleListShape shape)
    : QAccessibleWidget(list, shape == AccessibleListShape::outline ? QAccessible::Tree : QAccessible::List)
{
    follow();
}

// Connections are context-bound to the list, so they are cut here in case the interface goes
// before the list.
RowListAccessible::~RowListAccessible()
{
    for (const QMetaObject::Connection& connection : following_) {
        QObject::disconnect(connection);
    }
}

// Called from the constructor and from every child() request, so a model set after the interface
// was made is followed from the first row asked for.
void RowListAccessible::follow() const
{
    QAbstractItemModel* model = list()->model();
    if (model == followed_) {
        return;
    }
    for (const QMetaObject::Connection& connection : following_) {
        QObject::disconnect(connection);
    }
    following_.clear();
    followed_ = model;
    if (model == nullptr) {
        return;
    }
    // follow() runs from const child(), while the row handlers change rows_, hence the cast.
    auto* self = const_cast<RowListAccessible*>(this);
    // The list is the connection's context, so the handlers stop when the list is destroyed.
    following_.push_back(QObject::connect(model, &QAbstractItemModel::rowsInserted, list(),
        [self](const QModelIndex& parent, int first, int last) { self->rowsCame(parent, first, last); }));
    following_.push_back(QObject::connect(model, &QAbstractItemModel::rowsRemoved, list(),
        [self](const QModelIndex& parent, int first, int last) { self->rowsWent(parent, first, last); }));
}

// Only rows under the list's root index are its children; rows added in other subtrees are
// ignored.
void RowListAccessible::rowsCame(const QModelIndex& parent, int first, int last)
{
    if (parent != list()->rootIndex()) {
        return;
    }
    const int count = last - first + 1;
    rows_.inserted(first, count);
    renumber();
    const auto found = sources().find(list());
    if (found == sources().end()) {
        return;
    }
    // A focused row at or after the insertion moves down: focused 5 with rows 2..4 inserted (count
    // 3) becomes 8.
    if (found->second.focusedRow >= first) {
        found->second.focusedRow += count;
    }
    // child(row) makes each new row's object here, so assistive technology is told of an object
    // that exists.
    if (found->second.rowChangesTold) {
        for (int row = first; row <= last; ++row) {
            if (QAccessibleInterface* came = child(row)) {
                sendAccessibleChildrenChange(*this, ChildrenChange::added, row, *came);
            }
        }
    }
}

// rows_.removed hands back the place and id of each stored object for the removed rows, before
// renumbering closes the gap.
void RowListAccessible::rowsWent(const QModelIndex& parent, int first, int last)
{
    if (parent != list()->rootIndex()) {
        return;
    }
    const int count = last - first + 1;
    const std::vector<std::pair<int, QAccessible::Id>> gone = rows_.removed(first, count);
    renumber();
    const auto found = sources().find(list());
    if (found != sources().end()) {
        int& focused = found->second.focusedRow;
        // With rows 2..4 removed, a focused row 6 becomes 3, a focused 3 becomes -1 (it went) and
        // a focused 1 stays.
        focused = focused > last ? focused - count : focused >= first ? -1 : focused;
    }
    const bool told = found != sources().end() && found->second.rowChangesTold;
    // Told from the last, each at the place it had, so that every event holds for the rows as the last left them.
    for (auto went = gone.rbegin(); went != gone.rend(); ++went) {
        QAccessibleInterface* row = QAccessible::accessibleInterface(went->second);
        if (row == nullptr) {
            continue;
        }
        if (told) {
            sendAccessibleChildrenChange(*this, ChildrenChange::removed, went->first, *row);
        }
        // Set invalid before deletion, so the object answers as a row that went while it is being
        // let go.
        static_cast<RowAccessible*>(row)->setRow(-1);
        QAccessible::deleteAccessibleInterface(went->second);
    }
}

// Each pair rows_ reports as kept gets its current number, so a row object keeps pointing at its
// own item after rows shift.
void RowListAccessible::renumber()
{
    for (const auto& [index, id] : rows_.kept()) {
        if (QAccessibleInterface* row = QAccessible::accessibleInterface(id)) {
            static_cast<RowAccessible*>(row)->setRow(index);
        }
    }
}

// One map for the whole application, made on first use and keyed by the list widget.
std::unordered_map<const QObject*, AccessibleRowSource>& RowListAccessible::sources()
{
    static std::unordered_map<const QObject*, AccessibleRowSource> sources;
    return sources;
}

std::optional<AccessibleRow> RowListAccessible::read(const QListView* list, int row)
{
    // The bounds use the root index's row count, so a row that has gone reads as nothing instead
    // of asking the reader out of range.
    if (list == nullptr || list->model() == nullptr || row < 0 || row >= list->model()->rowCount(list->rootIndex())) {
        return std::nullopt;
    }
    const auto found = sources().find(list);
    if (found == sources().end()) {
        return std::nullopt;
    }
    return found->second.reader(row);
}

void RowListAccessible::renewRow(QListView& list, int row)
{
    // The cast yields null when the list's interface is not this class, as for a list that doesn't
    // read its rows; then nothing happens.
    auto* rows = dynamic_cast<RowListAccessible*>(QAccessible::queryAccessibleInterface(&list));
    if (rows != nullptr) {
        rows->rows_.forget(row);
    }
}

int RowListAccessible::childCount() const
{
    const QAbstractItemModel* model = list()->model();
    return model != nullptr ? model->rowCount(list()->rootIndex()) : 0;
}

QAccessibleInterface* RowListAccessible::child(int index) const
{
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    // Checks for a swapped model before handing out a row, so stored rows never outlive the model
    // they were made for.
    follow();
    // The factory runs only when rows_ has no object stored for that index, so repeated questions
    // get the same object and id.
    return rows_.at(index, [this, index] { return new RowAccessible(list(), index); });
}

int RowListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return rows_.indexOf(child);
}

QAccessibleInterface* RowListAccessible::childAt(int x, int y) const
{
    // Assistive technology asks in screen coordinates; the view's indexAt works in viewport
    // coordinates.
    const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* RowListAccessible::focusChild() const
{
    const QModelIndex current = list()->currentIndex();
    // No focus child while the list lacks the keyboard or has no current row.
    return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
}

QListView* RowListAccessible::list() const
{
    // The widget is always the QListView the constructor was given, so the static cast holds.
    return static_cast<QListView*>(widget());
}

} // namespace bytemere
