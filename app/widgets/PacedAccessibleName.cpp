/*
 * Paces NameChanged news for a widget on the accessibility bus. A rename tells at once if a full
 * interval has passed since the last tell; otherwise a single-shot timer tells once when it has,
 * and that one tell covers every rename made meanwhile.
 */
#include "app/widgets/PacedAccessibleName.h"

#include <QAccessible>
#include <QWidget>

#include <algorithm>

namespace bytemere {

PacedAccessibleName::PacedAccessibleName(QWidget& widget, std::chrono::milliseconds interval)
    : QObject(&widget)
    , widget_(&widget)
    , interval_(interval)
{
    // Only one tell ever waits: renamed() returns while the timer runs, so the late tell carries
    // whatever name holds by then.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &PacedAccessibleName::tell);
}

PacedAccessibleName* PacedAccessibleName::of(const QWidget& widget)
{
    return widget.findChild<PacedAccessibleName*>(QString(), Qt::FindDirectChildrenOnly);
}

QString PacedAccessibleName::currentName() const
{
    if (widget_.isNull() || !QAccessible::isActive()) {
        return {};
    }
    QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget_.data());
    return face != nullptr ? face->text(QAccessible::Name) : QString();
}

void PacedAccessibleName::renamed(const QString& before)
{
    if (timer_.isActive() || currentName() == before) {
        return;
    }
    // Before the first tell, sinceTold_ is invalid and counts as a full interval, so the first
    // rename tells at once.
    const auto since = std::chrono::milliseconds(sinceTold_.isValid() ? sinceTold_.elapsed() : interval_.count());
    if (since >= interval_) {
        tell();
    } else {
        // With a 400 ms interval and the last tell 150 ms ago, the tell waits 250 ms; the wait is
        // never below 1 ms.
        timer_.start(std::max(interval_ - since, std::chrono::milliseconds(1)));
    }
}

void PacedAccessibleName::tell()
{
    // Restarted even for a gone widget, so pacing counts from each turn taken.
    sinceTold_.restart();
    if (widget_.isNull()) {
        return;
    }
    QAccessibleEvent event(widget_.data(), QAccessible::NameChanged);
    QAccessible::updateAccessibility(&event);
}

} // namespace bytemere
