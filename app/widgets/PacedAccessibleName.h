// For a widget whose text changes many times a second while a scan runs (its counts, the folder being
// read): the screen shows every text at once, while the accessibility bus is told of a new name at most
// every `interval`, and always of the last one. The name read over the bus is the widget's text of the
// moment; only the news of its changes is paced. Made a child of the widget, it goes with it: a widget
// gone tells nothing.
#pragma once

#include "app/widgets/AccessibilityMute.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <utility>

namespace bytemere {

class PacedAccessibleName final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultInterval {400};

    explicit PacedAccessibleName(QWidget& widget, std::chrono::milliseconds interval = defaultInterval);

    // Runs `rename`, which changes the widget's text, telling the bus nothing at once; the news follows,
    // paced. A rename that changes nothing tells nothing.
    template <typename Rename>
    void rename(Rename&& rename);

    // Whether news of a rename waits for its turn.
    [[nodiscard]] bool isWaiting() const { return timer_.isActive(); }

    // The paced object of `widget`, if it has one.
    [[nodiscard]] static PacedAccessibleName* of(const QWidget& widget);

private:
    void renamed(const QString& before);
    void tell();
    [[nodiscard]] QString currentName() const;

    QPointer<QWidget> widget_;
    std::chrono::milliseconds interval_;
    QTimer timer_;
    QElapsedTimer sinceTold_;
};

template <typename Rename>
void PacedAccessibleName::rename(Rename&& rename)
{
    const QString before = currentName();
    {
        const AccessibilityMute mute;
        std::forward<Rename>(rename)();
    }
    renamed(before);
}

} // namespace bytemere
