#include "app/widgets/RowListAccessible.h"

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
    RowAccessible(QListView* list, int row)
        : list_(list)
        , row_(row)
    {
    }

    [[nodiscard]] bool isValid() const override
    {
        return !list_.isNull() && list_->model() != nullptr && row_ < list_->model()->rowCount();
    }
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
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (!isValid()) {
            return {};
        }
        const QModelIndex index = this->index();
        const std::optional<AccessibleRow> row = RowListAccessible::read(list_.data(), row_);
        switch (t) {
        case QAccessible::Name: {
            if (row && !row->name.isEmpty()) {
                return row->name;
            }
            const QString name = index.data(Qt::AccessibleTextRole).toString();
            return name.isEmpty() ? index.data(Qt::DisplayRole).toString() : name;
        }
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
        if (const std::optional<AccessibleRow> row = RowListAccessible::read(list_.data(), row_); row && row->heading) {
            return QAccessible::Heading;
        }
        return isOutline() ? QAccessible::TreeItem : QAccessible::ListItem;
    }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QModelIndex index = this->index();
        const std::optional<AccessibleRow> row = RowListAccessible::read(list_.data(), row_);
        const QRect rect = list_->visualRect(index);
        state.invisible = !list_->isVisible();
        state.offscreen = state.invisible || !list_->viewport()->rect().intersects(rect);
        if (row && row->heading) {
            return state;
        }
        state.selectable = true;
        state.focusable = true;
        const QItemSelectionModel* selection = list_->selectionModel();
        state.selected = selection != nullptr && selection->isSelected(index);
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

RowListAccessible::RowListAccessible(QListView* list, AccessibleListShape shape)
    : QAccessibleWidget(list, shape == AccessibleListShape::outline ? QAccessible::Tree : QAccessible::List)
{
}

std::unordered_map<const QObject*, AccessibleRowSource>& RowListAccessible::sources()
{
    static std::unordered_map<const QObject*, AccessibleRowSource> sources;
    return sources;
}

std::optional<AccessibleRow> RowListAccessible::read(const QListView* list, int row)
{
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
    return rows_.at(index, [this, index] { return new RowAccessible(list(), index); });
}

int RowListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    return rows_.indexOf(child);
}

QAccessibleInterface* RowListAccessible::childAt(int x, int y) const
{
    const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* RowListAccessible::focusChild() const
{
    const QModelIndex current = list()->currentIndex();
    return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
}

QListView* RowListAccessible::list() const
{
    return static_cast<QListView*>(widget());
}

} // namespace bytemere
