// Headless scan driver through the application's scan session: the engine's events drained on a Qt
// event loop in bounded slices and applied to the session's folder tree, as the window does. Prints
// what bytemere-scan prints, plus the longest slice of event handling on the main thread and the
// process's peak memory.
//
//   bytemere-session-scan [--readers 8] [--no-rules] [--home DIR] <folder>
//
// The session always scans with the application's 8 reader threads; --readers takes only that value,
// so both drivers accept the same command lines.
#include "app/model/session/ScanSessionModel.h"
#include "core/platform/HeapTuning.h"
#include "core/platform/UserFolders.h"
#include "core/scan/RealFileSystem.h"
#include "core/taxonomy/HeuristicsDatabase.h"

#include <QCoreApplication>
#include <QObject>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/resource.h>

namespace {

[[noreturn]] void usage()
{
    std::fprintf(stderr, "usage: bytemere-session-scan [--readers 8] [--no-rules] [--home DIR] <folder>\n");
    std::exit(2);
}

long peakResidentKiB()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss; // KiB on Linux
}

} // namespace

int main(int argc, char** argv)
{
    bytemere::platform::keepHeapForScanning();
    QCoreApplication application(argc, argv);
    bool rules = true;
    std::string folder;
    std::string homeOverride;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--readers" && hasValue) {
            if (std::string(argv[++i]) != "8") {
                usage();
            }
        } else if (arg == "--home" && hasValue) {
            homeOverride = argv[++i];
        } else if (arg == "--no-rules") {
            rules = false;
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
    bytemere::HeuristicsDatabase heuristics
        = rules ? bytemere::HeuristicsDatabase::builtIn(rulesHome) : bytemere::HeuristicsDatabase();
    const auto nowSec
        = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    bytemere::ScanSessionModel session(std::move(heuristics), std::make_shared<bytemere::RealFileSystem>(), nowSec);
    QObject::connect(&session, &bytemere::ScanSessionModel::isScanningChanged, &application, [&] {
        if (!session.isScanning()) {
            QCoreApplication::quit();
        }
    });

    const auto start = std::chrono::steady_clock::now();
    session.scan(folder);
    QCoreApplication::exec();
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;

    if (session.failureMessage()) {
        std::fprintf(stderr, "bytemere-session-scan: %s\n", session.failureMessage()->c_str());
        return 1;
    }
    const bytemere::ScanSummary summary = session.summary().value_or(bytemere::ScanSummary {});
    nlohmann::json line;
    line["totalBytes"] = summary.totalBytes;
    line["totalCount"] = summary.totalCount;
    line["directoriesSeen"] = summary.directoriesSeen;
    line["seconds"] = seconds.count();
    line["longestSliceMs"] = std::chrono::duration<double, std::milli>(session.longestDrainSlice()).count();
    line["peakRssKiB"] = peakResidentKiB();
    std::cout << line.dump() << '\n';
    return 0;
}
