// While a key repeats (an arrow held down in a list), what the program would tell the accessibility bus
// is held back and told at most every `interval`, as where things stand then, and once more when the key
// is let go. A screen reader reads every event it is sent before the user's next key: told each row a
// held arrow passes, it falls tens of seconds behind and says nothing of the row where the key stopped.
//
// Held and told as they stand: the focus (the last one only), selections and shows (only what changed
// over the held time), names, descriptions and values (the last of each). Any other news goes at once.
// Main thread only.
#pragma once

#include <QAccessible>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <vector>

class QKeyEvent;

namespace bytemere {

class HeldKeyNews final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds interval {100};

    // Watches the application's keys from now until it is destroyed.
    explicit HeldKeyNews(QObject* parent = nullptr);
    ~HeldKeyNews() override;
    HeldKeyNews(const HeldKeyNews&) = delete;
    HeldKeyNews& operator=(const HeldKeyNews&) = delete;

    bool eventFilter(QObject* watched, QEvent* event) override;

    // The watcher holding news now, while a key repeats; nullptr otherwise.
    [[nodiscard]] static HeldKeyNews* holding();

    // Holds the news that the focus moved, told by `tell` in its turn unless a later focus takes its place.
    // For news told past QAccessible (a row told focused on the bus itself).
    void holdFocus(std::function<void()> tell);

    // Whether news waits for its turn.
    [[nodiscard]] bool isWaiting() const { return !held_.empty(); }

private:
    // What the news is about: its object (or the interface of one that has none), its child, and its kind.
    enum class Kind { focus, selection, shown, other };
    struct News {
        const void* about = nullptr;
        int child = -1;
        Kind kind = Kind::other;
        int type = 0; // the event's type, for Kind::other
        bool on = false; // selection and shown: selected or shown
        std::function<void()> tell;
    };

    static void capture(QAccessibleEvent* event);
    // Sends `event` on as if no watcher stood here.
    void passOn(QAccessibleEvent& event) const;
    void hold(News news);
    void begin();
    void end();
    void tellHeld();

    QAccessible::UpdateHandler previous_ = nullptr;
    bool capturing_ = false;
    std::vector<News> held_;
    QTimer turn_;
    // Ends the holding when no repeat came for a while: the key was let go where the program didn't see it.
    QTimer quiet_;
    QElapsedTimer sinceTold_;
};

} // namespace bytemere
