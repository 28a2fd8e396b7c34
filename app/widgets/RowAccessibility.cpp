#include "app/widgets/RowAccessibility.h"

#include "app/model/common/PlainText.h"

#include <QAbstractItemModel>
#include <QAccessibleWidget>
#include <QByteArrayView>
#include <QFrame>
#include <QItemSelectionModel>
#include <QListView>
#include <QPointer>
#include <QTabWidget>

#include <optional>
#include <unordered_map>

namespace bytemere {

namespace {

constexpr const char* hiddenProperty = "bytemereHiddenFromAccessibility";

struct RowSource {
    AccessibleListShape shape = AccessibleListShape::list;
    AccessibleRowReader reader;
};

// The lists that read their rows; main thread only, as every widget.
std::unordered_map<const QObject*, RowSource>& rowSources()
{
    static std::unordered_map<const QObject*, RowSource> sources;
    return sources;
}

// How `list` reads `row`; nothing for a list that doesn't read its rows or a row it no longer has.
std::optional<AccessibleRow> readRow(const QListView* list, int row)
{
    if (list == nullptr || list->model() == nullptr || row < 0 || row >= list->model()->rowCount(list->rootIndex())) {
        return std::nullopt;
    }
    const auto found = rowSources().find(list);
    if (found == rowSources().end()) {
        return std::nullopt;
    }
    return found->second.reader(row);
}

AccessibleListShape shapeOf(const QListView* list)
{
    const auto found = rowSources().find(list);
    return found == rowSources().end() ? AccessibleListShape::list : found->second.shape;
}

class RowAccessible;

// One control or mark of a row. It asks its list afresh on every question, so it follows the row as the
// model changes; it stands for the part at its place in the row, whatever row that is now.
class RowPartAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowPartAccessible(QListView* list, int row, int part)
        : list_(list)
        , row_(row)
        , part_(part)
    {
    }

    [[nodiscard]] bool isValid() const override { return current().has_value(); }
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QWindow* window() const override
    {
        return list_.isNull() ? nullptr : list_->window()->windowHandle();
    }
    [[nodiscard]] QAccessibleInterface* parent() const override
    {
        QAccessibleInterface* list = list_.isNull() ? nullptr : QAccessible::queryAccessibleInterface(list_.data());
        return list != nullptr ? list->child(row_) : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        const std::optional<AccessibleRowPart> part = current();
        return part && t == QAccessible::Name ? part->name : QString();
    }
    void setText(QAccessible::Text, const QString&) override {}
    [[nodiscard]] QRect rect() const override
    {
        const QAccessibleInterface* row = parent();
        return row != nullptr ? row->rect() : QRect();
    }
    [[nodiscard]] QAccessible::Role role() const override
    {
        const std::optional<AccessibleRowPart> part = current();
        return part ? part->role : QAccessible::NoRole;
    }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        const QAccessibleInterface* row = parent();
        state.invisible = row == nullptr || row->state().invisible;
        state.offscreen = row == nullptr || row->state().offscreen;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
    }

    [[nodiscard]] QStringList actionNames() const override
    {
        const std::optional<AccessibleRowPart> part = current();
        return part && part->press ? QStringList {pressAction()} : QStringList();
    }
    void doAction(const QString& actionName) override
    {
        const std::optional<AccessibleRowPart> part = current();
        if (part && part->press && actionName == pressAction()) {
            part->press();
        }
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    [[nodiscard]] std::optional<AccessibleRowPart> current() const
    {
        std::optional<AccessibleRow> row = readRow(list_.data(), row_);
        if (!row || part_ >= static_cast<int>(row->parts.size())) {
            return std::nullopt;
        }
        return std::move(row->parts[static_cast<std::size_t>(part_)]);
    }

    QPointer<QListView> list_;
    int row_;
    int part_;
};

// One row: a list or tree item that says what the row shows, with its selection, focus and open state,
// its parts as children and its buttons as its actions.
class RowAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    RowAccessible(QListView* list, int row)
        : list_(list)
        , row_(row)
    {
    }

    ~RowAccessible() override
    {
        for (const QAccessible::Id id : parts_) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    RowAccessible(const RowAccessible&) = delete;
    RowAccessible& operator=(const RowAccessible&) = delete;

    [[nodiscard]] int row() const noexcept { return row_; }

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
    [[nodiscard]] QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        while (parts_.size() <= static_cast<std::size_t>(index)) {
            parts_.push_back(QAccessible::registerAccessibleInterface(
                new RowPartAccessible(list_.data(), row_, static_cast<int>(parts_.size()))));
        }
        return QAccessible::accessibleInterface(parts_[static_cast<std::size_t>(index)]);
    }
    [[nodiscard]] int childCount() const override
    {
        const std::optional<AccessibleRow> row = readRow(list_.data(), row_);
        return row ? static_cast<int>(row->parts.size()) : 0;
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (std::size_t index = 0; index < parts_.size(); ++index) {
            if (QAccessible::accessibleInterface(parts_[index]) == child) {
                return static_cast<int>(index);
            }
        }
        return -1;
    }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        if (!isValid()) {
            return {};
        }
        const QModelIndex index = this->index();
        const std::optional<AccessibleRow> row = readRow(list_.data(), row_);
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
    void setText(QAccessible::Text, const QString&) override {}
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
        return shapeOf(list_.data()) == AccessibleListShape::outline ? QAccessible::TreeItem : QAccessible::ListItem;
    }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!isValid()) {
            state.invalid = true;
            return state;
        }
        const QModelIndex index = this->index();
        state.selectable = true;
        state.focusable = true;
        const QItemSelectionModel* selection = list_->selectionModel();
        state.selected = selection != nullptr && selection->isSelected(index);
        state.focused = list_->hasFocus() && list_->currentIndex() == index;
        const QRect rect = list_->visualRect(index);
        state.invisible = !list_->isVisible();
        state.offscreen = state.invisible || !list_->viewport()->rect().intersects(rect);
        if (const std::optional<AccessibleRow> row = readRow(list_.data(), row_); row && row->expandable) {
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
        if (const std::optional<AccessibleRow> row = readRow(list_.data(), row_)) {
            for (const AccessibleRowPart& part : row->parts) {
                if (part.press) {
                    names << part.name;
                }
            }
        }
        return names;
    }
    [[nodiscard]] QString localizedActionName(const QString& actionName) const override { return actionName; }
    [[nodiscard]] QString localizedActionDescription(const QString& actionName) const override
    {
        return actionName;
    }
    void doAction(const QString& actionName) override
    {
        if (const std::optional<AccessibleRow> row = readRow(list_.data(), row_)) {
            for (const AccessibleRowPart& part : row->parts) {
                if (part.press && part.name == actionName) {
                    part.press();
                    return;
                }
            }
        }
    }
    [[nodiscard]] QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    [[nodiscard]] QModelIndex index() const { return list_->model()->index(row_, list_->modelColumn()); }

    QPointer<QListView> list_;
    int row_;
    mutable std::vector<QAccessible::Id> parts_;
};

// The list: its rows as children, by row number (so the list's events, which name a row, find them).
class RowListAccessible final : public QAccessibleWidget {
public:
    RowListAccessible(QListView* list, AccessibleListShape shape)
        : QAccessibleWidget(list, shape == AccessibleListShape::outline ? QAccessible::Tree : QAccessible::List)
    {
    }

    ~RowListAccessible() override
    {
        for (const auto& [row, id] : rows_) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }

    RowListAccessible(const RowListAccessible&) = delete;
    RowListAccessible& operator=(const RowListAccessible&) = delete;

    [[nodiscard]] int childCount() const override
    {
        const QAbstractItemModel* model = list()->model();
        return model != nullptr ? model->rowCount(list()->rootIndex()) : 0;
    }
    [[nodiscard]] QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount()) {
            return nullptr;
        }
        auto found = rows_.find(index);
        if (found == rows_.end()) {
            found = rows_.emplace(index, QAccessible::registerAccessibleInterface(new RowAccessible(list(), index)))
                        .first;
        }
        return QAccessible::accessibleInterface(found->second);
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (const auto& [row, id] : rows_) {
            if (QAccessible::accessibleInterface(id) == child) {
                return row;
            }
        }
        return -1;
    }
    [[nodiscard]] QAccessibleInterface* childAt(int x, int y) const override
    {
        const QModelIndex index = list()->indexAt(list()->viewport()->mapFromGlobal(QPoint(x, y)));
        return index.isValid() ? child(index.row()) : nullptr;
    }
    [[nodiscard]] QAccessibleInterface* focusChild() const override
    {
        const QModelIndex current = list()->currentIndex();
        return list()->hasFocus() && current.isValid() ? child(current.row()) : nullptr;
    }

private:
    [[nodiscard]] QListView* list() const { return static_cast<QListView*>(widget()); }

    mutable std::unordered_map<int, QAccessible::Id> rows_;
};

// A widget left out: invisible to assistive technology, with nothing to read.
class HiddenAccessible final : public QAccessibleWidget {
public:
    explicit HiddenAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    {
    }

    [[nodiscard]] QString text(QAccessible::Text) const override { return {}; }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        return state;
    }
};

// A plain container inside a window. One that hands its focus to a child reports the focus only there.
class ContainerAccessible final : public QAccessibleWidget {
public:
    ContainerAccessible(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    {
    }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (widget()->focusProxy() != nullptr) {
            state.focused = false;
        }
        return state;
    }
};

QAccessibleInterface* makeAccessible(const QString&, QObject* object)
{
    if (object == nullptr || !object->isWidgetType()) {
        return nullptr;
    }
    if (object->property(hiddenProperty).toBool()) {
        return new HiddenAccessible(static_cast<QWidget*>(object));
    }
    if (const auto found = rowSources().find(object); found != rowSources().end()) {
        if (auto* list = qobject_cast<QListView*>(object)) {
            return new RowListAccessible(list, found->second.shape);
        }
    }
    auto* widget = static_cast<QWidget*>(object);
    const QMetaObject* made = widget->metaObject();
    while (made != nullptr && QByteArrayView(made->className()).startsWith("bytemere::")) {
        made = made->superClass();
    }
    // A tab widget hands its focus to its tab bar.
    if (made != &QWidget::staticMetaObject && made != &QFrame::staticMetaObject
        && made != &QTabWidget::staticMetaObject) {
        return nullptr; // Qt's own interface knows the control
    }
    if (widget->isWindow()) {
        return new QAccessibleWidget(widget, QAccessible::Window);
    }
    return new ContainerAccessible(
        widget, made == &QFrame::staticMetaObject ? QAccessible::Grouping : QAccessible::Client);
}

} // namespace

void installAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&makeAccessible);
        return true;
    }();
    Q_UNUSED(installed);
}

void setAccessibleRows(QListView& list, AccessibleListShape shape, AccessibleRowReader reader)
{
    installAccessibility();
    const bool known = rowSources().contains(&list);
    rowSources()[&list] = RowSource {shape, std::move(reader)};
    if (!known) {
        QObject::connect(&list, &QObject::destroyed, [object = static_cast<const QObject*>(&list)] {
            rowSources().erase(object);
        });
    }
}

QString accessiblePhrase(const QString& name, const QStringList& more)
{
    QStringList said {name};
    for (const QString& text : more) {
        if (!text.isEmpty()) {
            said << text;
        }
    }
    said.removeAll(QString());
    return said.join(QStringLiteral(", "));
}

void setPlainToolTip(QWidget& widget, const QString& text)
{
    widget.setToolTip(text.isEmpty() ? QString() : plainText::toolTip(text));
    widget.setAccessibleDescription(text);
}



void hideFromAccessibility(QWidget& widget)
{
    installAccessibility();
    widget.setProperty(hiddenProperty, true);
    widget.setAccessibleName({});
}

} // namespace bytemere
