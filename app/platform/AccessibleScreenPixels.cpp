#include "app/platform/AccessibleScreenPixels.h"

#include <QAccessibleInterface>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace bytemere {
namespace {

// The bridge's objects: its connection to the accessibility bus, and the paths of its objects.
const QString busName = QStringLiteral("a11y");
const QString objectsPath = QStringLiteral("/org/a11y/atspi/accessible");
const QString objectPathPrefix = QStringLiteral("/org/a11y/atspi/accessible/");
const QString rootPath = QStringLiteral("/org/a11y/atspi/accessible/root");
const QString nullPath = QStringLiteral("/org/a11y/atspi/null");
const QString componentInterface = QStringLiteral("org.a11y.atspi.Component");
const QString textInterface = QStringLiteral("org.a11y.atspi.Text");

// AT-SPI's coordinate types.
constexpr uint screenCoordinates = 0;
constexpr uint windowCoordinates = 1;
constexpr uint parentCoordinates = 2;

bool anyScreenScaled()
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->devicePixelRatio() != 1.0) {
            return true;
        }
    }
    return false;
}

QAccessibleInterface* interfaceAt(const QString& path)
{
    if (path == rootPath) {
        return QAccessible::queryAccessibleInterface(qApp);
    }
    if (!path.startsWith(objectPathPrefix)) {
        return nullptr;
    }
    bool isNumber = false;
    const uint id = QStringView(path).mid(objectPathPrefix.size()).toUInt(&isNumber);
    QAccessibleInterface* accessible = isNumber ? QAccessible::accessibleInterface(id) : nullptr;
    return accessible != nullptr && accessible->isValid() ? accessible : nullptr;
}

// The window an object is in: its nearest ancestor that is a window or a dialog, or the one below the
// application.
QAccessibleInterface* windowOf(QAccessibleInterface& accessible)
{
    QAccessibleInterface* current = &accessible;
    while (current->role() != QAccessible::Window && current->role() != QAccessible::Dialog) {
        QAccessibleInterface* parent = current->parent();
        if (parent == nullptr || parent->role() == QAccessible::Application) {
            break;
        }
        current = parent;
    }
    return current;
}

// Where coordinates of `coordType` start for `accessible`, in screen pixels.
QPoint originOf(QAccessibleInterface& accessible, uint coordType)
{
    if (coordType == windowCoordinates) {
        return toScreenPixels(windowOf(accessible)->rect()).topLeft();
    }
    if (coordType == parentCoordinates) {
        QAccessibleInterface* parent = accessible.parent();
        return parent != nullptr ? toScreenPixels(parent->rect()).topLeft() : QPoint();
    }
    return {};
}

std::optional<QRect> inCoordinates(QAccessibleInterface& accessible, const QRect& global, uint coordType)
{
    if (coordType > parentCoordinates) {
        return std::nullopt;
    }
    return toScreenPixels(global).translated(-originOf(accessible, coordType));
}

std::optional<QPoint> fromCoordinates(QAccessibleInterface& accessible, int x, int y, uint coordType)
{
    if (coordType > parentCoordinates) {
        return std::nullopt;
    }
    return fromScreenPixels(QPoint(x, y) + originOf(accessible, coordType));
}

// The deepest object under a point in Qt's global coordinates, as the bridge finds it.
QAccessibleInterface* deepestAt(QAccessibleInterface& accessible, const QPoint& global)
{
    QAccessibleInterface* found = nullptr;
    for (QAccessibleInterface* child = accessible.childAt(global.x(), global.y()); child != nullptr;
         child = child->childAt(global.x(), global.y())) {
        found = child;
    }
    return found;
}

QVariant rectangleArgument(const QRect& rect)
{
    QDBusArgument argument;
    argument.beginStructure();
    argument << rect.x() << rect.y() << rect.width() << rect.height();
    argument.endStructure();
    return QVariant::fromValue(argument);
}

QVariant referenceArgument(const QString& service, QAccessibleInterface* accessible)
{
    const QString path = accessible == nullptr ? nullPath
        : accessible->role() == QAccessible::Application
        ? rootPath
        : objectPathPrefix + QString::number(QAccessible::uniqueId(accessible));
    QDBusArgument argument;
    argument.beginStructure();
    argument << service << QDBusObjectPath(path);
    argument.endStructure();
    return QVariant::fromValue(argument);
}

std::optional<AccessibleScreenPixels::Answer> optionalAnswer(const std::optional<QRect>& rect)
{
    return rect ? std::optional<AccessibleScreenPixels::Answer>(*rect) : std::nullopt;
}

} // namespace

QRect toScreenPixels(const QRect& rect)
{
    const QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        return rect;
    }
    // A screen keeps its top-left corner in both kinds of pixels; what lies right and below it is scaled.
    const qreal ratio = screen->devicePixelRatio();
    const QPoint origin = screen->geometry().topLeft();
    const QPointF from = QPointF(rect.topLeft() - origin) * ratio;
    return {origin + from.toPoint(), (QSizeF(rect.size()) * ratio).toSize()};
}

QPoint fromScreenPixels(const QPoint& point)
{
    for (const QScreen* screen : QGuiApplication::screens()) {
        const qreal ratio = screen->devicePixelRatio();
        const QPoint origin = screen->geometry().topLeft();
        if (QRect(origin, (QSizeF(screen->geometry().size()) * ratio).toSize()).contains(point)) {
            return origin + (QPointF(point - origin) / ratio).toPoint();
        }
    }
    return point;
}

AccessibleScreenPixels::AccessibleScreenPixels(QObject* parent)
    : QDBusVirtualObject(parent)
{
    QAccessible::installActivationObserver(this);
    if (QAccessible::isActive()) {
        accessibilityActiveChanged(true);
    }
}

AccessibleScreenPixels::~AccessibleScreenPixels()
{
    QAccessible::removeActivationObserver(this);
    if (bridge_ != nullptr) {
        QDBusConnection bus(busName);
        bus.unregisterObject(objectsPath);
        bus.registerVirtualObject(objectsPath, bridge_, QDBusConnection::SubPath);
    }
}

void AccessibleScreenPixels::accessibilityActiveChanged(bool active)
{
    // The bridge puts its object on the bus just after it turns active.
    if (active && bridge_ == nullptr) {
        QTimer::singleShot(0, this, &AccessibleScreenPixels::standInFront);
    }
}

void AccessibleScreenPixels::standInFront()
{
    QDBusConnection bus(busName);
    if (bridge_ != nullptr || !anyScreenScaled() || !bus.isConnected()) {
        return;
    }
    auto* bridge = qobject_cast<QDBusVirtualObject*>(bus.objectRegisteredAt(objectsPath));
    if (bridge == nullptr || bridge == this) {
        return;
    }
    bus.unregisterObject(objectsPath);
    if (bus.registerVirtualObject(objectsPath, this, QDBusConnection::SubPath)) {
        bridge_ = bridge;
    } else {
        bus.registerVirtualObject(objectsPath, bridge, QDBusConnection::SubPath);
    }
}

QString AccessibleScreenPixels::introspect(const QString& path) const
{
    return bridge_ != nullptr ? bridge_->introspect(path) : QString();
}

bool AccessibleScreenPixels::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    const std::optional<Answer> answered = answer(message);
    if (!answered) {
        return bridge_ != nullptr && bridge_->handleMessage(message, connection);
    }
    QVariantList arguments;
    const QString member = message.member();
    if (const auto* rect = std::get_if<QRect>(&*answered)) {
        if (member == QStringLiteral("GetExtents")) {
            arguments << rectangleArgument(*rect);
        } else {
            arguments << rect->x() << rect->y() << rect->width() << rect->height();
        }
    } else if (const auto* point = std::get_if<QPoint>(&*answered)) {
        arguments << point->x() << point->y();
    } else if (const auto* size = std::get_if<QSize>(&*answered)) {
        arguments << size->width() << size->height();
    } else if (const auto* truth = std::get_if<bool>(&*answered)) {
        arguments << *truth;
    } else if (const auto* found = std::get_if<QAccessibleInterface*>(&*answered)) {
        arguments << referenceArgument(connection.baseService(), *found);
    } else {
        arguments << std::get<int>(*answered);
    }
    connection.send(message.createReply(arguments));
    return true;
}

std::optional<AccessibleScreenPixels::Answer> AccessibleScreenPixels::answer(const QDBusMessage& message)
{
    const QString& interface = message.interface();
    if (interface != componentInterface && interface != textInterface) {
        return std::nullopt;
    }
    QAccessibleInterface* accessible = interfaceAt(message.path());
    if (accessible == nullptr) {
        return std::nullopt;
    }
    const QVariantList arguments = message.arguments();
    const QString member = message.member();
    const auto uintAt = [&arguments](int index) { return arguments.value(index).toUInt(); };
    const auto intAt = [&arguments](int index) { return arguments.value(index).toInt(); };

    if (interface == componentInterface) {
        if (member == QStringLiteral("GetExtents") && arguments.size() == 1) {
            return optionalAnswer(inCoordinates(*accessible, accessible->rect(), uintAt(0)));
        }
        if (member == QStringLiteral("GetPosition") && arguments.size() == 1) {
            const std::optional<QRect> rect = inCoordinates(*accessible, accessible->rect(), uintAt(0));
            return rect ? std::optional<Answer>(rect->topLeft()) : std::nullopt;
        }
        if (member == QStringLiteral("GetSize") && arguments.isEmpty()) {
            return Answer(toScreenPixels(accessible->rect()).size());
        }
        if (member == QStringLiteral("Contains") && arguments.size() == 3) {
            const std::optional<QRect> rect = inCoordinates(*accessible, accessible->rect(), uintAt(2));
            return rect ? std::optional<Answer>(rect->contains(intAt(0), intAt(1))) : std::nullopt;
        }
        if (member == QStringLiteral("GetAccessibleAtPoint") && arguments.size() == 3) {
            const std::optional<QPoint> global = fromCoordinates(*accessible, intAt(0), intAt(1), uintAt(2));
            return global ? std::optional<Answer>(deepestAt(*accessible, *global)) : std::nullopt;
        }
        return std::nullopt;
    }

    QAccessibleTextInterface* text = accessible->textInterface();
    if (text == nullptr) {
        return std::nullopt;
    }
    if (member == QStringLiteral("GetCharacterExtents") && arguments.size() == 2) {
        return optionalAnswer(inCoordinates(*accessible, text->characterRect(intAt(0)), uintAt(1)));
    }
    if (member == QStringLiteral("GetRangeExtents") && arguments.size() == 3) {
        QRect range;
        const int end = std::min(intAt(1), text->characterCount());
        for (int offset = std::max(0, intAt(0)); offset < end; ++offset) {
            range = range.united(text->characterRect(offset));
        }
        return optionalAnswer(inCoordinates(*accessible, range, uintAt(2)));
    }
    if (member == QStringLiteral("GetOffsetAtPoint") && arguments.size() == 3) {
        const std::optional<QPoint> global = fromCoordinates(*accessible, intAt(0), intAt(1), uintAt(2));
        return global ? std::optional<Answer>(text->offsetAtPoint(*global)) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace bytemere
