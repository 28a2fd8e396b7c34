// A control taking the keyboard is told focused before anything else about it. Qt tells the focus only
// after the control has handled its focus-in, and a text field does so by moving its caret and selecting
// its text: a screen reader told of the caret of an object it doesn't know focused reads the focus that
// follows as stale and drops it, and an empty field reached by Tab is then never spoken. What the control
// tells of its caret and selection while taking the focus is held until its focus is told.
#pragma once

#include <QAccessible>
#include <QObject>
#include <QPointer>

#include <memory>
#include <vector>

class QEvent;

namespace bytemere {

class FocusToldFirst final : public QObject {
    Q_OBJECT

public:
    // Watches every control of the application from now on (once: a second call does nothing).
    static void install();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;

    static void capture(QAccessibleEvent* event);
    // Sends `event` on as if no watcher stood here.
    void passOn(QAccessibleEvent& event) const;
    // Tells what was held, after the focus or, when none is told, once the focus-in is over.
    void release();

    QAccessible::UpdateHandler previous_ = nullptr;
    bool inChain_ = false; // capture() is among the update handlers
    bool holding_ = false;
    QPointer<QObject> taking_; // the control taking the focus
    std::vector<std::unique_ptr<QAccessibleEvent>> held_;
};

} // namespace bytemere
