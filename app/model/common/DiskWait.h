// What a window says while it waits for the disk: nothing for the first second, as most answers come
// sooner, then which place it waits for, so that a stalled mount is never a spinner that turns for good
// without a word. Lives on the main thread.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>

namespace bytemere {

class DiskWait final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds patience {1000};

    explicit DiskWait(QObject* parent = nullptr);

    // Waits for `place`, as the user knows it (a path as typed, "~" included); a wait already under way
    // goes on, now for `place`.
    void start(const QString& place);
    // The answer came, or the wait was given up.
    void stop();
    [[nodiscard]] bool isWaiting() const { return waiting_; }
    // "Waiting for “<place>” to answer" once the wait has lasted `patience`; empty before and after.
    [[nodiscard]] const QString& text() const { return text_; }

signals:
    void textChanged();

private:
    void setText(const QString& text);

    QTimer timer_;
    QString place_;
    QString text_;
    bool waiting_ = false;
};

} // namespace bytemere
