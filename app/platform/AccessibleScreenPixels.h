// Qt's AT-SPI bridge tells positions and sizes in Qt's device-independent pixels, where AT-SPI means the
// screen's own: on a display scaled by 2 every position that a magnifier or a reader's pointer follows
// is half the real one, and positions in a window are off at any scale. This object stands in front of
// the bridge's D-Bus object and answers the calls that carry positions (an object's extents, position,
// size and hit tests, a text's character extents and offset at a point) in the screen's pixels.
// The bridge reads a call's arguments without looking at them first, so any program on the bus could
// end or hold this one with a call short of arguments: a call whose arguments are not those of its
// method, that names a child, table cell or property that is not there, that edits an object without
// editable text or a text outside its ends, is refused here; the word or sentence at a text's end, which
// Qt searches for without end, is answered here. Every other call goes on to the bridge unchanged.
#pragma once

#include <QAccessible>
#include <QDBusError>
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

    // Why a call is not passed on: the D-Bus error it is answered with and its text.
    struct Refusal {
        QDBusError::ErrorType error = QDBusError::InvalidArgs;
        QString reason;
        bool operator==(const Refusal&) const = default;
    };
    // Nothing for a call the bridge can take as it is, and for an object that is gone (the bridge
    // answers that nothing is there).
    [[nodiscard]] static std::optional<Refusal> refusal(const QDBusMessage& message);

    // A text's ranges within a rectangle: the bridge finds none, and fails to send even that, leaving the
    // caller waiting.
    struct NoTextRanges {
        bool operator==(const NoTextRanges&) const = default;
    };
    // A piece of a text and the offsets it lies between.
    struct TextAtOffset {
        QString text;
        int start = 0;
        int end = 0;
        bool operator==(const TextAtOffset&) const = default;
    };
    // What a call answered here says: a rectangle, a point or a size in the screen's pixels, a truth,
    // an object (null for none), a text offset, no text ranges, a piece of text, or nothing (a value that
    // was set).
    using Answer = std::variant<QRect, QPoint, QSize, bool, QAccessibleInterface*, int, NoTextRanges, TextAtOffset,
        std::monostate>;
    // For a call that refusal() lets through. Nothing for any other call, or for an object that is gone:
    // the bridge answers those.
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
