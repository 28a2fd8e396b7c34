#include "app/widgets/Announcer.h"

#include "app/widgets/RowAccessibility.h"

#include <QAccessible>

namespace bytemere {

Announcer::Announcer(QWidget* parent)
    : QWidget(parent)
{
    installAccessibility();
    setObjectName(QStringLiteral("announcer"));
    setFocusPolicy(Qt::NoFocus);
    // Never on screen: the message is for assistive technology alone.
    hide();
    remakeAccessible(*this);
}

void Announcer::announce(const QString& message)
{
    const bool wasShowing = !message_.isEmpty();
    message_ = message;
    if (!QAccessible::isActive()) {
        return;
    }
    // Hidden again first, so that a second message (or the same one again) shows anew.
    if (wasShowing) {
        QAccessibleEvent hidden(this, QAccessible::ObjectHide);
        QAccessible::updateAccessibility(&hidden);
    }
    QAccessibleEvent named(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&named);
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace bytemere
