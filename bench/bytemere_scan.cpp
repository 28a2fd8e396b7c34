// Headless scan driver: scans a real folder, or a generated in-memory tree shaped like a developer's
// home folder, with the real engine and the shipped rules, reads every event as the application
// would, and prints one JSON line with the summary's totals and the time the scan took (tree
// generation is not timed).
//
//   bytemere-scan [--readers R] [--no-rules] [--home DIR] <folder>
//   bytemere-scan [--readers R] [--no-rules] [--entries N] [--seed S]
//
// A real folder is classified with "~" in the rules standing for the user's home folder, or for DIR
// with --home (so that a generated tree reads as a home folder wherever it lies).
#include "core/scan/EventStream.h"
#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/RealFileSystem.h"
#include "core/scan/ScanEngine.h"
#include "core/scan/VirtualFSBuilder.h"
#include "core/taxonomy/DefaultClassifier.h"
#include "core/taxonomy/HeuristicsDatabase.h"
#include "core/platform/UserFolders.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace {

using bytemere::VirtualFSBuilder;

constexpr std::int64_t referenceTime = 1'800'000'000;
const std::string home = "/bench/home";

struct Random {
    std::uint64_t state;
    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
};

// Writes the tree: projects with deep dependency folders of small files, build outputs and git
// objects, package caches, about 1% hard links and some symbolic links.
class TreeWriter {
public:
    TreeWriter(std::uint64_t seed, long target)
        : random { seed }
        , target_(target)
        , builder_(home, 1)
    {
    }

    bool full() const { return written_ >= target_; }
    long count() const { return written_; }
    bytemere::InMemoryFileSystem build() const { return builder_.build(); }

    void folder(const std::string& path)
    {
        builder_.ensureDirectory(path);
        ++written_;
    }

    void file(const std::string& path, std::int64_t bytes)
    {
        const std::int64_t modified = referenceTime - random.below(200'000'000);
        if (!linkable_.empty() && random.below(100) == 0) {
            const auto& [id, size]
                = linkable_[static_cast<std::size_t>(random.below(static_cast<int>(linkable_.size())))];
            builder_.addFile(path, size, size, modified, 0, 0, id, 2);
        } else {
            const std::int64_t allocated = (bytes + 4095) / 4096 * 4096;
            const std::uint64_t id = nextFileID_++;
            // Files that may later gain a second name are written with a link count of two already.
            const bool linked = random.below(100) == 0;
            builder_.addFile(path, allocated, bytes, modified, 0, 0, id, linked ? 2 : 1);
            if (linked) {
                linkable_.emplace_back(id, allocated);
            }
        }
        ++written_;
    }

    void symlinkTo(const std::string& target, const std::string& path)
    {
        builder_ = std::move(builder_).symlink(path, target, 0);
        ++written_;
    }

    std::int64_t smallSize()
    {
        return random.below(10) == 0 ? 4096 + random.below(60000) : 1 + random.below(3000);
    }

    Random random;

private:
    long target_;
    long written_ = 0;
    VirtualFSBuilder builder_;
    std::uint64_t nextFileID_ = 1'000'000'000;
    std::vector<std::pair<std::uint64_t, std::int64_t>> linkable_;
};

void package(TreeWriter& w, const std::string& dir, int depth)
{
    w.folder(dir);
    w.file(dir + "/package.json", 200 + w.random.below(2000));
    w.file(dir + "/index.js", w.smallSize());
    w.folder(dir + "/lib");
    const int sources = 3 + w.random.below(25);
    for (int i = 0; i < sources && !w.full(); ++i) {
        w.file(dir + "/lib/m" + std::to_string(i) + ".js", w.smallSize());
    }
    if (depth < 3 && w.random.below(4) == 0) {
        w.folder(dir + "/node_modules");
        const int nested = 1 + w.random.below(4);
        for (int i = 0; i < nested && !w.full(); ++i) {
            package(w, dir + "/node_modules/dep" + std::to_string(i), depth + 1);
        }
    }
}

void project(TreeWriter& w, const std::string& dir)
{
    w.folder(dir);
    w.file(dir + "/package.json", 900);
    w.file(dir + "/Cargo.toml", 400);
    w.folder(dir + "/src");
    for (int d = 0; d < 6 && !w.full(); ++d) {
        const std::string sub = dir + "/src/module" + std::to_string(d);
        w.folder(sub);
        for (int i = 0; i < 12 && !w.full(); ++i) {
            w.file(sub + "/file" + std::to_string(i) + ".rs", w.smallSize());
        }
    }
    w.folder(dir + "/node_modules");
    w.folder(dir + "/node_modules/.bin");
    const int packages = 40 + w.random.below(120);
    for (int p = 0; p < packages && !w.full(); ++p) {
        const std::string name = "pkg" + std::to_string(p);
        package(w, dir + "/node_modules/" + name, 0);
        if (p % 8 == 0) {
            w.symlinkTo("../" + name + "/index.js", dir + "/node_modules/.bin/" + name);
        }
    }
    w.folder(dir + "/target/debug/deps");
    for (int i = 0; i < 80 && !w.full(); ++i) {
        w.file(dir + "/target/debug/deps/lib" + std::to_string(i) + ".rlib", 8000 + w.random.below(120000));
    }
    w.folder(dir + "/.git/objects");
    for (int b = 0; b < 16 && !w.full(); ++b) {
        char bucket[8];
        std::snprintf(bucket, sizeof bucket, "%02x", b * 16 + w.random.below(16));
        const std::string sub = dir + "/.git/objects/" + bucket;
        w.folder(sub);
        for (int i = 0; i < 10 && !w.full(); ++i) {
            w.file(sub + "/" + std::to_string(w.random.next()), w.smallSize());
        }
    }
}

void cache(TreeWriter& w, const std::string& dir, int entries)
{
    w.folder(dir);
    for (int a = 0; a < 16 && !w.full(); ++a) {
        const std::string first = dir + "/" + std::to_string(a);
        w.folder(first);
        for (int b = 0; b < 8 && !w.full(); ++b) {
            const std::string second = first + "/" + std::to_string(b);
            w.folder(second);
            for (int i = 0; i < entries / 128 && !w.full(); ++i) {
                w.file(second + "/" + std::to_string(w.random.next()), w.smallSize());
            }
        }
    }
}

bytemere::InMemoryFileSystem generateTree(long entries, std::uint64_t seed)
{
    TreeWriter w(seed, entries);
    for (int n = 0; !w.full(); ++n) {
        switch (n % 4) {
        case 0:
        case 1:
            project(w, home + "/code/project" + std::to_string(n));
            break;
        case 2:
            cache(w, home + "/.cache/tool" + std::to_string(n), 4000);
            break;
        default:
            w.file(home + "/Downloads/image" + std::to_string(n) + ".iso",
                700LL * 1024 * 1024 + w.random.below(1 << 20));
            break;
        }
    }
    return w.build();
}

[[noreturn]] void usage()
{
    std::fprintf(stderr,
        "usage: bytemere-scan [--readers R] [--no-rules] [--home DIR] <folder>\n"
        "       bytemere-scan [--readers R] [--no-rules] [--entries N] [--seed S]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    long entries = 500000;
    int readers = 8;
    std::uint64_t seed = 1;
    bool rules = true;
    std::string folder;
    std::string homeOverride;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--entries" && hasValue) {
            entries = std::atol(argv[++i]);
        } else if (arg == "--readers" && hasValue) {
            readers = std::atoi(argv[++i]);
        } else if (arg == "--seed" && hasValue) {
            seed = std::strtoull(argv[++i], nullptr, 10);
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

    std::shared_ptr<const bytemere::FileSystem> fileSystem;
    std::string root;
    std::string rulesHome;
    if (folder.empty()) {
        fileSystem = std::make_shared<bytemere::InMemoryFileSystem>(generateTree(entries, seed));
        root = home;
        rulesHome = home;
    } else {
        fileSystem = std::make_shared<bytemere::RealFileSystem>();
        root = folder;
        rulesHome = homeOverride.empty() ? bytemere::platform::homeFolder() : homeOverride;
    }
    std::shared_ptr<const bytemere::PathClassifier> classifier;
    if (rules) {
        classifier = std::make_shared<bytemere::HeuristicsDatabase>(
            bytemere::HeuristicsDatabase::builtIn(rulesHome));
    } else {
        classifier = std::make_shared<bytemere::DefaultClassifier>();
    }
    bytemere::ScanEngine engine(fileSystem, classifier);
    bytemere::ScanOptions options;
    if (folder.empty()) {
        options.referenceDateSec = referenceTime;
    }
    options.readerThreads = readers;

    const auto start = std::chrono::steady_clock::now();
    bytemere::EventStream stream = engine.events(root, options);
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
