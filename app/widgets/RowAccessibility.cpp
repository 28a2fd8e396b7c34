#include "app/widgets/RowAccessibility.h"

#include "app/model/common/PlainText.h"
#include "app/widgets/AccessibleStateSignal.h"
#include "app/widgets/Announcer.h"
#include "app/widgets/AnnouncerAccessible.h"
#include "app/widgets/ButtonAccessible.h"
#include "app/widgets/FocusToldFirst.h"
#include "app/widgets/HeldKeyNews.h"
#include "app/widgets/MenuKeyboardStart.h"
#include "app/widgets/NamedComboBox.h"
#include "app/widgets/ReadableRegion.h"
#include "app/widgets/RowListAccessible.h"
#include "app/widgets/TabBarAccessible.h"

#include <QAbstractItemModel>
#include <QAccessibleWidget>
#include <QByteArrayView>
#include <QCheckBox>
#include <QFrame>
#include <QItemSelectionModel>
#include <QListView>
#include <QPointer>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

#include <optional>

namespace bytemere {

namespace {

constexpr const char* hiddenProperty = "bytemereHiddenFromAccessibility";
constexpr const char* listOfControlsProperty = "bytemereListOfControls";

// What took the program's news before tellControlFocusAsRow; nullptr: Qt's bridge.
QAccessible::UpdateHandler beneathControlRows = nullptr;

bool inListOfControls(const QObject* object)
{
    for (const QObject* at = object; at != nullptr; at = at->parent()) {
        if (at->property(listOfControlsProperty).toBool()) {
            return true;
        }
        if (at->isWidgetType() && static_cast<const QWidget*>(at)->isWindow()) {
            return false;
        }
    }
    return false;
}

// A control of a list of controls taking the focus is told as one change of its focused state; any other
// news goes on as it came.
void tellControlFocusAsRow(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::Focus && event->child() < 0 && inListOfControls(event->object())) {
        if (QAccessibleInterface* control = event->accessibleInterface();
            control != nullptr && sendAccessibleStateChange(*control, QStringLiteral("focused"), true)) {
            return;
        }
    }
    if (beneathControlRows != nullptr) {
        beneathControlRows(event);
        return;
    }
    const QAccessible::UpdateHandler self = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(self);
}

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

// Sends the change of `row`'s focused state, when the list reads its rows; false when it doesn't.
bool sendRowFocused(QListView& list, int row, bool focused)
{
    QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(&list);
    if (dynamic_cast<RowListAccessible*>(rows) == nullptr) {
        return false;
    }
    if (QAccessibleInterface* told = rows->child(row)) {
        sendAccessibleStateChange(*told, QStringLiteral("focused"), focused);
    }
    return true;
}

// A row taking the focus is told as one change of its focused state, which a screen reader reads the row
// by: Qt's bridge would tell the row focused, the row before unfocused and a "focus" event besides, three
// for every row moved. While a key repeats, in the held news' turn, if the row still has the focus then.
bool tellRowFocused(QListView& list, int row)
{
    if (dynamic_cast<RowListAccessible*>(QAccessible::queryAccessibleInterface(&list)) == nullptr) {
        return false;
    }
    auto tell = [list = QPointer<QListView>(&list), row] {
        if (!list.isNull() && list->hasFocus() && list->currentIndex().row() == row) {
            sendRowFocused(*list, row, true);
        }
    };
    if (HeldKeyNews* held = HeldKeyNews::holding()) {
        held->holdFocus(std::move(tell));
    } else {
        tell();
    }
    return true;
}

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
    if (QAccessibleInterface* region = readableRegionAccessible(object)) {
        return region;
    }
    if (auto* bar = qobject_cast<QTabBar*>(object)) {
        return new TabBarAccessible(bar);
    }
    // Buttons other than check boxes and radio buttons (not the toolbar's own button that shows the items
    // it has no room for).
    if (auto* button = qobject_cast<QAbstractButton*>(object); button != nullptr
        && qobject_cast<QCheckBox*>(object) == nullptr && qobject_cast<QRadioButton*>(object) == nullptr
        && object->objectName() != QLatin1String("qt_toolbar_ext_button")) {
        return new ButtonAccessible(button);
    }
    if (const auto found = RowListAccessible::sources().find(object); found != RowListAccessible::sources().end()) {
        if (auto* list = qobject_cast<QListView*>(object)) {
            return new RowListAccessible(list, found->second.shape);
        }
    }
    auto* widget = static_cast<QWidget*>(object);
    // A tab widget's stack of pages is no more than where the current page shows (its tab names it): a
    // plain container, which a screen reader passes over, not a layered pane said before every control.
    if (qobject_cast<QStackedWidget*>(object) != nullptr && qobject_cast<QTabWidget*>(object->parent()) != nullptr) {
        return new ContainerAccessible(widget, QAccessible::Client);
    }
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
        beneathControlRows = QAccessible::installUpdateHandler(&tellControlFocusAsRow);
        return true;
    }();
    Q_UNUSED(installed);
    MenuKeyboardStart::install();
    FocusToldFirst::install();
}

void setAccessibleRows(QListView& list, AccessibleListShape shape, AccessibleRowReader reader)
{
    installAccessibility();
    const bool known = RowListAccessible::sources().contains(&list);
    RowListAccessible::sources()[&list] = AccessibleRowSource {shape, std::move(reader), {}, {}, -1, false};
    if (!known) {
        QObject::connect(&list, &QObject::destroyed,
            [object = static_cast<const QObject*>(&list)] { RowListAccessible::sources().erase(object); });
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

void tellAccessibleRowChanges(QListView& list)
{
    if (const auto found = RowListAccessible::sources().find(&list); found != RowListAccessible::sources().end()) {
        found->second.rowChangesTold = true;
    }
}

bool announceRow(QListView& list, QAccessible::Event event, int row)
{
    const QAbstractItemModel* model = list.model();
    if (model == nullptr || row < 0 || row >= model->rowCount(list.rootIndex())) {
        return false;
    }
    bool renew = false;
    if (const auto found = RowListAccessible::sources().find(&list); found != RowListAccessible::sources().end()) {
        AccessibleRowSource& source = found->second;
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
            // The row object told focused last shows another item now (the rows were rebuilt under it, as
            // when the user unstages the row): told on the same object, a reader that holds it as its focus
            // still (a menu in between need not move it) would take it for that focus and say nothing.
            renew = source.toldRow == row && source.toldItem != identity;
            source.focused = identity;
            source.focusedRow = row;
            source.toldRow = row;
            source.toldItem = identity;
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
        if (renew) {
            RowListAccessible::renewRow(list, row);
        }
        if (event == QAccessible::Focus && tellRowFocused(list, row)) {
            return true;
        }
        QAccessibleEvent accessible(&list, event);
        accessible.setChild(row);
        QAccessible::updateAccessibility(&accessible);
    }
    return true;
}

void tellFocusAsListRows(QWidget& list)
{
    installAccessibility();
    list.setProperty(listOfControlsProperty, true);
}

void announceOpening(QListView& list, int row, const std::function<void()>& change)
{
    const std::optional<AccessibleRow> before = RowListAccessible::read(&list, row);
    change();
    const std::optional<AccessibleRow> after = RowListAccessible::read(&list, row);
    // The row opened or closed stays where it was; the rows it shows or hid come and go below it.
    if (!before || !after || !after->expandable || after->expanded == before->expanded
        || (after->identity.isEmpty() ? after->name : after->identity)
            != (before->identity.isEmpty() ? before->name : before->identity)) {
        return;
    }
    if (QAccessibleInterface* rows = QAccessible::queryAccessibleInterface(&list)) {
        if (QAccessibleInterface* opened = rows->child(row)) {
            sendAccessibleStateChange(*opened, QStringLiteral("expanded"), after->expanded);
        }
    }
}

void forgetAccessibleFocus(QListView& list)
{
    if (const auto found = RowListAccessible::sources().find(&list); found != RowListAccessible::sources().end()) {
        AccessibleRowSource& source = found->second;
        // The row told focused is told it has the focus no more: a reader keeps the states it was told.
        if (source.focused && QAccessible::isActive() && list.model() != nullptr && source.focusedRow >= 0
            && source.focusedRow < list.model()->rowCount(list.rootIndex())) {
            sendRowFocused(list, source.focusedRow, false);
        }
        source.focused.reset();
        source.focusedRow = -1;
    }
}

std::optional<int> accessibleFocusedRow(const QListView& list)
{
    const auto found = RowListAccessible::sources().find(&list);
    if (found == RowListAccessible::sources().end() || found->second.focusedRow < 0) {
        return std::nullopt;
    }
    return found->second.focusedRow;
}

void forgetAccessibleSelection(QListView& list)
{
    if (const auto found = RowListAccessible::sources().find(&list); found != RowListAccessible::sources().end()) {
        found->second.selected.reset();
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
    // Qt tells a reader of every description set, even the same one: a view refreshing its tooltips on
    // each change of a scan would flood it.
    if (widget.accessibleDescription() != text) {
        widget.setAccessibleDescription(text);
    }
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
