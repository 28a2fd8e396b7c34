#include "app/platform/ReaderPacedApplication.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>

namespace bytemere {

namespace {

// The keys that move through what a window shows; a screen reader's own keys are not among them.
bool movesThrough(int key)
{
    switch (key) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return true;
    default: return false;
    }
}

// Set on a control whose Home and End go to its text's top and bottom.
constexpr const char* textEndsProperty = "bytemereHomeAndEndAsTextEnds";

// Whether `key`, pressed or let go in a window, is a plain Home or End for a control that takes them as its
// text's top and bottom.
bool homeOrEndAsTextEnd(const QKeyEvent& key)
{
    if ((key.key() != Qt::Key_Home && key.key() != Qt::Key_End) || (key.modifiers() & ~Qt::KeypadModifier)) {
        return false;
    }
    const QWidget* focus = QApplication::focusWidget();
    return focus != nullptr && focus->property(textEndsProperty).toBool();
}

// Whether `key` is a modifier alone, which makes no chord by itself.
bool isModifier(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R: return true;
    default: return false;
    }
}

// The update handler under dropWindowActivation while it is installed (none: Qt's own).
QAccessible::UpdateHandler underActivationDrop = nullptr;
bool droppingActivation = false;

void dropWindowActivation(QAccessibleEvent* event)
{
    if (event->type() == QAccessible::StateChanged
        && static_cast<QAccessibleStateChangeEvent*>(event)->changedStates().active) {
        return;
    }
    const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(underActivationDrop);
    QAccessible::updateAccessibility(event);
    QAccessible::installUpdateHandler(current);
}

} // namespace

void ReaderPacedApplication::takeHomeAndEndAsTextEnds(QObject& control)
{
    control.setProperty(textEndsProperty, true);
}

ReaderPacedApplication::ReaderPacedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool ReaderPacedApplication::notify(QObject* receiver, QEvent* event)
{
    // Keys come from the window system to a window, spontaneous; the bridge holds those and hands on
    // copies that are not.
    const QEvent::Type type = event->type();
    if (event == windowKey_ && receiver != nullptr && receiver->isWidgetType()) {
        windowKeyReached_ = true;
    }
    if (type == QEvent::FocusOut && receiver != nullptr && receiver->isWindowType() && activePopupWidget() != nullptr
        && !droppingActivation && QAccessible::isActive()) {
        // A window handing the system's focus to a menu of its own stays the active window, and Qt tells it
        // activated once more: a screen reader takes that for the window taking the focus from the menu,
        // says the window, and reads the menu's keys as typed in the window (Return on the menu's item then
        // finds the window's focused row, and the row told next is old news it does not say).
        droppingActivation = true;
        underActivationDrop = QAccessible::installUpdateHandler(dropWindowActivation);
        const bool done = QApplication::notify(receiver, event);
        QAccessible::installUpdateHandler(underActivationDrop);
        droppingActivation = false;
        return done;
    }
    if (type == QEvent::ShortcutOverride && event->spontaneous() && receiver != nullptr && receiver->isWindowType()) {
        // A key from the window system, which a shortcut may take before any key event is sent.
        noteMenuKeyChord(*static_cast<QKeyEvent*>(event));
    }
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || receiver == nullptr || !receiver->isWindowType()) {
        return QApplication::notify(receiver, event);
    }
    auto* key = static_cast<QKeyEvent*>(event);
    if (event->spontaneous()) {
        noteMenuKeyChord(*key);
        // Changed in place, before the bridge tells the reader of it: the copy it hands on is the same key.
        if (homeOrEndAsTextEnd(*key)) {
            key->setModifiers(key->modifiers() | Qt::ControlModifier);
        }
        if (type == QEvent::KeyPress && !isModifier(key->key())) {
            const QWidget* focus = focusWidget();
            textEndWithCtrl_ = (key->key() == Qt::Key_Home || key->key() == Qt::Key_End)
                && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier && focus != nullptr
                && focus->property(textEndsProperty).toBool();
        } else if (type == QEvent::KeyRelease && key->key() == Qt::Key_Control && textEndWithCtrl_) {
            // The bridge tells a reader every Ctrl key as a key without Ctrl, and a reader judges the caret's
            // move by the last key it heard: after this release it takes Ctrl+Home for Home and says a letter.
            // The window has it as a copy the bridge lets by.
            textEndWithCtrl_ = false;
            QKeyEvent handed(type, key->key(), key->QInputEvent::modifiers(), key->nativeScanCode(),
                key->nativeVirtualKey(), key->nativeModifiers(), key->text(), false, key->count(), key->device());
            handed.setTimestamp(key->timestamp());
            const bool done = QApplication::notify(receiver, &handed);
            event->setAccepted(handed.isAccepted());
            return done;
        }
    }
    const bool passed = passedKey_ != 0 && key->key() == passedKey_;
    bool repeat = key->isAutoRepeat();
    if (event->spontaneous() && !repeat) {
        if (type == QEvent::KeyRelease && passed) {
            // Let go, or about to repeat: the bridge takes it, so that the reader hears the key let go.
            releasedAt_ = key->timestamp();
        } else {
            // The held key pressed again within the window system's repeat (as Qt's own look-ahead
            // allows), or a key pressed: this one's repeats wait for the reader's answer again.
            repeat = type == QEvent::KeyPress && passed && releasedAt_ && key->timestamp() >= *releasedAt_
                && key->timestamp() - *releasedAt_ <= 10;
            if (!repeat) {
                passedKey_ = 0;
            }
            releasedAt_.reset();
        }
    } else if (!event->spontaneous() && !repeat && type == QEvent::KeyPress) {
        // The bridge handed a press on: the reader let it through.
        passedKey_ = movesThrough(key->key()) ? key->key() : 0;
        releasedAt_.reset();
    }
    if (event->spontaneous() && repeat && passed) {
        // A copy that is not spontaneous, as the bridge's own: the bridge lets it by.
        QKeyEvent handed(type, key->key(), key->modifiers(), key->nativeScanCode(), key->nativeVirtualKey(),
            key->nativeModifiers(), key->text(), true, key->count(), key->device());
        handed.setTimestamp(key->timestamp());
        const bool done = QApplication::notify(receiver, &handed);
        event->setAccepted(handed.isAccepted());
        return done;
    }
    if (type == QEvent::KeyPress && (key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta) && !repeat) {
        return menuKeyPressed(receiver, key);
    }
    return QApplication::notify(receiver, event);
}

bool ReaderPacedApplication::menuKeyPressed(QObject* receiver, QKeyEvent* key)
{
    const bool menuOpen = QApplication::activePopupWidget() != nullptr;
    if (key->spontaneous()) {
        windowKey_ = key;
        windowKeyReached_ = false;
        const bool done = QApplication::notify(receiver, key);
        windowKey_ = nullptr;
        if (!windowKeyReached_) {
            heldMenuKeys_.push_back({key->key(), menuOpen, true, false});
        }
        return done;
    }
    if (!heldMenuKeys_.empty() && heldMenuKeys_.front().key == key->key()) {
        const bool openedSince = !heldMenuKeys_.front().menuOpen && menuOpen;
        const bool chorded = heldMenuKeys_.front().chorded;
        heldMenuKeys_.pop_front();
        if (openedSince || chorded) {
            key->accept();
            return true;
        }
    }
    return QApplication::notify(receiver, key);
}

void ReaderPacedApplication::noteMenuKeyChord(const QKeyEvent& key)
{
    if (key.key() == Qt::Key_Alt || key.key() == Qt::Key_Meta) {
        if (key.type() == QEvent::KeyRelease) {
            for (HeldMenuKey& held : heldMenuKeys_) {
                if (held.key == key.key()) {
                    held.down = false;
                }
            }
        }
        return;
    }
    if (isModifier(key.key())) {
        return;
    }
    for (HeldMenuKey& held : heldMenuKeys_) {
        held.chorded = held.chorded || held.down;
    }
}

} // namespace bytemere
