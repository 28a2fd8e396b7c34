// The trees of the three demonstration scans. Each is written by one chain of builder calls, in
// the order below, on device 1; every size and age is part of what the demonstrations show
// (notable-file threshold, age-band boundaries, unreadable and cloud-only folders, packages).
#include "core/scan/ScanFixture.h"
#include "core/scan/VirtualFSBuilder.h"

#include <cstdio>
#include <memory>
#include <utility>

namespace bytemere::Fixtures {

namespace {

constexpr std::uint64_t device = 1;
constexpr std::int64_t MiB = 1048576;
constexpr std::int64_t day = 86400;

// Every file time is a whole number of days before the reference time.
constexpr std::int64_t daysAgo(std::int64_t days)
{
    return referenceDateSec - days * day;
}

ScanFixture makeFixture(std::string name, std::string title, std::string root, const VirtualFSBuilder& builder)
{
    return ScanFixture {std::move(name), std::move(title), std::move(root), "/Users/dev", referenceDateSec,
        std::make_shared<const InMemoryFileSystem>(builder.build())};
}

// What the web project's package.json holds; identity rules read the name from it.
constexpr const char* webappPackageJSON = "{\"name\": \"acme-storefront\", \"version\": \"3.4.1\",\n \"description\": "
                                          "\"Customer-facing storefront and checkout\"}";

} // namespace

ScanFixture busyDeveloper()
{
    const std::string home = "/Users/dev";
    const std::string webapp = home + "/src/webapp";
    const std::string steam = home + "/Library/Application Support/Steam/steamapps";
    const std::string caches = home + "/Library/Caches";
    const std::string nvm = home + "/.nvm";
    const std::string cloudArchive = home + "/Library/Mobile Documents/com~apple~CloudDocs/Archive 2019";

    const VirtualFSBuilder tree
        = VirtualFSBuilder(home, device)
              // An active web project with its dependencies and repository.
              .file(webapp + "/src/checkout.tsx", 1 * MiB, std::nullopt, daysAgo(1))
              .textFile(webapp + "/package.json", webappPackageJSON, 1 * MiB, daysAgo(1))
              .file(webapp + "/node_modules/next/next-swc.darwin-arm64.node", 320 * MiB, std::nullopt, daysAgo(2))
              .file(webapp + "/node_modules/typescript/typescript.js", 240 * MiB, std::nullopt, daysAgo(2))
              .file(webapp + "/.git/objects/pack/pack-3f9c2ab71e0d5c84f6a2b9e1d7c3a5f08b4e6d12.idx", 60 * MiB,
                  std::nullopt, daysAgo(1))
              .file(webapp + "/.git/HEAD", 1, std::nullopt, daysAgo(1))
              // The IDE's build data.
              .file(home
                      + "/Library/Developer/Xcode/DerivedData/Storefront-bqzkxmvtuwjhgfcd/Build/Products/Debug"
                        "/libStorefrontKit.a",
                  2548 * MiB, std::nullopt, daysAgo(20))
              .file(home + "/Downloads/Xcode_16.2.dmg", 1224 * MiB, std::nullopt, daysAgo(40))
              // A game store's library: a game as an application package, a game in a plain folder
              // (exactly 90 days old, so dormant), a shader cache and an app manifest named by store id.
              .file(steam + "/common/Starfall Tactics/Starfall Tactics.app/Contents/Resources/data.pak", 4396 * MiB,
                  std::nullopt, daysAgo(15))
              .file(steam + "/common/Starfall Tactics/Starfall Tactics.app/Contents/Info.plist", 1, std::nullopt,
                  daysAgo(15))
              .file(steam + "/common/Harbor Lights/Contents/MacOS/Harbor Lights", 900 * MiB, std::nullopt, daysAgo(90))
              .file(steam + "/shadercache/1465360/steamapp_pipeline_cache.foz", 250 * MiB, std::nullopt, daysAgo(15))
              .file(steam + "/appmanifest_1465360.acf", 1, std::nullopt, daysAgo(15))
              // Application caches by bundle identifier, and a package manager's downloads.
              .file(caches + "/com.google.Chrome/Default/Cache/Cache_Data/data_3", 1800 * MiB, std::nullopt, daysAgo(3))
              .file(caches + "/org.mozilla.firefox/cache2/entries/5E1A9C3B7D2F", 950 * MiB, std::nullopt, daysAgo(2))
              .file(caches + "/com.spotify.client/Data/storage.bnk", 620 * MiB, std::nullopt, daysAgo(12))
              .file(caches + "/com.apple.dt.Xcode/Downloads/XcodeDocumentation-16.2.tmp", 340 * MiB, std::nullopt,
                  daysAgo(60))
              .file(caches + "/com.figma.Desktop/fonts.cache", 85 * MiB, std::nullopt, daysAgo(30))
              .file(caches + "/Homebrew/downloads/node--22.12.0.arm64_sequoia.bottle.tar.gz", 410 * MiB, std::nullopt,
                  daysAgo(45))
              // A runtime version manager: the default alias names the major version in use.
              .textFile(nvm + "/alias/default", "22\n", 1, daysAgo(30))
              .file(nvm + "/versions/node/v22.12.0/lib/node_modules/libnode.127.dylib", 700 * MiB, std::nullopt,
                  daysAgo(30))
              .file(nvm + "/versions/node/v22.12.0/bin/node", 110 * MiB, std::nullopt, daysAgo(30))
              .file(nvm + "/versions/node/v18.17.1/lib/node_modules/libnode.108.dylib", 220 * MiB, std::nullopt,
                  daysAgo(500))
              .file(nvm + "/versions/node/v18.17.1/bin/node", 90 * MiB, std::nullopt, daysAgo(500))
              // A model hub's downloaded weights.
              .file(home + "/.cache/huggingface/models/Meta-Llama-3.1-8B-Instruct.safetensors", 4096 * MiB,
                  std::nullopt, daysAgo(200))
              .file(home + "/.cache/huggingface/models/Mistral-7B-Instruct-v0.3.safetensors", 2048 * MiB, std::nullopt,
                  daysAgo(220))
              .file(
                  home + "/Movies/Screen Recording 2026-03-21 at 10.14.02.mov", 1524 * MiB, std::nullopt, daysAgo(300))
              // Abandoned projects.
              .file(home + "/old-projects/todo-app/package.json", 1, std::nullopt, daysAgo(1000))
              .file(
                  home + "/old-projects/todo-app/node_modules/lodash/lodash.js", 120 * MiB, std::nullopt, daysAgo(1000))
              .file(home + "/old-projects/rust-cli/src/main.rs", 8 * MiB, std::nullopt, daysAgo(900))
              .file(home + "/old-projects/homepage/index.html", 4 * MiB, std::nullopt, daysAgo(1100))
              // Folders the user may not read.
              .markInaccessible(home + "/.Trash")
              .markInaccessible(home + "/Library/Application Support/com.apple.TCC")
              // A cloud-only folder: its video is in the tree but a scan never sees it.
              .file(cloudArchive + "/Family Reunion 2019.mov", 6144 * MiB, std::nullopt, daysAgo(1300))
              .markDataless(cloudArchive, true);

    return makeFixture("busy-developer", "Busy Developer", home, tree);
}

ScanFixture mostlySystem()
{
    const VirtualFSBuilder tree
        = VirtualFSBuilder("/", device)
              .file("/System/Library/Frameworks/WebKit.framework/WebKit", 8192 * MiB, std::nullopt, daysAgo(1400))
              .file("/System/Library/dyld/dyld_shared_cache_arm64e", 4096 * MiB, std::nullopt, daysAgo(1400))
              .file("/usr/lib/libSystem.B.dylib", 2548 * MiB, std::nullopt, daysAgo(1300))
              .file("/private/var/vm/swapfile0", 4096 * MiB, std::nullopt, daysAgo(120))
              .file("/private/var/db/diagnostics/0000000000000001.tracev3", 600 * MiB, std::nullopt, daysAgo(400))
              .file("/Users/dev/Documents/Tax Return 2026.pdf", 80 * MiB, std::nullopt, daysAgo(3))
              .file("/Users/dev/Movies/Lisbon Trip.mov", 3072 * MiB, std::nullopt, daysAgo(60))
              .file("/Users/dev/Library/Caches/com.apple.Safari/Cache.db", 900 * MiB, std::nullopt, daysAgo(10))
              .markInaccessible("/.Spotlight-V100")
              .markInaccessible("/.fseventsd")
              .markInaccessible("/.DocumentRevisions-V100")
              .markInaccessible("/private/var/audit")
              .markInaccessible("/Users/dev/.Trash");

    return makeFixture("mostly-system", "Mostly System", "/", tree);
}

ScanFixture longTailHeavy()
{
    const std::string home = "/Users/dev";
    VirtualFSBuilder tree = VirtualFSBuilder(home, device)
                                .file(home + "/VMs/ubuntu-24.04-arm64.qcow2", 5120 * MiB, std::nullopt, daysAgo(250))
                                .file(home + "/.cache/huggingface/models/Qwen2.5-7B-Instruct.safetensors", 3072 * MiB,
                                    std::nullopt, daysAgo(300));
    // proj-000 holds 2 MiB and is 400 days old; each next one is 4 days older and 1 MiB larger,
    // cycling through 2 to 8 MiB. proj-082 (728 days) is the last dormant one.
    for (int i = 0; i < 120; ++i) {
        char folder[16];
        std::snprintf(folder, sizeof folder, "proj-%03d", i);
        tree = std::move(tree).file(home + "/experiments/" + folder + "/main.py", (2 + i % 7) * MiB, std::nullopt,
            1765440000 - 345600 * std::int64_t {i});
    }

    return makeFixture("long-tail-heavy", "Long-Tail Heavy", home, tree);
}

} // namespace bytemere::Fixtures
