/*
 * Gives the combo boxes made by namedComboBox an accessible interface of their own, recognised by
 * a dynamic property that the factory function checks. The box's interface reports its given name
 * and its current text, opens and closes the popup through its actions, and exposes one entry
 * interface per item through entries_. Two hooks set up with each box tell changes: a
 * currentIndexChanged connection sends a Focus event for the picked entry while the box is closed,
 * and an event filter on the popup's view sends one for the view's current row after the view
 * takes the keyboard.
 */
#include "app/widgets/NamedComboBox.h"

#include "app/widgets/IndexedChildInterfaces.h"
#include "app/widgets/RowAccessibility.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QPointer>

#include <algorithm>

namespace bytemere {

namespace {

// Marks the combo boxes made here: others keep Qt's own interface.
constexpr const char* namedProperty = "bytemereNamedComboBox";

// One entry of a box, by its number.
class ComboEntryAccessible final : public QAccessibleInterface {
public:
    // Holds the box through a QPointer and only the entry's number: a deleted box, or one with no
    // more than index_ entries, makes the entry invalid, with empty text and no selected state.
    ComboEntryAccessible(QComboBox* box, int index)
        : box_(box)
        , index_(index)
    {
    }

    [[nodiscard]] bool isValid() const override { return !box_.isNull() && index_ < box_->count(); }
    // No QObject stands for an entry, so a reader reaches it only through the box's child().
    [[nodiscard]] QObject* object() const override { return nullptr; }
    [[nodiscard]] QAccessibleInterface* parent() const override
    {
        return box_.isNull() ? nullptr : QAccessible::queryAccessibleInterface(box_.data());
    }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        return kind == QAccessible::Name && isValid() ? box_->itemText(index_) : QString();
    }
    void setText(QAccessible::Text, const QString&) override { }
    [[nodiscard]] QRect rect() const override
    {
        // Drawn only as the box's text while the box is closed: the box's place.
        return parent() != nullptr ? parent()->rect() : QRect();
    }
    [[nodiscard]] QAccessible::Role role() const override { return QAccessible::ListItem; }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state;
        state.selectable = true;
        // Selected only while the box shows this entry, which is how a reader learns which one is
        // current.
        state.selected = isValid() && box_->currentIndex() == index_;
        return state;
    }

private:
    QPointer<QComboBox> box_;
    int index_;
};

class NamedComboBoxAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit NamedComboBoxAccessible(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    NamedComboBoxAccessible(const NamedComboBoxAccessible&) = delete;
    NamedComboBoxAccessible& operator=(const NamedComboBoxAccessible&) = delete;

    [[nodiscard]] QComboBox* box() const { return static_cast<QComboBox*>(object()); }

    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: return box()->accessibleName();
        case QAccessible::Value: return box()->currentText();
        default: return QAccessibleWidget::text(kind);
        }
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface) {
            return static_cast<QAccessibleTextInterface*>(this);
        }
        return QAccessibleWidget::interface_cast(type);
    }

    // Its entries.
    [[nodiscard]] int childCount() const override { return box()->count(); }
    [[nodiscard]] QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= box()->count()) {
            return nullptr;
        }
        // entries_ is handed a function that makes this index's entry interface; the count check
        // above means it is never asked for a number the box lacks.
        return entries_.at(index, [this, index] { return new ComboEntryAccessible(box(), index); });
    }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface* child) const override { return entries_.indexOf(child); }

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        // Expanded follows the popup list's visibility and collapsed is always its opposite, so a
        // reader sees the box open or shut along with the list.
        state.expanded = box()->view() != nullptr && box()->view()->isVisible();
        state.collapsed = !state.expanded;
        return state;
    }

    [[nodiscard]] QStringList actionNames() const override
    {
        return {showMenuAction(), pressAction(), setFocusAction()};
    }
    void doAction(const QString& action) override
    {
        // Show menu and Press both toggle the popup: a second call while the list shows closes it.
        if (action == showMenuAction() || action == pressAction()) {
            if (box()->view() != nullptr && box()->view()->isVisible()) {
                box()->hidePopup();
            } else {
                box()->showPopup();
            }
            return;
        }
        QAccessibleWidget::doAction(action);
    }

    // Its value as a line of text, read only, the caret at its start.
    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    [[nodiscard]] int selectionCount() const override { return 0; }
    void addSelection(int, int) override { }
    void removeSelection(int) override { }
    void setSelection(int, int, int) override { }
    [[nodiscard]] int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override { }
    // A negative end, or one past the text, means the text's end, and the start is clamped into
    // 0..end: with current text "System", text(2, -1) gives "stem" and text(9, 3) gives an empty
    // string.
    [[nodiscard]] QString text(int startOffset, int endOffset) const override
    {
        const QString shown = box()->currentText();
        if (endOffset < 0 || endOffset > shown.size()) {
            endOffset = static_cast<int>(shown.size());
        }
        startOffset = std::clamp(startOffset, 0, endOffset);
        return shown.mid(startOffset, endOffset - startOffset);
    }
    [[nodiscard]] int characterCount() const override { return static_cast<int>(box()->currentText().size()); }
    [[nodiscard]] QRect characterRect(int) const override { return {}; }
    [[nodiscard]] int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override { }
    [[nodiscard]] QString attributes(int, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        return {};
    }

private:
    mutable IndexedChildInterfaces entries_;
};

// A change of entry while the box is closed and has the keyboard: the entry picked takes the reader's
// attention, as a list's row does (with the list open, the list tells its rows itself).
void tellPicked(QComboBox& box, int index)
{
    // Index -1, as for a cleared box, has no entry to tell; a box without the keyboard, or with
    // its list open, leaves the telling to the list.
    if (!QAccessible::isActive() || index < 0 || !box.hasFocus()
        || (box.view() != nullptr && box.view()->isVisible())) {
        return;
    }
    QAccessibleEvent picked(&box, QAccessible::Focus);
    // The child number is the entry's index, the same number child() takes, so the reader resolves
    // it to that entry's interface.
    picked.setChild(index);
    QAccessible::updateAccessibility(&picked);
}

// Tells a box's open list's current entry when the list takes the keyboard. Qt tells only the list, which
// a screen reader passes over to wait for the row that holds the keyboard: the list opened from the keyboard
// (Alt+Down, F4) was silent until the next arrow. The row is told once the list itself has been.
class OpenListTeller final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn && QAccessible::isActive()) {
            QPointer<QAbstractItemView> list = qobject_cast<QAbstractItemView*>(watched);
            // Queued so that the row is told after Qt has told the list; by then the list may be
            // deleted, unfocused or without a current row, and the lambda then sends nothing.
            QMetaObject::invokeMethod(
                this,
                [list] {
                    if (list.isNull() || !list->hasFocus() || !list->currentIndex().isValid()) {
                        return;
                    }
                    QAccessibleEvent current(list.data(), QAccessible::Focus);
                    current.setChild(list->currentIndex().row());
                    QAccessible::updateAccessibility(&current);
                },
                Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

QAccessibleInterface* namedComboBoxAccessible(QObject* object)
{
    // The property check comes first, so an object not made by namedComboBox is never cast; an
    // object carrying the property that is not a combo box also gets nullptr.
    if (object == nullptr || !object->property(namedProperty).toBool()) {
        return nullptr;
    }
    auto* box = qobject_cast<QComboBox*>(object);
    return box != nullptr ? new NamedComboBoxAccessible(box) : nullptr;
}

QComboBox* namedComboBox(const QString& name, QWidget* parent)
{
    installAccessibility();
    auto* box = new QComboBox(parent);
    // The property is set before anything else about the box, so any interface asked for
    // afterwards is this file's.
    box->setProperty(namedProperty, true);
    box->setAccessibleName(name);
    // The box is also the connection's context, so the connection ends with the box.
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box](int index) { tellPicked(*box, index); });
    // The filter is parented to the box and so deleted with it; it watches the box's view, which
    // is what takes the keyboard when the list opens.
    box->view()->installEventFilter(new OpenListTeller(box));
    return box;
}

} // namespace bytemere
