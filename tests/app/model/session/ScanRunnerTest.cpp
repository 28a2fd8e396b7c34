// Draining a scan's events in slices: an event after which the views follow a new version of the tree
// ends its slice, so that their work is never added to a slice of draining.
#include "app/model/session/ScanRunner.h"
#include "core/scan/ScanFixture.h"
#include "core/taxonomy/HeuristicsDatabase.h"

#include "tests/support/QtEvents.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

using namespace std::chrono_literals;

// Counts the firings of timers: every slice of draining is one.
class TimerFirings final : public QObject {
public:
    TimerFirings() { QCoreApplication::instance()->installEventFilter(this); }
    [[nodiscard]] int count() const { return count_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Timer && qobject_cast<QTimer*>(watched) != nullptr) {
            ++count_;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    int count_ = 0;
};

TEST(ScanRunner, AnEventThatOpensAVersionIsTheLastOfItsSlice)
{
    testing::qtApplication();
    const ScanFixture fixture = Fixtures::longTailHeavy();
    QObject context;
    TimerFirings firings;
    std::vector<int> sliceOfEvent; // each event's slice, by the number of timer firings so far
    bool ended = false;
    ScanRunner::Handlers handlers {
        [&](ScanEvent) { sliceOfEvent.push_back(firings.count()); },
        [&] { ended = true; },
        [](ScanResult) {},
        // The second event is the one after which a new version opens.
        [&] { return sliceOfEvent.size() == 1; },
    };
    // A clock that stands still: no slice runs out of time.
    const auto stillClock = [] { return std::chrono::steady_clock::time_point {}; };
    ScanRunner runner(&context, fixture.fileSystem, std::make_shared<const HeuristicsDatabase>(), stillClock, 6ms,
        std::move(handlers));
    runner.startStreaming(fixture.rootPath, ScanOptions {});
    // The scan of the in-memory tree queues its events meanwhile, so that one slice could take them all.
    std::this_thread::sleep_for(200ms);
    QElapsedTimer guard;
    guard.start();
    while (!ended && guard.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    ASSERT_TRUE(ended);

    ASSERT_GE(sliceOfEvent.size(), 3U);
    EXPECT_LT(sliceOfEvent[0], sliceOfEvent[1]) << "the opening event starts a slice";
    EXPECT_LT(sliceOfEvent[1], sliceOfEvent[2]) << "and nothing follows it in that slice";
    runner.shutdown();
}

} // namespace
} // namespace bytemere
