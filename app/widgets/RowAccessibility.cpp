#include "app/widgets/RowAccessibility.h"

#include "app/model/common/PlainText.h"
#include "app/widgets/Announcer.h"
#include "app/widgets/NamedComboBox.h"

#include <QAbstractItemModel>
#include <QAccessibleWidget>
#include <QAction>
#include <QActionGroup>
#include <QByteArrayView>
#include <QCheckBox>
#include <QFrame>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <optional>
#include <unordered_map>

namespace bytemere {

namespace {

constexpr const char* hiddenProperty = "bytemereHiddenFromAccessibility";

struct RowSource {
    AccessibleListShape shape = AccessibleListShape::list;
    AccessibleRowReader reader;
    // The items last told focused and selected.
    std::optional<QString> focused;
    std::optional<QString> selected;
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
        if (const std::optional<AccessibleRow> row = readRow(list_.data(), row_); row && row->heading) {
            return QAccessible::Heading;
        }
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
        const std::optional<AccessibleRow> row = readRow(list_.data(), row_);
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

// A button, read as what it is now: Qt reads every button that stays pressed as a check box, and its
// interface, made when the button is first asked for (often before it is made checkable), keeps the role
// it had then. A toggle ("All Details", "Sidebar", a switch) is a button that says whether it is pressed,
// and one that shows an arrow (a disclosure) whether it is open; a segment of a picker whose choices
// exclude each other (the view picker) is a radio button; a button with a menu says so.
class ButtonAccessible final : public QAccessibleWidget {
public:
    explicit ButtonAccessible(QAbstractButton* button)
        : QAccessibleWidget(button, QAccessible::Button)
    {
    }

    [[nodiscard]] QAccessible::Role role() const override
    {
        if (button()->isCheckable()) {
            return isExclusive() ? QAccessible::RadioButton : QAccessible::Button;
        }
        if (menu() != nullptr) {
            const auto* tool = qobject_cast<const QToolButton*>(button());
            return tool != nullptr && tool->popupMode() == QToolButton::DelayedPopup ? QAccessible::ButtonDropDown
                                                                                     : QAccessible::ButtonMenu;
        }
        return QAccessible::Button;
    }
    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        QString said = QAccessibleWidget::text(t);
        if (t == QAccessible::Name && said.isEmpty()) {
            // The button's text without its mnemonic marks ("&&" is a plain "&"), else its tooltip.
            const QString shown = button()->text();
            for (qsizetype i = 0; i < shown.size(); ++i) {
                if (shown[i] == u'&' && i + 1 < shown.size()) {
                    ++i;
                }
                said.append(shown[i]);
            }
            if (said.isEmpty()) {
                said = QTextDocumentFragment::fromHtml(button()->toolTip()).toPlainText();
            }
        } else if (t == QAccessible::Accelerator && said.isEmpty()) {
            said = button()->shortcut().toString(QKeySequence::NativeText);
        }
        return said;
    }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        if (button()->isCheckable()) {
            state.checkable = true;
            state.checked = button()->isChecked();
            state.pressed = state.pressed || (!isExclusive() && button()->isChecked());
            if (const auto* tool = qobject_cast<const QToolButton*>(button());
                tool != nullptr && tool->arrowType() != Qt::NoArrow) {
                state.expandable = true;
                state.expanded = button()->isChecked();
                state.collapsed = !button()->isChecked();
            }
        }
        if (const auto* push = qobject_cast<const QPushButton*>(button()); push != nullptr && push->isDefault()) {
            state.defaultButton = true;
        }
        state.hasPopup = menu() != nullptr;
        return state;
    }
    [[nodiscard]] QStringList actionNames() const override
    {
        QStringList names;
        if (button()->isEnabled()) {
            if (menu() != nullptr) {
                names << showMenuAction();
            } else {
                names << pressAction();
                if (button()->isCheckable()) {
                    names << toggleAction();
                }
            }
        }
        return names + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& actionName) override
    {
        if (!button()->isEnabled()) {
            return;
        }
        if (actionName == showMenuAction() && menu() != nullptr) {
            if (auto* tool = qobject_cast<QToolButton*>(button())) {
                tool->showMenu();
            } else if (auto* push = qobject_cast<QPushButton*>(button())) {
                push->showMenu();
            }
        } else if (actionName == pressAction() || actionName == toggleAction()) {
            button()->click();
        } else {
            QAccessibleWidget::doAction(actionName);
        }
    }

private:
    [[nodiscard]] QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
    [[nodiscard]] bool isExclusive() const
    {
        const auto* tool = qobject_cast<const QToolButton*>(button());
        const QAction* action = tool != nullptr ? tool->defaultAction() : nullptr;
        return button()->autoExclusive()
            || (action != nullptr && action->actionGroup() != nullptr && action->actionGroup()->isExclusive());
    }
    [[nodiscard]] QMenu* menu() const
    {
        if (const auto* tool = qobject_cast<const QToolButton*>(button())) {
            return tool->menu();
        }
        const auto* push = qobject_cast<const QPushButton*>(button());
        return push != nullptr ? push->menu() : nullptr;
    }
};

// The notification that tells a screen reader of a change: named by its message, there while it has one.
class AnnouncerAccessible final : public QAccessibleWidget {
public:
    explicit AnnouncerAccessible(Announcer* announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification)
    {
    }

    [[nodiscard]] QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? static_cast<Announcer*>(widget())->message() : QString();
    }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = static_cast<Announcer*>(widget())->message().isEmpty();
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
    if (auto* announcer = qobject_cast<Announcer*>(object)) {
        return new AnnouncerAccessible(announcer);
    }
    if (QAccessibleInterface* box = namedComboBoxAccessible(object)) {
        return box;
    }
    // Buttons other than check boxes and radio buttons (not the toolbar's own button that shows the items
    // it has no room for).
    if (auto* button = qobject_cast<QAbstractButton*>(object); button != nullptr
        && qobject_cast<QCheckBox*>(object) == nullptr && qobject_cast<QRadioButton*>(object) == nullptr
        && object->objectName() != QLatin1String("qt_toolbar_ext_button")) {
        return new ButtonAccessible(button);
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
    // A container given a name gathers what the name says (the view picker's "View"): a group.
    const bool group = made == &QFrame::staticMetaObject || !widget->accessibleName().isEmpty();
    return new ContainerAccessible(widget, group ? QAccessible::Grouping : QAccessible::Client);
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
    rowSources()[&list] = RowSource {shape, std::move(reader), {}, {}};
    if (!known) {
        QObject::connect(&list, &QObject::destroyed, [object = static_cast<const QObject*>(&list)] {
            rowSources().erase(object);
        });
    }
    // Qt keeps the first interface made for an object for the object's life. With a screen reader
    // listening, one is made as soon as anything about the list is announced (setting its model does):
    // made before this, it is Qt's plain list, whose rows say nothing but their text. It goes, and the
    // next question makes the list that reads its rows.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&list);
    if (made != nullptr && dynamic_cast<RowListAccessible*>(made) == nullptr) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

bool announceRow(QListView& list, QAccessible::Event event, int row)
{
    const QAbstractItemModel* model = list.model();
    if (model == nullptr || row < 0 || row >= model->rowCount(list.rootIndex())) {
        return false;
    }
    if (const auto found = rowSources().find(&list); found != rowSources().end()) {
        RowSource& source = found->second;
        const AccessibleRow read = source.reader(row);
        const QModelIndex index = model->index(row, list.modelColumn(), list.rootIndex());
        QString identity = read.identity.isEmpty() ? read.name : read.identity;
        if (identity.isEmpty()) {
            identity = index.data(Qt::AccessibleTextRole).toString();
        }
        if (identity.isEmpty()) {
            identity = index.data(Qt::DisplayRole).toString();
        }
        switch (event) {
        case QAccessible::Focus:
            if (source.focused == identity) {
                return false;
            }
            source.focused = identity;
            break;
        case QAccessible::SelectionAdd:
            if (source.selected == identity) {
                return false;
            }
            source.selected = identity;
            break;
        case QAccessible::SelectionRemove:
            if (source.selected != identity
                || (list.selectionModel() != nullptr && list.selectionModel()->isSelected(index))) {
                return false;
            }
            source.selected.reset();
            break;
        default: break;
        }
    }
    if (QAccessible::isActive()) {
        QAccessibleEvent accessible(&list, event);
        accessible.setChild(row);
        QAccessible::updateAccessibility(&accessible);
    }
    return true;
}

void forgetAccessibleFocus(QListView& list)
{
    if (const auto found = rowSources().find(&list); found != rowSources().end()) {
        found->second.focused.reset();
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

void remakeAccessible(QWidget& widget)
{
    if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&widget)) {
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    }
}

void hideFromAccessibility(QWidget& widget)
{
    installAccessibility();
    widget.setProperty(hiddenProperty, true);
    widget.setAccessibleName({});
    remakeAccessible(widget);
}

} // namespace bytemere
