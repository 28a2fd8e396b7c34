// The Qt event loop for tests of models that hand work back to the main thread: one QCoreApplication for
// the whole test program, and a wait for a signal that runs the loop until it fires.
#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

namespace bytemere::testing {

// The program's application object, made on first use unless the test program made its own.
inline QCoreApplication& qtApplication()
{
    if (QCoreApplication* existing = QCoreApplication::instance()) {
        return *existing;
    }
    static int argc = 1;
    static char name[] = "bytemere-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    return application;
}

// Runs the event loop until `object` emits `signal`; false when it has not after a generous guard, so a
// broken model fails the test instead of hanging it.
template <typename Object, typename Signal>
bool waitForSignal(const Object* object, Signal signal, int guardMilliseconds = 30000)
{
    qtApplication();
    QEventLoop loop;
    bool fired = false;
    const QMetaObject::Connection connection = QObject::connect(object, signal, &loop, [&] {
        fired = true;
        loop.quit();
    });
    QTimer::singleShot(guardMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return fired;
}

// Counts the emissions of one signal for as long as it lives.
class SignalCount {
public:
    template <typename Object, typename Signal>
    SignalCount(const Object* object, Signal signal)
        : connection_(QObject::connect(object, signal, [this] { ++count_; }))
    {
    }
    SignalCount(const SignalCount&) = delete;
    SignalCount& operator=(const SignalCount&) = delete;
    ~SignalCount() { QObject::disconnect(connection_); }

    [[nodiscard]] int count() const { return count_; }

private:
    int count_ = 0;
    QMetaObject::Connection connection_;
};

} // namespace bytemere::testing
