// Qt's AT-SPI bridge tells positions and sizes in Qt's device-independent pixels, where AT-SPI means the
// screen's own: on a display scaled by 2 every position that a magnifier or a reader's pointer follows
// is half the real one. This object stands in front of the bridge's D-Bus object and answers the calls
// that carry positions (an object's extents, position, size and hit tests, a text's character extents
// and offset at a point) in the screen's pixels; every other call goes on to the bridge unchanged. It
// stands there only while some screen is scaled.
#pragma once

#include <QAccessible>
#include <QDBusVirtualObject>
#include <QPointer>
#include <QRect>

#include <optional>
#include <variant>

class QAccessibleInterface;
class QDBusMessage;

namespace bytemere {

class AccessibleScreenPixels final : public QDBusVirtualObject, public QAccessible::ActivationObserver {
    Q_OBJECT

public:
    // Steps in front of the bridge once it is on the accessibility bus (now, or when it connects).
    explicit AccessibleScreenPixels(QObject* parent = nullptr);
    ~AccessibleScreenPixels() override;
    Q_DISABLE_COPY_MOVE(AccessibleScreenPixels)

    // What a call that carries positions answers: a rectangle, a point or a size in the screen's pixels,
    // a truth, an object (null for none) or a text offset.
    using Answer = std::variant<QRect, QPoint, QSize, bool, QAccessibleInterface*, int>;
    // Nothing for any other call, or for an object that is gone: the bridge answers those.
    [[nodiscard]] static std::optional<Answer> answer(const QDBusMessage& message);

    [[nodiscard]] QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    void accessibilityActiveChanged(bool active) override;

private:
    void standInFront();

    QPointer<QDBusVirtualObject> bridge_;
};

// `rect`, in Qt's global coordinates, in the pixels of the screen it lies on.
[[nodiscard]] QRect toScreenPixels(const QRect& rect);
// A point in screen pixels, in Qt's global coordinates.
[[nodiscard]] QPoint fromScreenPixels(const QPoint& point);

} // namespace bytemere
