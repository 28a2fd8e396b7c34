// Headless scan driver: scans a real folder with the real engine and the shipped rules, reads every
// event as the application would, and prints one JSON line with the summary's totals and the time
// the scan took. (bench/scan_bench times whole scans of in-memory trees.)
//
//   bytemere-scan [--readers R] [--no-rules] [--home DIR] <folder>
//
// A real folder is classified with "~" in the rules standing for the user's home folder, or for DIR
// with --home (so that a generated tree reads as a home folder wherever it lies).
#include "core/scan/EventStream.h"
#include "core/scan/RealFileSystem.h"
#include "core/scan/ScanEngine.h"
#include "core/taxonomy/DefaultClassifier.h"
#include "core/taxonomy/HeuristicsDatabase.h"
#include "core/platform/UserFolders.h"
#include "core/platform/HeapTuning.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <variant>

namespace {

[[noreturn]] void usage()
{
    std::fprintf(stderr,
        "usage: bytemere-scan [--readers R] [--no-rules] [--home DIR] <folder>\n");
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
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--readers" && hasValue) {
            readers = std::atoi(argv[++i]);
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
    std::shared_ptr<const bytemere::PathClassifier> classifier;
    if (rules) {
        classifier = std::make_shared<bytemere::HeuristicsDatabase>(
            bytemere::HeuristicsDatabase::builtIn(rulesHome));
    } else {
        classifier = std::make_shared<bytemere::DefaultClassifier>();
    }
    bytemere::ScanEngine engine(std::make_shared<bytemere::RealFileSystem>(), classifier);
    bytemere::ScanOptions options;
    options.readerThreads = readers;

    const auto start = std::chrono::steady_clock::now();
    bytemere::EventStream stream = engine.events(folder, options);
    bytemere::ScanSummary summary;
    std::string failure;
    while (auto event = stream.next()) {
        if (const auto* finished = std::get_if<bytemere::ScanSummary>(&*event)) {
            summary = *finished;
        } else if (const auto* error = std::get_if<bytemere::ScanError>(&*event)) {
            failure = error->message;
        }
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    if (!failure.empty()) {
        std::fprintf(stderr, "bytemere-scan: %s\n", failure.c_str());
        return 1;
    }

    nlohmann::json line;
    line["totalBytes"] = summary.totalBytes;
    line["totalCount"] = summary.totalCount;
    line["directoriesSeen"] = summary.directoriesSeen;
    line["seconds"] = seconds.count();
    std::cout << line.dump() << '\n';
    return 0;
}
