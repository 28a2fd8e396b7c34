#include "app/widgets/KeyboardConventions.h"

#include "app/widgets/ButtonAccessible.h"
#include "app/widgets/ReturnClick.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>

#include <algorithm>
#include <vector>

namespace bytemere {
namespace {

QToolBar* enclosingToolbar(QWidget& widget)
{
    for (QWidget* parent = widget.parentWidget(); parent != nullptr && !parent->isWindow();
         parent = parent->parentWidget()) {
        if (auto* toolbar = qobject_cast<QToolBar*>(parent)) {
            return toolbar;
        }
    }
    return nullptr;
}

// The controls of `toolbar` that Tab stops at, left to right as they stand.
std::vector<QWidget*> toolbarStops(QToolBar& toolbar)
{
    std::vector<QWidget*> stops;
    for (QWidget* widget : toolbar.findChildren<QWidget*>()) {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->focusProxy() == nullptr && widget->isVisible()
            && widget->isEnabled()) {
            stops.push_back(widget);
        }
    }
    std::stable_sort(stops.begin(), stops.end(), [&toolbar](const QWidget* a, const QWidget* b) {
        const QPoint pa = a->mapTo(&toolbar, QPoint());
        const QPoint pb = b->mapTo(&toolbar, QPoint());
        return pa.x() != pb.x() ? pa.x() < pb.x() : pa.y() < pb.y();
    });
    return stops;
}

// Whether `window` is a dialog whose Return presses a default button (Qt's dialog looks for the same).
bool hasDefaultButton(const QWidget* window)
{
    if (qobject_cast<const QDialog*>(window) == nullptr) {
        return false;
    }
    const QList<QPushButton*> buttons = window->findChildren<QPushButton*>();
    return std::any_of(
        buttons.begin(), buttons.end(), [](const QPushButton* button) { return button->isDefault() && button->isVisible(); });
}

} // namespace

KeyboardConventions::KeyboardConventions(QObject* parent)
    : QObject(parent)
{
    QCoreApplication::instance()->installEventFilter(this);
}

bool KeyboardConventions::eventFilter(QObject* watched, QEvent* event)
{
    // The first widget a key press reaches holds the keyboard; what is handled here ends there, before
    // any parent sees it.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) {
        return false;
    }
    auto& widget = static_cast<QWidget&>(*watched);
    auto& key = static_cast<QKeyEvent&>(*event);
    if (auto* button = qobject_cast<QAbstractButton*>(&widget)) {
        if (pressOnReturn(*button, key) || moveAlongToolbar(*button, key)) {
            return true;
        }
    }
    return openContextMenu(widget, key);
}

bool KeyboardConventions::pressOnReturn(QAbstractButton& button, QKeyEvent& event)
{
    // Return presses the button a screen reader calls a push button, as both of this desktop's toolkits
    // do: what the user just heard is what Return presses, in a dialog as anywhere. A check box, a radio
    // button or a toggle in a dialog leaves Return to the dialog's default button, as a text field or a
    // list does. A push button Qt presses itself (a default button, or one that becomes the default while
    // it holds the keyboard) is left to Qt.
    const bool toggle = button.isCheckable() && !isDisclosure(button);
    if (qobject_cast<QCheckBox*>(&button) != nullptr || qobject_cast<QRadioButton*>(&button) != nullptr
        || (toggle && hasDefaultButton(button.window()))) {
        return false;
    }
    if (auto* push = qobject_cast<QPushButton*>(&button);
        push != nullptr && (push->autoDefault() || push->isDefault())) {
        return false;
    }
    return button.isEnabled() && clickOnReturn(button, event);
}

bool KeyboardConventions::moveAlongToolbar(QAbstractButton& button, const QKeyEvent& event)
{
    // A button's arrow keys move the keyboard as Tab does, which from a toolbar's last control walks into
    // the window's views (the sidebar's list then changes the view with the next arrow).
    const int key = event.key();
    if ((key != Qt::Key_Left && key != Qt::Key_Right && key != Qt::Key_Up && key != Qt::Key_Down)
        || (event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || button.autoExclusive()
        || button.group() != nullptr) {
        return false;
    }
    QToolBar* toolbar = enclosingToolbar(button);
    if (toolbar == nullptr) {
        return false;
    }
    const std::vector<QWidget*> stops = toolbarStops(*toolbar);
    const auto at = std::find(stops.begin(), stops.end(), &button);
    if (at == stops.end()) {
        return false;
    }
    // Left and Up to the control on the left, Right and Down to the one on the right; at either end the
    // keyboard stays where it is.
    const bool backward = key == Qt::Key_Left || key == Qt::Key_Up;
    if (backward && at != stops.begin()) {
        (*std::prev(at))->setFocus(Qt::BacktabFocusReason);
    } else if (!backward && std::next(at) != stops.end()) {
        (*std::next(at))->setFocus(Qt::TabFocusReason);
    }
    return true;
}

bool KeyboardConventions::openContextMenu(QWidget& widget, const QKeyEvent& event)
{
    if (event.key() != Qt::Key_F10 || event.modifiers() != Qt::ShiftModifier) {
        return false;
    }
    // Where and how the Menu key asks for it: at the widget's cursor (a list's current row).
    const QPoint at = widget.inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent request(QContextMenuEvent::Keyboard, at, widget.mapToGlobal(at));
    QCoreApplication::sendEvent(&widget, &request);
    return true;
}

} // namespace bytemere
