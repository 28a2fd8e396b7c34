#include "app/widgets/FocusToldFirst.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>

namespace bytemere {

namespace {

QPointer<FocusToldFirst>& installed()
{
    static QPointer<FocusToldFirst> watcher;
    return watcher;
}

} // namespace

void FocusToldFirst::install()
{
    // Made again for an application made anew (the filter goes with the one it watched).
    if (!installed().isNull() || QCoreApplication::instance() == nullptr) {
        return;
    }
    installed() = new FocusToldFirst(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(installed());
}

bool FocusToldFirst::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn && watched->isWidgetType() && QAccessible::isActive()) {
        // A later focus-in (a window's, then its control's) is the one taking the keyboard.
        if (holding_) {
            release();
        }
        holding_ = true;
        taking_ = watched;
        if (!inChain_) {
            previous_ = QAccessible::installUpdateHandler(capture);
            inChain_ = true;
        }
        // Qt tells the focus as soon as the focus-in is handled; a control whose focus is never told
        // (a menu) has what it said told once the event loop turns.
        QTimer::singleShot(0, this, &FocusToldFirst::release);
    }
    return false;
}

void FocusToldFirst::capture(QAccessibleEvent* event)
{
    FocusToldFirst* self = installed();
    if (self == nullptr) {
        return;
    }
    if (!self->holding_) {
        self->passOn(*event);
        return;
    }
    const bool aboutTaking = event->object() != nullptr && event->object() == self->taking_;
    switch (event->type()) {
    case QAccessible::TextCaretMoved:
        if (aboutTaking) {
            const auto* caret = static_cast<QAccessibleTextCursorEvent*>(event);
            self->held_.push_back(
                std::make_unique<QAccessibleTextCursorEvent>(event->object(), caret->cursorPosition()));
            return;
        }
        break;
    case QAccessible::TextSelectionChanged:
        if (aboutTaking) {
            const auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
            auto copy = std::make_unique<QAccessibleTextSelectionEvent>(
                event->object(), selection->selectionStart(), selection->selectionEnd());
            copy->setCursorPosition(selection->cursorPosition());
            self->held_.push_back(std::move(copy));
            return;
        }
        break;
    case QAccessible::Focus:
        if (aboutTaking) {
            self->passOn(*event);
            self->release();
            return;
        }
        break;
    default: break;
    }
    self->passOn(*event);
}

void FocusToldFirst::passOn(QAccessibleEvent& event) const
{
    const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(previous_);
    QAccessible::updateAccessibility(&event);
    QAccessible::installUpdateHandler(current);
}

void FocusToldFirst::release()
{
    if (!holding_) {
        return;
    }
    holding_ = false;
    // A handler put above this one meanwhile (a mute begun and not yet ended) stays, and this one below
    // it passes everything on until it is on top again.
    if (const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(previous_); current == capture) {
        inChain_ = false;
    } else {
        QAccessible::installUpdateHandler(current);
    }
    std::vector<std::unique_ptr<QAccessibleEvent>> held = std::move(held_);
    held_.clear();
    for (const std::unique_ptr<QAccessibleEvent>& event : held) {
        if (event->object() != nullptr && event->object() == taking_) {
            QAccessible::updateAccessibility(event.get());
        }
    }
    taking_.clear();
}

} // namespace bytemere
