// Headless scan driver: scans a real folder with the real engine and the shipped rules, reads every
// event as the application would, and prints one JSON line with the summary's totals and the time
// the scan took. (bench/scan_bench times whole scans of in-memory trees.)
//
//   bytemere-scan [--readers R] [--no-rules] [--home DIR] [--stop-after S] <folder>
//
// A real folder is classified with "~" in the rules standing for the user's home folder, or for DIR
// with --home (so that a generated tree reads as a home folder wherever it lies). With --stop-after,
// the scan is cancelled S seconds after it started (as the Stop button does), and the line also
// gives `stopSeconds`, the time from the cancel to the scan's `finished` event.
#include "core/platform/HeapTuning.h"
#include "core/platform/UserFolders.h"
#include "core/scan/EventStream.h"
#include "core/scan/RealFileSystem.h"
#include "core/scan/ScanEngine.h"
#include "core/taxonomy/DefaultClassifier.h"
#include "core/taxonomy/HeuristicsDatabase.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>

namespace {

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: bytemere-scan [--readers R] [--no-rules] [--home DIR] [--stop-after S] <folder>\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    bytemere::platform::keepHeapForScanning();
    int readers = 8;
    bool rules = true;
    std::string folder;
    std::string homeOverride;
    double stopAfter = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--readers" && hasValue) {
            readers = std::atoi(argv[++i]);
        } else if (arg == "--home" && hasValue) {
            homeOverride = argv[++i];
        } else if (arg == "--no-rules") {
            rules = false;
        } else if (arg == "--stop-after" && hasValue) {
            stopAfter = std::atof(argv[++i]);
        } else if (folder.empty() && !arg.starts_with("-")) {
            folder = arg;
        } else {
            usage();
        }
    }

    if (folder.empty()) {
        usage();
    }
    const std::string rulesHome = homeOverride.empty() ? bytemere::platform::homeFolder() : homeOverride;
    std::shared_ptr<const bytemere::PathClassifier> classifier;
    if (rules) {
        classifier = std::make_shared<bytemere::HeuristicsDatabase>(bytemere::HeuristicsDatabase::builtIn(rulesHome));
    } else {
        classifier = std::make_shared<bytemere::DefaultClassifier>();
    }
    bytemere::ScanEngine engine(std::make_shared<bytemere::RealFileSystem>(), classifier);
    bytemere::ScanOptions options;
    options.readerThreads = readers;

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    bytemere::EventStream stream = engine.events(folder, options);
    std::atomic<Clock::rep> cancelledAt {0};
    std::jthread stopper;
    if (stopAfter >= 0) {
        stopper = std::jthread([&](std::stop_token token) {
            std::mutex mutex;
            std::condition_variable_any wake;
            std::unique_lock lock(mutex);
            if (!wake.wait_for(lock, token, std::chrono::duration<double>(stopAfter), [] { return false; })
                && !token.stop_requested()) {
                cancelledAt.store(Clock::now().time_since_epoch().count());
                engine.cancel();
            }
        });
    }
    bytemere::ScanSummary summary;
    std::string failure;
    Clock::time_point finishedAt {};
    while (auto event = stream.next()) {
        if (const auto* finished = std::get_if<bytemere::ScanSummary>(&*event)) {
            summary = *finished;
            finishedAt = Clock::now();
        } else if (const auto* error = std::get_if<bytemere::ScanError>(&*event)) {
            failure = error->message;
        }
    }
    const std::chrono::duration<double> seconds = Clock::now() - start;
    if (stopper.joinable()) {
        stopper.request_stop();
        stopper.join();
    }
    if (!failure.empty()) {
        std::fprintf(stderr, "bytemere-scan: %s\n", failure.c_str());
        return 1;
    }

    nlohmann::json line;
    line["totalBytes"] = summary.totalBytes;
    line["totalCount"] = summary.totalCount;
    line["directoriesSeen"] = summary.directoriesSeen;
    line["seconds"] = seconds.count();
    if (stopAfter >= 0) {
        line["wasCancelled"] = summary.wasCancelled;
        if (const Clock::rep cancelled = cancelledAt.load(); cancelled != 0) {
            line["stopSeconds"]
                = std::chrono::duration<double>(finishedAt - Clock::time_point(Clock::duration(cancelled))).count();
        }
    }
    std::cout << line.dump() << '\n';
    return 0;
}
