// What a screen reader is told of a change the focus doesn't show ("Staged “node_modules”", the end of a
// scan): a notification that is never drawn. Each message shows it to assistive technology (its
// "showing" state set, with the message as its name), which is how Qt 6.4's bridge to the desktop's
// accessibility bus carries a notice; a screen reader reads a notification as it shows.
#pragma once

#include <QWidget>

namespace bytemere {

class Announcer final : public QWidget {
    Q_OBJECT

public:
    explicit Announcer(QWidget* parent);

    // Tells `message`, also when it is the same as the last (something happened again).
    void announce(const QString& message);
    // The last message told; empty before the first.
    [[nodiscard]] const QString& message() const noexcept { return message_; }

private:
    QString message_;
};

} // namespace bytemere
