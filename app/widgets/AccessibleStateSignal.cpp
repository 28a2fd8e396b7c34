#include "app/widgets/AccessibleStateSignal.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace bytemere {
namespace {

// An object on the bus as the bridge names one: its connection's name and its path, "(so)".
struct BusObject {
    QString service;
    QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const BusObject& object)
{
    argument.beginStructure();
    argument << object.service << object.path;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, BusObject& object)
{
    argument.beginStructure();
    argument >> object.service >> object.path;
    argument.endStructure();
    return argument;
}

} // namespace
} // namespace bytemere

Q_DECLARE_METATYPE(bytemere::BusObject)

namespace bytemere {

namespace {

QString busPath(QAccessibleInterface& object)
{
    return QStringLiteral("/org/a11y/atspi/accessible/%1").arg(QAccessible::uniqueId(&object));
}

// Sends the object event `member` from `source` as the bridge does: its kind, two numbers and an object.
bool sendObjectEvent(
    QAccessibleInterface& source, const QString& member, const QString& kind, int detail, QAccessibleInterface& about)
{
    if (!QAccessible::isActive()) {
        return false;
    }
    // The bridge's own connection to the accessibility bus, by the name it gives it.
    const QDBusConnection bus(QStringLiteral("a11y"));
    if (!bus.isConnected()) {
        return false;
    }
    static const QMetaType registered = qDBusRegisterMetaType<BusObject>();
    Q_UNUSED(registered);
    const BusObject object {bus.baseService(), QDBusObjectPath(busPath(about))};
    const BusObject root {bus.baseService(), QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
    QDBusMessage signal
        = QDBusMessage::createSignal(busPath(source), QStringLiteral("org.a11y.atspi.Event.Object"), member);
    signal << kind << detail << 0 << QVariant::fromValue(QDBusVariant(QVariant::fromValue(object)))
           << QVariant::fromValue(root);
    return bus.send(signal);
}

} // namespace

bool sendAccessibleStateChange(QAccessibleInterface& object, const QString& state, bool on)
{
    return sendObjectEvent(object, QStringLiteral("StateChanged"), state, on ? 1 : 0, object);
}

bool sendAccessibleChildrenChange(
    QAccessibleInterface& parent, ChildrenChange change, int index, QAccessibleInterface& child)
{
    return sendObjectEvent(parent, QStringLiteral("ChildrenChanged"),
        change == ChildrenChange::added ? QStringLiteral("add") : QStringLiteral("remove"), index, child);
}

bool sendAccessibleExpandedChange(QAccessibleInterface& object, bool expanded)
{
    return sendAccessibleStateChange(object, QStringLiteral("collapsed"), !expanded)
        && sendAccessibleStateChange(object, QStringLiteral("expanded"), expanded);
}

} // namespace bytemere
