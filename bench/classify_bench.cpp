// Classification and path hashing: the per-entry costs of a scan and of cover lookups.
#include "core/taxonomy/DefaultClassifier.h"
#include "core/taxonomy/PathBytes.h"

#include <string>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using bytemere::DefaultClassifier;
using bytemere::ObjType;
using bytemere::PathBytes;
using bytemere::PathExists;

// One sample entry: the arguments the classifier takes, prepared once so the timed loop measures
// only classification.
struct Entry {
    std::string path;
    std::string name;
    ObjType type;
    std::optional<std::string> extension;
};

// Builds twelve entries under one project path; the type is derived from the name, so a name with
// an extension counts as a regular file and one without as a directory.
std::vector<Entry> sampleEntries()
{
    const char* names[] = {"main.cpp", "photo.JPG", "model.safetensors", "notes", "archive.tar.gz", "Makefile",
        "disk.qcow2", "report.PDF", "node_modules", "index.js", "caf\xC3\xA9.txt", "Movie.MKV"};
    std::vector<Entry> entries;
    for (const char* name : names) {
        const std::string text = name;
        const auto dot = text.rfind('.');
        std::optional<std::string> extension;
        // `dot > 0` keeps a leading dot from counting as an extension; the last dot wins, so
        // "archive.tar.gz" gets "gz" and "Makefile", "notes" and "node_modules" get none and
        // become directories.
        if (dot != std::string::npos && dot > 0) {
            extension = text.substr(dot + 1);
        }
        const ObjType type = extension ? ObjType::regular : ObjType::directory;
        entries.push_back({"/home/user/projects/app/" + text, text, type, extension});
    }
    return entries;
}

void BM_DefaultClassifierClassify(benchmark::State& state)
{
    const DefaultClassifier classifier;
    const auto entries = sampleEntries();
    // No path is reported as existing, so any rule that depends on a sibling's presence takes its
    // negative branch.
    const auto exists = [](std::string_view) { return false; };
    for (auto _ : state) {
        for (const Entry& entry : entries) {
            auto result = classifier.classify(entry.path, entry.name, entry.type,
                entry.extension ? std::optional<std::string_view>(*entry.extension) : std::nullopt, exists);
            benchmark::DoNotOptimize(result);
        }
    }
    // Items are entries, not loop passes, so the rate reads as classifications per second.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(entries.size()));
}
BENCHMARK(BM_DefaultClassifierClassify);

void BM_PathBytesHash(benchmark::State& state)
{
    // A long, deep path, so the time per byte reflects the hash rather than the call's fixed cost.
    const std::string path = "/home/user/Library/Developer/Xcode/DerivedData/App-abcdefghijklmnop/Build/"
                             "Intermediates.noindex/App.build/Debug/App.build/Objects-normal/arm64/main.o";
    for (auto _ : state) {
        benchmark::DoNotOptimize(PathBytes::hash(path));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(path.size()));
}
BENCHMARK(BM_PathBytesHash);

void BM_PathBytesHasAncestor(benchmark::State& state)
{
    std::unordered_set<std::string> paths;
    std::unordered_set<std::uint64_t> hashes;
    // Each stored folder is entered both as text and as its hash, the two sets `hasAncestor`
    // takes.
    for (int i = 0; i < state.range(0); ++i) {
        const std::string path = "/home/user/folder" + std::to_string(i) + "/sub";
        paths.insert(path);
        hashes.insert(PathBytes::hash(path));
    }
    // "folder7/sub" is stored for both arguments (16 and 4096), so `hit` has an ancestor in both
    // runs while `miss` has none.
    const std::string hit = "/home/user/folder7/sub/deeper/still/file.txt";
    const std::string miss = "/home/user/elsewhere/deeper/still/file.txt";
    for (auto _ : state) {
        benchmark::DoNotOptimize(PathBytes::hasAncestor(hit, hashes, paths));
        benchmark::DoNotOptimize(PathBytes::hasAncestor(miss, hashes, paths));
    }
    state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_PathBytesHasAncestor)->Arg(16)->Arg(4096);

} // namespace
