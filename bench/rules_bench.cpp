// Classification with the shipped recognizer rules: what the scan pays per entry, and what building
// the database costs at launch.
#include "core/taxonomy/HeuristicsDatabase.h"

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <benchmark/benchmark.h>

namespace {

using bytemere::HeuristicsDatabase;
using bytemere::ObjType;

// Passed to builtIn and put before every relative sample path, so the database and the sample
// folders share one home.
constexpr const char* home = "/home/bench";

// The arguments classify takes, all worked out before timing starts so that the loop measures
// classify alone.
struct Entry {
    std::string path;
    std::string name;
    ObjType type;
    std::optional<std::string> extension;
};

Entry makeEntry(const std::string& path, ObjType type)
{
    // The name is what follows the last slash; with no slash, rfind gives npos and npos + 1 wraps
    // to 0, so the name is the whole path. "/a/b.c" gives "b.c".
    Entry entry {path, path.substr(path.rfind('/') + 1), type, std::nullopt};
    const auto dot = entry.name.rfind('.');
    // Requiring dot > 0 leaves names like ".cache" without an extension. Only the last dot counts,
    // so "archive.tar.gz" gets "gz", and "Makefile" gets none.
    if (dot != std::string::npos && dot > 0) {
        entry.extension = entry.name.substr(dot + 1);
    }
    return entry;
}

// Folders of a developer's home on both platforms: caches, projects with build outputs, documents,
// system folders, and plenty that no rule knows.
std::vector<Entry> sampleFolders()
{
    const std::string h = home;
    // Joined to the home below; the absolute list is used as written. That makes 37 relative and
    // 12 absolute folders, 49 in all.
    const char* const relative[] = {
        "/.cache",
        "/.cache/pip/http/a/b",
        "/.cache/thumbnails/large",
        "/.cache/mozilla/firefox/x.default/cache2",
        "/.local/share/Trash/files/old",
        "/.local/share/Steam/steamapps/common/Game",
        "/.npm/_cacache/content-v2",
        "/.cargo/registry/src/index.crates.io-6f17d22bba15001f/serde-1.0.0",
        "/go/pkg/mod/github.com/x/y@v1.2.3",
        "/.gradle/caches/modules-2",
        "/.m2/repository/org/apache",
        "/.ollama/models/blobs",
        "/.cache/huggingface/hub/models--bert",
        "/Projects/web/node_modules",
        "/Projects/web/node_modules/react/cjs",
        "/Projects/web/dist",
        "/Projects/web/.next/cache",
        "/Projects/rust/target/debug/deps",
        "/Projects/py/.venv/lib/python3.11/site-packages/numpy",
        "/Projects/py/pkg/__pycache__",
        "/Projects/cpp/build/CMakeFiles/app.dir",
        "/Projects/cpp/src/core",
        "/Projects/cpp/.git/objects/pack",
        "/Library/Caches/com.apple.Safari",
        "/Library/Developer/Xcode/DerivedData/App-abc/Build",
        "/Library/Developer/CoreSimulator/Devices/1234/data",
        "/Library/Mail/V10/Mailboxes",
        "/Library/Application Support/Code/CachedData",
        "/Documents/Taxes/2023",
        "/Pictures/Holidays 2019",
        "/Music/Albums/Some Band",
        "/Downloads/installer.app",
        "/Movies/Edits.fcpbundle",
        "/Desktop/notes",
        "/snap/firefox/common/.cache",
        "/.config/Code/Cache",
        "/.var/app/org.gimp.GIMP/cache",
    };
    const char* const absolute[] = {
        "/var/cache/apt/archives",
        "/var/log/journal/0123456789abcdef",
        "/var/lib/docker/overlay2/abc/diff/usr",
        "/var/lib/flatpak/runtime/org.gnome.Platform",
        "/var/lib/libvirt/images",
        "/usr/lib/x86_64-linux-gnu",
        "/usr/share/doc/bash",
        "/opt/google/chrome",
        "/tmp/build-1234",
        "/System/Library/Frameworks",
        "/Applications/Xcode.app/Contents/Developer",
        "/private/var/folders/xy/T",
    };
    std::vector<Entry> entries;
    for (const char* path : relative) {
        entries.push_back(makeEntry(h + path, ObjType::directory));
    }
    for (const char* path : absolute) {
        entries.push_back(makeEntry(path, ObjType::directory));
    }
    return entries;
}

std::vector<Entry> sampleFiles()
{
    // Twenty names: upper-case extensions, a name with two dots, names with no dot, and a name
    // with bytes outside ASCII, so each way of finding an extension is exercised.
    const char* const names[] = {"index.js", "main.o", "libfoo.so.1", "lib.rlib", "module.pyc", "photo.JPG",
        "report.PDF", "notes.md", "Makefile", "package.json", "app.log", "core.4242", "model.safetensors", "disk.qcow2",
        "archive.tar.gz", "README", "caf\xC3\xA9.txt", "data.sqlite", "movie.MKV", "Cargo.lock"};
    std::vector<Entry> entries;
    // Each of the 20 names goes under each of the 49 folders, giving 980 files.
    for (const Entry& folder : sampleFolders()) {
        for (const char* name : names) {
            entries.push_back(makeEntry(folder.path + "/" + name, ObjType::regular));
        }
    }
    return entries;
}

void run(benchmark::State& state, const std::vector<Entry>& entries)
{
    // Built once, outside the loop, so building the database is timed only by
    // BM_RulesBuildDatabase.
    const HeuristicsDatabase database = HeuristicsDatabase::builtIn(home);
    // Confirm files are looked up in memory, so the numbers measure matching, not the disk.
    const std::unordered_set<std::string> present {
        std::string(home) + "/Projects/rust/Cargo.toml", std::string(home) + "/Projects/web/package.json"};
    // True only for the two paths in the set. Making a string from the view on each call is part
    // of the measured cost.
    const auto exists = [&](std::string_view path) { return present.contains(std::string(path)); };
    for (auto _ : state) {
        for (const Entry& entry : entries) {
            // The extension goes in as a view into the entry's own string, which `entries` keeps
            // alive for the whole loop.
            auto result = database.classify(entry.path, entry.name, entry.type,
                entry.extension ? std::optional<std::string_view>(*entry.extension) : std::nullopt, exists);
            benchmark::DoNotOptimize(result);
        }
    }
    // Items are entries, so the reported rate is classifications per second.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(entries.size()));
    state.counters["rules"] = static_cast<double>(database.rules().size());
}

void BM_RulesClassifyFolders(benchmark::State& state)
{
    run(state, sampleFolders());
}
BENCHMARK(BM_RulesClassifyFolders);

void BM_RulesClassifyFiles(benchmark::State& state)
{
    run(state, sampleFiles());
}
BENCHMARK(BM_RulesClassifyFiles);

// A scan meets roughly one folder per ten entries.
void BM_RulesClassifyMixed(benchmark::State& state)
{
    std::vector<Entry> entries;
    const std::vector<Entry> folders = sampleFolders();
    const std::vector<Entry> files = sampleFiles();
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Puts a folder before files 0, 9, 18 and so on up to 972: 109 folders among 980 files,
        // 1,089 entries in all. (i / 9) % 49 cycles through the sample folders in order.
        if (i % 9 == 0) {
            entries.push_back(folders[(i / 9) % folders.size()]);
        }
        entries.push_back(files[i]);
    }
    run(state, entries);
}
BENCHMARK(BM_RulesClassifyMixed);

// What the walk does for every folder inside a recognized folder: classify it, then merge it with
// the folder's classification. Most folders of a dependency tree match nothing themselves and take
// the dependency folder's rule, so this is the per-folder cost of carrying a rule id. The second
// variant gives every rule a short id (one the string keeps inline), which isolates what copying the
// ids costs.
std::vector<Entry> dependencyFolders()
{
    std::vector<Entry> entries;
    const std::string project = std::string(home) + "/Projects/web";
    // Each of the 40 packages gives 5 folders (the package itself from "", then four below it),
    // 200 folders in all.
    for (int p = 0; p < 40; ++p) {
        const std::string package = project + "/node_modules/pkg" + std::to_string(p);
        for (const char* sub : {"", "/lib", "/dist", "/node_modules", "/node_modules/dep/lib"}) {
            entries.push_back(makeEntry(package + sub, ObjType::directory));
        }
    }
    return entries;
}

void runInheriting(benchmark::State& state, const HeuristicsDatabase& database)
{
    const std::string folder = std::string(home) + "/Projects/web/node_modules";
    // True only for the web project's package.json, which is the file the dependency folder's rule
    // can look for next to it.
    const auto exists = [&](std::string_view path) { return path == std::string(home) + "/Projects/web/package.json"; };
    // Classified once, outside the loop; every entry below then merges with this result.
    const bytemere::Classification folderClass
        = database.classify(folder, "node_modules", ObjType::directory, std::nullopt, exists);
    // Without a rule on the dependency folder there is no rule id to carry, so the run would not
    // measure what it is meant to.
    if (!folderClass.ruleID) {
        state.SkipWithError("the dependency folder matched no rule");
        return;
    }
    const std::vector<Entry> entries = dependencyFolders();
    for (auto _ : state) {
        for (const Entry& entry : entries) {
            bytemere::Classification own = database.classify(entry.path, entry.name, entry.type,
                entry.extension ? std::optional<std::string_view>(*entry.extension) : std::nullopt, exists);
            // `own` is moved from here and is not read again.
            bytemere::Classification merged = std::move(own).inheriting(folderClass);
            benchmark::DoNotOptimize(merged);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(entries.size()));
    // The label names the rule id that was carried, so the two variants can be told apart in the
    // output.
    state.SetLabel(*folderClass.ruleID);
}

void BM_RulesClassifyInheriting(benchmark::State& state)
{
    runInheriting(state, HeuristicsDatabase::builtIn(home));
}
BENCHMARK(BM_RulesClassifyInheriting);

void BM_RulesClassifyInheritingShortIDs(benchmark::State& state)
{
    std::vector<bytemere::HeuristicRule> rules = HeuristicsDatabase::loadBuiltInRules(home);
    for (std::size_t i = 0; i < rules.size(); ++i) {
        // Ids become "r0", "r1" and so on in rule order: rule 12 gets "r12". Only the ids change,
        // so the two variants differ only in id length.
        rules[i].id = "r" + std::to_string(i);
    }
    runInheriting(state, HeuristicsDatabase(std::move(rules)));
}
BENCHMARK(BM_RulesClassifyInheritingShortIDs);

void BM_RulesBuildDatabase(benchmark::State& state)
{
    for (auto _ : state) {
        // The whole database is built and then dropped on every iteration; DoNotOptimize keeps the
        // build from being optimized away.
        benchmark::DoNotOptimize(HeuristicsDatabase::builtIn(home));
    }
}
BENCHMARK(BM_RulesBuildDatabase);

} // namespace
