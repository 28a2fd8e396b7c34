// The whole application scanning a folder, measured from inside: the real application object shows
// its welcome window for a second, as a user looks at it, then opens its main window on the folder
// (Tree view) as a click on a welcome row does and scans it, while a timer on the main thread probes
// how long the thread is kept from its event loop, from the welcome window's launch on; after the
// scan every view is opened once (Tree, Treemap, Voronoi, Icicle with the experimental views on, then
// the recommendations, the largest category and the staged items, with the largest folder in the
// inspector), and the process's peak memory is read. Prints JSON.
//
//   bytemere-app-scan [--home DIR] [--recommendation RULE] <folder>
//
// The settings, state files and caches go to a temporary folder, never the user's; --home sets the
// home folder the rules read "~" as (give the folder itself to scan it as a user's home). Runs on any
// Qt platform: offscreen by default, or xcb under Xvfb. While the scan streams in, the root's largest
// folder is in the inspector; each view's opening reports the time to its first paint and the longest
// stretch that follows it. --recommendation shows that recognizer's recommendation instead of the Tree
// while the scan streams in (it fills as its instances are found), with nothing in the inspector.
#include "app/model/app/AppCommands.h"
#include "app/model/app/AppModel.h"
#include "app/model/app/Settings.h"
#include "app/model/session/DirNode.h"
#include "app/model/session/ScanSessionModel.h"
#include "app/platform/SymbolIcon.h"
#include "app/windows/BytemereApp.h"
#include "app/windows/MainWindow.h"
#include "bench/bench_clock.h"
#include "core/platform/HeapTuning.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <utility>
#include <vector>

namespace {

// How long the welcome window waits for its click.
constexpr int welcomeMs = 1000;

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: bytemere-app-scan [--home DIR] [--recommendation RULE] <folder>\n");
    std::exit(2);
}

long peakResidentKiB()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // KiB on Linux
}

const bytemere::DirNode* largestChild(const bytemere::DirNode* folder)
{
    const bytemere::DirNode* largest = nullptr;
    if (folder != nullptr) {
        for (const bytemere::DirNode* child : folder->children()) {
            if (largest == nullptr || child->totalBytes() > largest->totalBytes()) {
                largest = child;
            }
        }
    }
    return largest;
}

// Runs the event loop for `milliseconds`, so views lay out, paint and take their workers' results.
void settle(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// The application object, timing each event the main thread dispatches from its event loop (nested
// dispatches count in the outer one): a long stretch is then named by the events it was made of.
class TimedApplication final : public QApplication {
public:
    using QApplication::QApplication;

    struct Dispatch {
        double atMs = 0;
        double ms = 0;
        std::string what;
    };

    // Starts keeping dispatches of at least 1 ms, timed from `clock`.
    void record(const QElapsedTimer& clock)
    {
        clock_ = &clock;
        dispatches_.clear();
    }
    void stopRecording() { clock_ = nullptr; }
    // The dispatches that overlap [fromMs, toMs].
    [[nodiscard]] nlohmann::json dispatchesIn(double fromMs, double toMs) const
    {
        nlohmann::json list = nlohmann::json::array();
        for (const Dispatch& dispatch : dispatches_) {
            if (dispatch.atMs + dispatch.ms >= fromMs && dispatch.atMs <= toMs) {
                char timing[48];
                std::snprintf(timing, sizeof timing, "%.0f %.1f ms ", dispatch.atMs, dispatch.ms);
                list.push_back(timing + dispatch.what);
            }
        }
        return list;
    }

    // The dispatches after `fromMs`, by receiver and event type: how many, their total and the longest.
    [[nodiscard]] nlohmann::json dispatchesByKindAfter(double fromMs) const
    {
        struct Kind {
            int count = 0;
            double totalMs = 0;
            double longestMs = 0;
        };
        std::map<std::string, Kind> kinds;
        for (const Dispatch& dispatch : dispatches_) {
            if (dispatch.atMs >= fromMs) {
                Kind& kind = kinds[dispatch.what];
                ++kind.count;
                kind.totalMs += dispatch.ms;
                kind.longestMs = std::max(kind.longestMs, dispatch.ms);
            }
        }
        nlohmann::json result = nlohmann::json::object();
        for (const auto& [what, kind] : kinds) {
            result[what] = {{"count", kind.count}, {"totalMs", std::round(kind.totalMs * 10) / 10},
                {"longestMs", std::round(kind.longestMs * 10) / 10}};
        }
        return result;
    }

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (clock_ == nullptr || depth_ > 0 || QThread::currentThread() != thread()) {
            return QApplication::notify(receiver, event);
        }
        const QElapsedTimer* clock = clock_;
        const double start = static_cast<double>(clock->nsecsElapsed()) / 1e6;
        // Taken before the dispatch, which may delete the receiver; named only when the dispatch was long.
        const int type = event->type();
        const QMetaObject* receiverType = receiver->metaObject();
        const QString receiverName = receiver->objectName();
        ++depth_;
        const bool handled = QApplication::notify(receiver, event);
        --depth_;
        const double ms = static_cast<double>(clock->nsecsElapsed()) / 1e6 - start;
        if (ms >= 1 && clock_ != nullptr) {
            std::string what = receiverType->className();
            if (!receiverName.isEmpty()) {
                what += "(" + receiverName.toStdString() + ")";
            }
            dispatches_.push_back({start, ms, what + " event " + std::to_string(type)});
        }
        return handled;
    }

private:
    const QElapsedTimer* clock_ = nullptr;
    int depth_ = 0;
    std::vector<Dispatch> dispatches_;
};

// A timer that should fire every `intervalMs` on the main thread: the longest gap between two of its
// firings, less the interval, is the longest stretch the thread was busy (or waiting for a core). The
// thread's processor time over the same gap tells the two apart: its own work, and the rest waiting.
class BusyProbe {
public:
    static constexpr int intervalMs = 2;

    BusyProbe()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(intervalMs);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            const double gap = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
            clock_.restart();
            const double cpuNow = bytemere::bench::threadCpuMs();
            const double cpu = cpuNow - std::exchange(cpuAtFiring_, cpuNow);
            const double busy = gap - intervalMs;
            longestMs_ = std::max(longestMs_, busy);
            if (busy > 1) {
                busyMs_ += busy;
            }
            if (busy > 16) {
                ++over16_;
                stretches_.push_back({static_cast<double>(since_.nsecsElapsed()) / 1e6 - gap, busy, cpu});
            }
            if (busy > 50) {
                ++over50_;
            }
        });
    }

    void start()
    {
        since_.start();
        clock_.start();
        cpuAtFiring_ = bytemere::bench::threadCpuMs();
        timer_.start();
    }
    // Started with start(): the origin of every stretch's time.
    [[nodiscard]] const QElapsedTimer& since() const { return since_; }
    // Of the stretches over 16 ms that began after `afterMs`: the longest, and the most processor time the
    // thread spent in one.
    struct Longest {
        double busyMs = 0;
        double cpuMs = 0;
    };
    [[nodiscard]] Longest longestAfter(double afterMs) const
    {
        Longest longest;
        for (const Stretch& stretch : stretches_) {
            if (stretch.atMs > afterMs) {
                longest.busyMs = std::max(longest.busyMs, stretch.busyMs);
                longest.cpuMs = std::max(longest.cpuMs, stretch.cpuMs);
            }
        }
        return longest;
    }
    void stop() { timer_.stop(); }

    [[nodiscard]] double longestMs() const { return longestMs_; }
    // The time the thread was kept from its event loop (over a millisecond at a time) since start().
    [[nodiscard]] double busyMs() const { return busyMs_; }
    [[nodiscard]] int over16() const { return over16_; }
    [[nodiscard]] int over50() const { return over50_; }
    // Every stretch over 16 ms: when it began (ms after start), how long it lasted, the thread's
    // processor time in it and the events dispatched in it that took 1 ms or more.
    [[nodiscard]] nlohmann::json stretches(const TimedApplication& application) const
    {
        nlohmann::json list = nlohmann::json::array();
        for (const Stretch& stretch : stretches_) {
            list.push_back({{"atMs", std::round(stretch.atMs)}, {"busyMs", std::round(stretch.busyMs)},
                {"cpuMs", std::round(stretch.cpuMs * 10) / 10},
                {"events", application.dispatchesIn(stretch.atMs, stretch.atMs + stretch.busyMs + intervalMs)}});
        }
        return list;
    }

private:
    struct Stretch {
        double atMs = 0;
        double busyMs = 0;
        double cpuMs = 0;
    };

    QTimer timer_;
    QElapsedTimer clock_;
    QElapsedTimer since_;
    double cpuAtFiring_ = 0;
    std::vector<Stretch> stretches_;
    double longestMs_ = 0;
    double busyMs_ = 0;
    int over16_ = 0;
    int over50_ = 0;
};

// Notes when a window is painted for the first time.
class FirstPaint final : public QObject {
public:
    explicit FirstPaint(const QElapsedTimer& clock)
        : clock_(clock)
    {
    }

    [[nodiscard]] std::optional<double> atMs() const { return atMs_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !atMs_) {
            atMs_ = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QElapsedTimer& clock_;
    std::optional<double> atMs_;
};

// A change of view and what follows it: how long until the first widget paints (the view's first
// frame) and the longest stretch the main thread was busy in the next 1.5 s.
struct ViewOpening {
    double firstPaintMs = -1;
    double longestBusyMs = 0;
};

template <class Change>
ViewOpening openView(Change change)
{
    BusyProbe probe;
    QElapsedTimer clock;
    FirstPaint paint(clock);
    QCoreApplication::instance()->installEventFilter(&paint);
    clock.start();
    probe.start();
    change();
    settle(1500);
    probe.stop();
    return {paint.atMs().value_or(-1), probe.longestMs()};
}

} // namespace

int main(int argc, char** argv)
{
    bytemere::platform::keepHeapForScanning();
    std::string folder;
    std::string home;
    std::string recommendation;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--home" && i + 1 < argc) {
            home = argv[++i];
        } else if (arg == "--recommendation" && i + 1 < argc) {
            recommendation = argv[++i];
        } else if (folder.empty() && !arg.starts_with("-")) {
            folder = arg;
        } else {
            usage();
        }
    }
    if (folder.empty()) {
        usage();
    }
    folder = std::filesystem::absolute(folder).lexically_normal().string();
    if (!home.empty()) {
        home = std::filesystem::absolute(home).lexically_normal().string();
    }

    // The user's settings and state files stay untouched: everything the application writes goes here.
    QTemporaryDir scratch;
    if (!scratch.isValid()) {
        std::fprintf(stderr, "bytemere-app-scan: no temporary folder\n");
        return 1;
    }
    const QByteArray scratchPath = scratch.path().toLocal8Bit();
    qputenv("XDG_CONFIG_HOME", scratchPath + "/config");
    qputenv("XDG_DATA_HOME", scratchPath + "/data");
    qputenv("XDG_CACHE_HOME", scratchPath + "/cache");
    if (!home.empty()) {
        qputenv("HOME", QByteArray::fromStdString(home));
    }

    TimedApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Bytemere"));
    QApplication::setOrganizationName(QStringLiteral("Bytemere"));
    bytemere::installIconTheme();

    nlohmann::json result;
    {
        bytemere::BytemereApp bytemere(bytemere::processEnvironment());
        bytemere::ScanSessionModel& session = bytemere.app().session();
        BusyProbe probe;
        QElapsedTimer clock;
        QEventLoop scanning;
        // Ends with the scan, finished or failed.
        QObject::connect(&session, &bytemere::ScanSessionModel::isScanningChanged, &scanning, [&] {
            if (!session.isScanning()) {
                scanning.quit();
            }
        });
        // A folder in the inspector while entries stream in: the largest of the root's as soon as it has any.
        // The selection is queued, as a click would be: input is dispatched at the event loop's normal
        // priority, never in the same turn as the timers.
        QTimer selecting;
        QObject::connect(&selecting, &QTimer::timeout, [&] {
            if (session.root() != nullptr && !session.root()->children().empty()) {
                selecting.stop();
                QMetaObject::invokeMethod(
                    &selecting,
                    [&] {
                        if (const bytemere::DirNode* largest = largestChild(session.root())) {
                            bytemere.app().setTarget(bytemere.app().targetForNode(*largest));
                        }
                    },
                    Qt::QueuedConnection);
            }
        });
        // The welcome window as at launch (built before the event loop runs, as in the application),
        // then for as long as a user takes to pick a folder in it.
        bytemere.start();
        probe.start();
        application.record(probe.since());
        settle(welcomeMs);
        const double clickAtMs = static_cast<double>(probe.since().nsecsElapsed()) / 1e6;
        const BusyProbe::Longest beforeClick = probe.longestAfter(-1);
        const double busyBeforeClickMs = probe.busyMs();
        const double cpuAtClickMs = bytemere::bench::threadCpuMs();
        clock.start();
        bytemere.startScan(folder);
        // The recommendation as a click on its sidebar row opens it, nothing in the inspector.
        if (recommendation.empty()) {
            selecting.start(50);
        } else {
            bytemere.app().setSidebarSelection(bytemere::SidebarItem::forRecommendation(recommendation));
        }
        // Showing the window is part of the click that starts the scan; its first paint follows.
        FirstPaint firstPaint(probe.since());
        if (QWidget* opened = bytemere.windows().window(bytemere::WindowID::main)) {
            opened->installEventFilter(&firstPaint);
        }
        scanning.exec();
        const double scanSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        const double cpuToScanEndMs = bytemere::bench::threadCpuMs() - cpuAtClickMs;
        // What the last versions of the scan set off.
        settle(1000);
        const double cpuAfterClickMs = bytemere::bench::threadCpuMs() - cpuAtClickMs;
        probe.stop();
        application.stopRecording();
        const long afterScanKiB = peakResidentKiB();

        auto* window = qobject_cast<bytemere::MainWindow*>(bytemere.windows().window(bytemere::WindowID::main));
        bytemere::AppModel& app = bytemere.app();
        const bytemere::DirNode* root = session.root();
        if (window == nullptr || root == nullptr) {
            std::fprintf(stderr, "bytemere-app-scan: the scan of %s did not finish\n", folder.c_str());
            return 1;
        }
        result["folder"] = folder;
        result["platform"] = QGuiApplication::platformName().toStdString();
        result["totalBytes"] = root->totalBytes();
        result["scanSeconds"] = scanSeconds;
        result["longestBusyMs"] = probe.longestMs();
        // From the click to a second after the scan's end: the thread's processor time, and the time it
        // was kept from its event loop.
        result["cpuAfterClickMs"] = std::round(cpuAfterClickMs);
        result["cpuClickToScanEndMs"] = std::round(cpuToScanEndMs);
        result["busyAfterClickMs"] = std::round(probe.busyMs() - busyBeforeClickMs);
        result["busyOver16Ms"] = probe.over16();
        result["busyOver50Ms"] = probe.over50();
        result["busyStretches"] = probe.stretches(application);
        result["clickAtMs"] = std::round(clickAtMs);
        result["longestBusyBeforeClickMs"] = beforeClick.busyMs;
        result["mostCpuInAStretchBeforeClickMs"] = beforeClick.cpuMs;
        // While the scan streams in, once the window has been painted the first time after the click.
        result["windowFirstPaintMs"] = firstPaint.atMs() ? *firstPaint.atMs() - clickAtMs : -1;
        const BusyProbe::Longest streaming = probe.longestAfter(firstPaint.atMs().value_or(-1));
        result["longestBusyWhileStreamingMs"] = firstPaint.atMs() ? streaming.busyMs : probe.longestMs();
        result["mostCpuInAStretchWhileStreamingMs"] = streaming.cpuMs;
        // Every dispatch of 1 ms or more once the window was painted, by kind.
        result["dispatchesWhileStreaming"] = application.dispatchesByKindAfter(firstPaint.atMs().value_or(0));
        result["peakRssAfterScanKiB"] = afterScanKiB;

        // Every view once, the largest folder in the inspector.
        bytemere.settings().setShowExperimentalViews(true);
        if (const bytemere::DirNode* largest = largestChild(root)) {
            app.setTarget(app.targetForNode(*largest));
        }
        nlohmann::json views = nlohmann::json::object();
        nlohmann::json firstPaints = nlohmann::json::object();
        nlohmann::json longestBusy = nlohmann::json::object();
        const auto open = [&](const std::string& name, const auto& change) {
            const ViewOpening opening = openView(change);
            views[name] = peakResidentKiB();
            firstPaints[name] = std::round(opening.firstPaintMs * 10) / 10;
            longestBusy[name] = std::round(opening.longestBusyMs * 10) / 10;
        };
        // The view shown during the scan (the Tree) opens last, after the others: opening it first would
        // change nothing, and time whatever happened to paint next.
        std::vector<bytemere::MainMode> modes(bytemere::allMainModes.begin(), bytemere::allMainModes.end());
        std::stable_partition(
            modes.begin(), modes.end(), [&](bytemere::MainMode mode) { return mode != app.mainMode(); });
        for (bytemere::MainMode mode : modes) {
            open(std::string(bytemere::title(mode)), [&] { app.setMainMode(mode); });
        }
        open("Recommendations", [&] { app.setSidebarSelection(bytemere::SidebarItem::recommendations()); });
        // The largest category's list of places.
        for (const bytemere::SidebarSection& section : bytemere::sidebarSections(app)) {
            for (const bytemere::SidebarRow& row : section.rows) {
                if (row.item.kind == bytemere::SidebarItem::Kind::category && !views.contains("Category")) {
                    open("Category", [&] { app.setSidebarSelection(row.item); });
                }
            }
        }
        open("Staged", [&] { app.setSidebarSelection(bytemere::SidebarItem::staged()); });
        result["peakRssAfterEachViewKiB"] = views;
        result["viewFirstPaintMs"] = firstPaints;
        result["viewLongestBusyMs"] = longestBusy;
        result["peakRssKiB"] = peakResidentKiB();
        bytemere.shutdown();
    }
    std::cout << result.dump() << '\n';
    return 0;
}
