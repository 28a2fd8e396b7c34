// The built-in rules as shipped: they decode, keep the format's promises, and classify real
// folders of both desktops, and the demonstration trees, as intended.
#include "core/scan/ScanFixture.h"
#include "core/scan/VirtualFSBuilder.h"
#include "core/taxonomy/HeuristicsDatabase.h"
#include "core/taxonomy/HeuristicsFile.h"
#include "core/taxonomy/IdentityResolver.h"
#include "core/taxonomy/InUseRules.h"
#include "core/taxonomy/NoBundleResolver.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace bytemere {
namespace {

constexpr std::string_view macHome = "/Users/dev";
constexpr std::string_view linuxHome = "/home/ann";

enum class Home { mac, linux };

std::string_view homeOf(Home home)
{
    return home == Home::mac ? macHome : linuxHome;
}

// "~/x" under the given home folder; absolute paths as they are.
std::string at(Home home, std::string_view path)
{
    return path.starts_with("~/") ? std::string(homeOf(home)) + std::string(path.substr(1)) : std::string(path);
}

// The scan's rule: the text after the last ".", none when there is no ".", when it is the first
// character, or when nothing follows it.
std::optional<std::string_view> extensionOf(std::string_view name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) {
        return std::nullopt;
    }
    return name.substr(dot + 1);
}

std::string_view nameOf(std::string_view path)
{
    return path.substr(path.rfind('/') + 1);
}

const HeuristicsFile& shippedFile()
{
    static const HeuristicsFile file = HeuristicsFile::decode(HeuristicsDatabase::builtInResource());
    return file;
}

bool isWithin(std::string_view path, std::string_view folder)
{
    return path == folder || (path.starts_with(folder) && path.size() > folder.size() && path[folder.size()] == '/');
}

TEST(ShippedRulesTest, EveryRuleDecodesAndLoads)
{
    ASSERT_NO_THROW((void)shippedFile());
    EXPECT_GT(shippedFile().rules.size(), 200U);
    EXPECT_EQ(HeuristicsDatabase::loadBuiltInRules(macHome).size(), shippedFile().rules.size());
    EXPECT_EQ(HeuristicsDatabase::builtIn(linuxHome).rules().size(), shippedFile().rules.size());
}

TEST(ShippedRulesTest, IdsAreUniqueStableAndNotReserved)
{
    std::set<std::string> seen;
    for (const HeuristicRule& rule : shippedFile().rules) {
        SCOPED_TRACE(rule.id);
        EXPECT_TRUE(seen.insert(rule.id).second) << "duplicate id";
        EXPECT_FALSE(rule.id.starts_with("user.")) << "user recognizers own this prefix";
        EXPECT_FALSE(rule.id.ends_with(".inUse")) << "in-use variants are named so";
        EXPECT_NE(rule.id.find('.'), std::string::npos) << "ids are dotted";
        EXPECT_TRUE(std::all_of(rule.id.begin(), rule.id.end(), [](unsigned char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.';
        }));
        EXPECT_FALSE(rule.id.starts_with('.') || rule.id.ends_with('.') || rule.id.find("..") != std::string::npos);
    }
}

TEST(ShippedRulesTest, TextsAreComplete)
{
    for (const HeuristicRule& rule : shippedFile().rules) {
        SCOPED_TRACE(rule.id);
        EXPECT_FALSE(rule.title.empty());
        EXPECT_GT(rule.explanation.size(), 30U);
        EXPECT_TRUE(rule.explanation.ends_with('.'));
        if (rule.url) {
            EXPECT_TRUE(rule.urlValue().has_value()) << *rule.url;
        }
        if (rule.inUse) {
            EXPECT_FALSE(rule.inUse->title.empty());
            EXPECT_FALSE(rule.inUse->explanation.empty());
        }
    }
}

// Each rule is a row of its own in the sidebar: the cache rules, one per place a cache lives, are
// told apart by their titles.
TEST(ShippedRulesTest, TheApplicationCacheRulesHaveTitlesOfTheirOwn)
{
    std::map<std::string, std::string> idByTitle;
    for (const HeuristicRule& rule : shippedFile().rules) {
        if (rule.category != FileCategory::appCaches) {
            continue;
        }
        const auto [slot, inserted] = idByTitle.try_emplace(rule.title, rule.id);
        EXPECT_TRUE(inserted) << rule.id << " and " << slot->second << " are both titled " << rule.title;
    }
    EXPECT_GE(idByTitle.size(), 3U);
}

// Only pathPrefixes, restrictToPrefixes and the in-use files are home-expanded; a "~" anywhere
// else would be compared literally and match nothing.
TEST(ShippedRulesTest, HomePathsAreOnlyWhereTheyAreExpanded)
{
    const auto noTilde = [](const std::optional<std::vector<std::string>>& list) {
        return !list
            || std::none_of(list->begin(), list->end(), [](const std::string& e) { return e.starts_with('~'); });
    };
    const auto absolute = [](const std::optional<std::vector<std::string>>& list) {
        return !list || std::all_of(list->begin(), list->end(), [](const std::string& e) {
            return (e.starts_with('/') || e == "~" || e.starts_with("~/")) && !(e.size() > 1 && e.ends_with('/'));
        });
    };
    for (const HeuristicRule& rule : shippedFile().rules) {
        SCOPED_TRACE(rule.id);
        const MatchSpec& match = rule.match;
        EXPECT_TRUE(noTilde(match.pathSuffixes));
        EXPECT_TRUE(noTilde(match.pathPatterns));
        EXPECT_TRUE(noTilde(match.globs));
        EXPECT_TRUE(noTilde(match.confirmFiles));
        EXPECT_TRUE(absolute(match.pathPrefixes));
        EXPECT_TRUE(absolute(match.restrictToPrefixes));
        if (match.directoryNames) {
            for (const std::string& name : *match.directoryNames) {
                EXPECT_EQ(name.find('/'), std::string::npos) << name;
            }
        }
        if (match.extensions) {
            for (const std::string& extension : *match.extensions) {
                EXPECT_FALSE(extension.starts_with('.')) << extension;
            }
        }
        if (rule.inUse) {
            EXPECT_TRUE(match.pathPrefixes && !match.pathPrefixes->empty())
                << "in-use folders are found under the first prefix";
        }
    }
}

// A folder name that people also give their own folders must come with a file that proves
// which tool made it, so that such a folder is never called regenerable.
TEST(ShippedRulesTest, AmbiguousFolderNamesNeedProof)
{
    const std::set<std::string> ambiguous {"build", "dist", "target", "out", "vendor", "bin", "obj", "public", "deps",
        "_build", "env", "venv", "coverage", "bundle", "Debug", "Release", "cache", "Cache", "Caches", ".cache", "logs",
        "Logs", "Pods", "Carthage", "_site", "DerivedData", "clangd"};
    for (const HeuristicRule& rule : shippedFile().rules) {
        if (!rule.match.directoryNames) {
            continue;
        }
        for (const std::string& name : *rule.match.directoryNames) {
            if (!ambiguous.contains(name)) {
                continue;
            }
            SCOPED_TRACE(rule.id + " " + name);
            const bool proven = rule.match.confirmFiles && !rule.match.confirmFiles->empty();
            const bool confined = rule.match.restrictToPrefixes && !rule.match.restrictToPrefixes->empty();
            EXPECT_TRUE(proven || confined);
        }
    }
}

// Suffix rules are tried in rule order and the first that applies wins, so a rule for a
// location must come before a rule for a location that contains it.
TEST(ShippedRulesTest, NarrowerSuffixesComeFirst)
{
    const std::vector<HeuristicRule>& rules = shippedFile().rules;
    for (std::size_t early = 0; early < rules.size(); ++early) {
        for (std::size_t late = early + 1; late < rules.size(); ++late) {
            if (!rules[early].match.pathSuffixes || !rules[late].match.pathSuffixes) {
                continue;
            }
            for (const std::string& wide : *rules[early].match.pathSuffixes) {
                for (const std::string& narrow : *rules[late].match.pathSuffixes) {
                    EXPECT_FALSE(narrow.size() > wide.size() && narrow.find(wide + "/") != std::string::npos)
                        << rules[early].id << " (" << wide << ") hides " << rules[late].id << " (" << narrow << ")";
                }
            }
        }
    }
}

// Files that the table below expects to exist, for the confirm tests.
const std::vector<std::pair<Home, std::string_view>> presentFiles {
    {Home::mac, "~/src/webapp/package.json"},
    {Home::mac, "~/src/webapp/.git/HEAD"},
    {Home::mac, "~/old-projects/shop/package.json"},
    {Home::linux, "~/code/rusty/Cargo.toml"},
    {Home::linux, "~/code/ws/target/CACHEDIR.TAG"},
    {Home::linux, "~/code/mvn/pom.xml"},
    {Home::linux, "~/code/cm/build/CMakeCache.txt"},
    {Home::linux, "~/code/web/package.json"},
    {Home::linux, "~/code/web/package-lock.json"},
    {Home::linux, "~/code/web/node_modules/lodash/package.json"},
    {Home::linux, "~/code/py/.venv/pyvenv.cfg"},
    {Home::linux, "~/code/php/vendor/autoload.php"},
    {Home::linux, "~/code/go/vendor/modules.txt"},
    {Home::linux, "~/code/gr/build.gradle"},
    {Home::linux, "~/code/rb/Gemfile"},
    {Home::linux, "~/code/lib/node_modules/x/package.json"},
};

struct ShippedRulesDisk {
    std::set<std::string, std::less<>> present;

    bool operator()(std::string_view path) const
    {
        const auto next = present.lower_bound(path);
        return next != present.end() && isWithin(*next, path);
    }
};

ShippedRulesDisk diskFor(Home home)
{
    ShippedRulesDisk disk;
    for (const auto& [owner, path] : presentFiles) {
        if (owner == home) {
            disk.present.insert(at(home, path));
        }
    }
    return disk;
}

constexpr bool folder = true;
constexpr bool file = false;
constexpr std::nullopt_t none = std::nullopt;

struct Case {
    Home home;
    std::string_view path;
    bool isFolder;
    std::optional<std::string_view> ruleID;
    FileCategory category;
    SafetyClass safety;
};

using enum FileCategory;
using enum SafetyClass;

const std::vector<Case> cases {
    // A macOS home folder.
    {Home::mac, "~/src/webapp/node_modules", folder, "build.node.modules", buildArtifacts, regenerable},
    {Home::mac, "~/src/webapp/.git", folder, "vcs.git", sourceRepos, userData},
    {Home::mac, "~/src/webapp", folder, none, other, unknown},
    {Home::mac, "~/Library/Developer/Xcode/DerivedData/Storefront-abcdef", folder, "xcode.derivedData", buildArtifacts,
        regenerable},
    {Home::mac, "~/Library/Developer/Xcode/DerivedData/Storefront-abcdef/Build/Products", folder, "xcode.derivedData",
        buildArtifacts, regenerable},
    {Home::mac, "~/Library/Application Support/Steam/steamapps/common/Game One/Game One.app", folder,
        "games.steam.games", applications, usuallySafe},
    {Home::mac, "~/Library/Application Support/Steam/steamapps/common/Game Two/Contents/MacOS", folder,
        "games.steam.games", applications, usuallySafe},
    {Home::mac, "~/Library/Application Support/Steam/steamapps/shadercache/1091500", folder, "games.steam.shaderCache",
        appCaches, regenerable},
    {Home::mac, "~/Library/Application Support/Steam/steamapps", folder, "games.steam.library", applications, unknown},
    {Home::mac, "~/Library/Caches/com.google.Chrome", folder, "browser.cache", appCaches, regenerable},
    {Home::mac, "~/Library/Caches/com.apple.Safari", folder, "browser.cache", appCaches, regenerable},
    {Home::mac, "~/Library/Caches/com.spotify.client", folder, "cache.macos.user", appCaches, regenerable},
    {Home::mac, "~/Library/Caches/com.apple.dt.Xcode", folder, "xcode.caches", developerCache, regenerable},
    {Home::mac, "~/Library/Caches/com.figma.Desktop", folder, "cache.macos.user", appCaches, regenerable},
    {Home::mac, "~/Library/Caches/Homebrew/downloads", folder, "pkg.homebrew", packageManagerCache, regenerable},
    {Home::mac, "~/.nvm/versions/node/v22.12.0/lib/node_modules", folder, "versions.nvm", developerTools, usuallySafe},
    {Home::mac, "~/.nvm/alias", folder, "versions.managerHome", developerTools, unknown},
    {Home::mac, "~/.cache/huggingface/hub/models--meta-llama--Llama-3.1-8B/blobs", folder, "ml.huggingface.hub",
        mlModels, usuallySafe},
    {Home::mac, "~/old-projects/shop/node_modules", folder, "build.node.modules", buildArtifacts, regenerable},
    {Home::mac, "~/old-projects/blog/src", folder, none, other, unknown},
    {Home::mac, "~/.Trash", folder, "trash.user", trash, disposable},
    {Home::mac, "~/Library/Application Support/com.apple.TCC", folder, "system.macos.tcc", systemRequired, required},
    {Home::mac, "~/Library/Mobile Documents/com~apple~CloudDocs", folder, "media.icloudDrive", documents, userData},
    {Home::mac, "~/Library/Application Support/Slack/Cache", folder, "cache.appData.web", appCaches, regenerable},
    {Home::mac, "~/Library/Application Support/Slack", folder, "appdata.macos.applicationSupport", appSupport, unknown},
    {Home::mac, "~/Library/Application Support/Google/Chrome/Default", folder, "browser.profile", appSupport, userData},
    {Home::mac, "~/Library/Application Support/Google/Chrome/OptGuideOnDeviceModel", folder, "ml.browserModel",
        mlModels, usuallySafe},
    {Home::mac, "~/Library/Containers/com.apple.mail/Data/Library/Mail Downloads", folder, "mail.macos.downloads",
        mailData, disposable},
    {Home::mac, "~/Library/Containers/com.tinyspeck.slackmacgap/Data/Library/Caches", folder, "cache.appData.generic",
        appCaches, regenerable},
    {Home::mac, "~/Library/Containers/com.tinyspeck.slackmacgap", folder, "appdata.macos.containers", appSupport,
        unknown},
    {Home::mac, "~/Library/Mail/V10", folder, "mail.macos.store", mailData, required},
    {Home::mac, "~/Downloads/Foo.app", folder, "apps.macos.bundle", applications, userData},
    {Home::mac, "~/src/webapp/node_modules/electron/dist/Electron.app", folder, none, other, unknown},
    {Home::mac, "~/Desktop/Screenshot 2026-01-02 at 10.00.00.png", file, "media.screenshotFiles", screenshots,
        userData},
    {Home::mac, "~/.Trash/Screenshot 2026-01-02 at 10.00.00.png", file, none, media, userData},
    {Home::mac, "~/Library/Developer/CoreSimulator/Devices/ABC", folder, "xcode.simulators", vmImages, usuallySafe},
    // A macOS volume.
    {Home::mac, "/System/Library/Frameworks/Big.framework", folder, "system.macos.system", systemRequired, required},
    {Home::mac, "/System/Library/dyld", folder, "system.macos.system", systemRequired, required},
    {Home::mac, "/usr/lib", folder, "system.unix.usr", systemRequired, required},
    {Home::mac, "/private/var/vm", folder, "system.macos.vm", systemRequired, required},
    {Home::mac, "/private/var/db/diagnostics", folder, "logs.macos.system", logs, required},
    {Home::mac, "/private/var/audit", folder, "logs.macos.audit", logs, required},
    {Home::mac, "/private/var", folder, "system.macos.private", systemRequired, required},
    {Home::mac, "/.Spotlight-V100", folder, "system.macos.volumeData", systemRequired, required},
    {Home::mac, "/.fseventsd", folder, "system.macos.volumeData", systemRequired, required},
    {Home::mac, "/.DocumentRevisions-V100", folder, "system.macos.volumeData", systemRequired, required},
    {Home::mac, "~/Documents", folder, none, other, unknown},
    {Home::mac, "~/Library/Caches/com.apple.Safari", folder, "browser.cache", appCaches, regenerable},
    {Home::mac, "/Applications/Xcode.app", folder, "apps.applications", applications, userData},
    {Home::mac, "~/Pictures/Photos Library.photoslibrary", folder, "media.libraries", media, userData},
    // A Linux home folder: caches, application data, browsers.
    {Home::linux, "~/.cache", folder, "cache.xdg", appCaches, regenerable},
    {Home::linux, "~/.cache/pip", folder, "pkg.pip", packageManagerCache, regenerable},
    {Home::linux, "~/.cache/thumbnails/large", folder, "cache.thumbnails", appCaches, regenerable},
    {Home::linux, "~/.cache/mozilla/firefox/x.default/cache2", folder, "browser.cache", appCaches, regenerable},
    {Home::linux, "~/.cache/google-chrome/Default/Cache", folder, "browser.cache", appCaches, regenerable},
    {Home::linux, "~/.cache/JetBrains/IntelliJIdea2024.1", folder, "ide.jetbrains.caches", developerCache, regenerable},
    {Home::linux, "~/.cache/huggingface/hub/models--x--y", folder, "ml.huggingface.hub", mlModels, usuallySafe},
    {Home::linux, "~/.cache/torch/hub/checkpoints", folder, "ml.cache", mlModels, usuallySafe},
    {Home::linux, "~/.cache/random-app", folder, "cache.xdg", appCaches, regenerable},
    {Home::linux, "~/.local/share/Trash/files/old/node_modules", folder, "trash.user", trash, disposable},
    {Home::linux, "~/.local/share/Steam/steamapps/common/Portal 2", folder, "games.steam.games", applications,
        usuallySafe},
    {Home::linux, "/mnt/games/SteamLibrary/steamapps/common/Hades", folder, "games.steam.games", applications,
        usuallySafe},
    {Home::linux, "/mnt/games/SteamLibrary/steamapps/compatdata/1145360", folder, "games.steam.compatdata", appSupport,
        unknown},
    {Home::linux, "/mnt/games/SteamLibrary/steamapps", folder, "games.steam.library", applications, unknown},
    {Home::linux, "~/.local/share/containers/storage/overlay", folder, "containers.podman", containerImages, userData},
    {Home::linux, "~/.local/share/flatpak/app/org.gnome.Maps", folder, "apps.flatpak.app", applications, required},
    {Home::linux, "~/.local/share/gnome-shell", folder, "appdata.xdg.data", appSupport, unknown},
    {Home::linux, "~/.local/share/evolution/mail", folder, "mail.linux.clients", mailData, required},
    {Home::linux, "~/.var/app/org.mozilla.firefox/cache", folder, "browser.cache", appCaches, regenerable},
    {Home::linux, "~/.var/app/com.slack.Slack/cache", folder, "cache.appData.generic", appCaches, regenerable},
    {Home::linux, "~/.var/app/com.slack.Slack/config", folder, "appdata.flatpak", appSupport, unknown},
    {Home::linux, "~/.config/Code/CachedData", folder, "ide.vscode.cachedData", developerCache, regenerable},
    {Home::linux, "~/.config/Code/User/workspaceStorage", folder, "ide.vscode.workspaceStorage", developerCache,
        usuallySafe},
    {Home::linux, "~/.config/Slack/Code Cache", folder, "cache.appData.web", appCaches, regenerable},
    {Home::linux, "~/.config/Slack", folder, "appdata.xdg.config", appSupport, unknown},
    {Home::linux, "~/.config/google-chrome/Default", folder, "browser.profile", appSupport, userData},
    {Home::linux, "~/.config/google-chrome/Default/Service Worker/CacheStorage", folder, "cache.appData.web", appCaches,
        regenerable},
    {Home::linux, "~/.mozilla/firefox/abc.default-release", folder, "browser.profile", appSupport, userData},
    {Home::linux, "~/.mozilla/firefox/Crash Reports", folder, "logs.appData", logs, disposable},
    // Language package caches and toolchains.
    {Home::linux, "~/.npm/_cacache", folder, "pkg.npm", packageManagerCache, regenerable},
    {Home::linux, "~/.npm/_logs", folder, "pkg.npm.logs", logs, disposable},
    {Home::linux, "~/.cargo/registry/src", folder, "pkg.cargo", packageManagerCache, regenerable},
    {Home::linux, "~/.cargo/bin", folder, "tools.cargo.home", developerTools, unknown},
    {Home::linux, "~/go/pkg/mod", folder, "pkg.go.modules", packageManagerCache, regenerable},
    {Home::linux, "~/go/src/github.com/me/app", folder, none, other, unknown},
    {Home::linux, "~/.gradle/caches/modules-2", folder, "pkg.gradle.caches", packageManagerCache, regenerable},
    {Home::linux, "~/.m2/repository/org", folder, "pkg.maven", packageManagerCache, regenerable},
    {Home::linux, "~/miniconda3/pkgs/numpy-1.26", folder, "pkg.conda.pkgs", packageManagerCache, regenerable},
    {Home::linux, "~/miniconda3/envs/ml", folder, "tools.conda.envs", developerTools, unknown},
    {Home::linux, "~/.nuget/packages/newtonsoft.json", folder, "pkg.nuget", packageManagerCache, regenerable},
    {Home::linux, "~/.cache/composer/files", folder, "pkg.composer", packageManagerCache, regenerable},
    {Home::linux, "~/.gem/ruby/3.1.0/cache", folder, "pkg.gem.installed", developerTools, unknown},
    {Home::linux, "~/.local/share/pnpm/store/v3", folder, "pkg.pnpm", packageManagerCache, regenerable},
    {Home::linux, "~/.cache/yarn/v6", folder, "pkg.yarn", packageManagerCache, regenerable},
    {Home::linux, "~/.ollama/models/blobs", folder, "ml.ollama", mlModels, userData},
    {Home::linux, "~/.pyenv/versions/3.12.1", folder, "versions.pyenv", developerTools, usuallySafe},
    {Home::linux, "~/.rustup/toolchains/stable-x86_64-unknown-linux-gnu", folder, "tools.rustup", developerTools,
        usuallySafe},
    // Build outputs: ambiguous names only with the file that proves them.
    {Home::linux, "~/code/rusty/target", folder, "build.rust.target", buildArtifacts, regenerable},
    {Home::linux, "~/code/ws/target", folder, "build.rust.target", buildArtifacts, regenerable},
    {Home::linux, "~/code/mvn/target", folder, "build.maven.target", buildArtifacts, regenerable},
    {Home::linux, "~/photos/target", folder, none, other, unknown},
    {Home::linux, "~/code/cm/build", folder, "build.cmake", buildArtifacts, regenerable},
    {Home::linux, "~/code/web/build", folder, none, other, unknown},
    {Home::linux, "~/code/gr/build", folder, "build.gradle.build", buildArtifacts, regenerable},
    {Home::linux, "~/code/gr/.gradle", folder, "build.gradle.project", buildArtifacts, regenerable},
    {Home::linux, "~/.gradle", folder, "pkg.gradle.home", developerCache, unknown},
    {Home::linux, "~/code/web/dist", folder, "build.js.dist", buildArtifacts, regenerable},
    {Home::linux, "~/code/web/node_modules/lodash/dist", folder, none, other, unknown},
    {Home::linux, "~/code/web/node_modules", folder, "build.node.modules", buildArtifacts, regenerable},
    {Home::linux, "~/code/lib/node_modules", folder, none, other, unknown},
    {Home::linux, "~/code/web/.next", folder, "build.js.frameworkCache", buildArtifacts, regenerable},
    {Home::linux, "~/code/py/.venv", folder, "build.python.venv", buildArtifacts, usuallySafe},
    {Home::linux, "~/code/py/__pycache__", folder, "build.python.caches", buildArtifacts, regenerable},
    {Home::linux, "~/code/php/vendor", folder, "build.php.vendor", buildArtifacts, regenerable},
    {Home::linux, "~/code/go/vendor", folder, "build.go.vendor", buildArtifacts, usuallySafe},
    {Home::linux, "~/code/other/vendor", folder, none, other, unknown},
    {Home::linux, "~/code/rb/vendor/bundle", folder, "build.ruby.bundle", buildArtifacts, regenerable},
    {Home::linux, "~/code/rb/vendor/bundle/ruby/3.2.0", folder, none, other, unknown},
    {Home::linux, "~/dist", folder, none, other, unknown},
    {Home::linux, "~/out", folder, none, other, unknown},
    // System folders, logs, crash dumps, containers, virtual machines, games.
    {Home::linux, "/var/cache/apt/archives", folder, "pkg.linux.apt", packageManagerCache, regenerable},
    {Home::linux, "/var/cache/man", folder, "system.linux.varCache", appCaches, usuallySafe},
    {Home::linux, "/var/log/journal/abc", folder, "logs.linux.journal", logs, usuallySafe},
    {Home::linux, "/var/log/nginx", folder, "logs.linux.var", logs, usuallySafe},
    {Home::linux, "/var/log/syslog.2.gz", file, "logs.linux.rotated", logs, disposable},
    {Home::linux, "/var/log/syslog.1", file, "logs.linux.rotated", logs, disposable},
    {Home::linux, "/var/log/syslog", file, none, other, unknown},
    {Home::linux, "/var/lib/docker/overlay2", folder, "containers.docker.linux", containerImages, userData},
    {Home::linux, "/var/lib/libvirt/images", folder, "vm.libvirt", vmImages, userData},
    {Home::linux, "/var/lib/flatpak/runtime/org.gnome.Platform", folder, "apps.flatpak.runtime", applications,
        required},
    {Home::linux, "/var/lib/systemd/coredump", folder, "logs.linux.crash", logs, disposable},
    {Home::linux, "/var/crash", folder, "logs.linux.crash", logs, disposable},
    {Home::linux, "~/code/app/core", file, "logs.coreFile", logs, usuallySafe},
    {Home::linux, "~/code/app/core.12345", file, none, other, unknown},
    {Home::linux, "~/code/app/core.1.js", file, none, other, unknown},
    {Home::linux, "~/.xsession-errors", file, "logs.xsessionErrors", logs, disposable},
    {Home::linux, "/swapfile", file, "system.swapFile", systemRequired, required},
    {Home::linux, "/usr/lib/x86_64-linux-gnu", folder, "system.unix.usr", systemRequired, required},
    {Home::linux, "/usr/local/lib/node_modules", folder, "system.usrLocal", applications, unknown},
    {Home::linux, "/usr/share/ollama/.ollama/models", folder, "ml.ollama", mlModels, userData},
    {Home::linux, "/boot", folder, "system.linux.boot", systemRequired, required},
    {Home::linux, "/lost+found", folder, "system.lostFound", systemRequired, required},
    {Home::linux, "/home/bob/.cache/pip", folder, "cache.otherUsers", appCaches, regenerable},
    {Home::linux, "/home/bob/.local/share/Trash", folder, "trash.otherUsers", trash, disposable},
    {Home::linux, "/media/ann/USB/.Trash-1000", folder, "trash.volume", trash, disposable},
    {Home::linux, "~/VirtualBox VMs/Win11", folder, "vm.machines", vmImages, userData},
    {Home::linux, "~/.android/avd/Pixel_8.avd", folder, "vm.android.avd", vmImages, usuallySafe},
    {Home::linux, "~/Android/Sdk/system-images/android-34", folder, "tools.android.systemImages", developerTools,
        usuallySafe},
    {Home::linux, "~/.vscode/extensions/ms-python.python-2024.1.0", folder, "ide.vscode.extensions", developerTools,
        unknown},
    {Home::linux, "~/snap/firefox/common/.cache", folder, "browser.cache", appCaches, regenerable},
    {Home::linux, "~/snap/slack/common/.cache", folder, "cache.appData.generic", appCaches, regenerable},
    {Home::linux, "~/snap/slack", folder, "appdata.snap", appSupport, unknown},
    {Home::linux, "~/Pictures/Screenshots", folder, "media.screenshots", screenshots, userData},
    {Home::linux, "~/.local/share/Bytemere", folder, "system.bytemere.state", appSupport, userData},
    {Home::linux, "~/.thunderbird/abc.default/ImapMail", folder, "mail.thunderbird", mailData, required},
    {Home::linux, "~/Games/Heroic/Prefixes/foo", folder, "games.wine", appSupport, userData},
    {Home::linux, "~/.local/share/lutris/runners/wine", folder, "games.runtimes", developerTools, usuallySafe},
    {Home::linux, "~/.local/share/keyrings", folder, "system.secrets", appSupport, required},
    {Home::mac, "~/.ssh", folder, "system.secrets", appSupport, required},
};

TEST(ShippedRulesTest, RealPathsClassifyAsIntended)
{
    const HeuristicsDatabase mac = HeuristicsDatabase::builtIn(macHome);
    const HeuristicsDatabase linux = HeuristicsDatabase::builtIn(linuxHome);
    const ShippedRulesDisk macDisk = diskFor(Home::mac);
    const ShippedRulesDisk linuxDisk = diskFor(Home::linux);
    for (const Case& row : cases) {
        const std::string path = at(row.home, row.path);
        SCOPED_TRACE(path);
        const HeuristicsDatabase& database = row.home == Home::mac ? mac : linux;
        const ShippedRulesDisk& disk = row.home == Home::mac ? macDisk : linuxDisk;
        const std::string_view name = nameOf(path);
        const Classification result = database.classify(
            path, name, row.isFolder ? ObjType::directory : ObjType::regular, extensionOf(name), disk);
        EXPECT_EQ(result.ruleID, row.ruleID ? std::optional<std::string>(*row.ruleID) : std::nullopt);
        EXPECT_EQ(result.category, row.category);
        EXPECT_EQ(result.safety, row.safety);
    }
}

// Every entry of a demonstration tree with the classification the scan gives it: its own, merged
// with its folder's.
std::map<std::string, Classification> classifyTree(const ScanFixture& fixture)
{
    const HeuristicsDatabase database = HeuristicsDatabase::builtIn(fixture.homePath);
    const FileSystem& fileSystem = *fixture.fileSystem;
    const auto exists = [&](std::string_view path) { return fileSystem.exists(std::string(path)); };
    std::map<std::string, Classification> merged;
    const std::string_view rootName = nameOf(fixture.rootPath);
    merged[fixture.rootPath] = database.classify(fixture.rootPath, rootName.empty() ? fixture.rootPath : rootName,
        ObjType::directory, extensionOf(rootName), exists);
    std::vector<std::string> folders {fixture.rootPath};
    while (!folders.empty()) {
        const std::string parent = folders.back();
        folders.pop_back();
        const DirReadResult read = fileSystem.readDirectory(parent);
        for (const RawEntry& entry : read.entries) {
            const std::string path = (parent == "/" ? "" : parent) + "/" + entry.name;
            const Classification own
                = database.classify(path, entry.name, entry.objType, extensionOf(entry.name), exists);
            merged[path] = own.inheriting(merged.at(parent));
            if (entry.objType == ObjType::directory) {
                folders.push_back(path);
            }
        }
    }
    return merged;
}

struct TreeCase {
    std::string_view path;
    std::optional<std::string_view> ruleID;
    FileCategory category;
    SafetyClass safety;
};

void expectTree(const ScanFixture& fixture, const std::vector<TreeCase>& expected)
{
    const std::map<std::string, Classification> merged = classifyTree(fixture);
    for (const TreeCase& row : expected) {
        const std::string path
            = row.path.starts_with("~/") ? fixture.homePath + std::string(row.path.substr(1)) : std::string(row.path);
        SCOPED_TRACE(path);
        const auto found = merged.find(path);
        ASSERT_NE(found, merged.end()) << "not in the tree";
        EXPECT_EQ(found->second.ruleID, row.ruleID ? std::optional<std::string>(*row.ruleID) : std::nullopt);
        EXPECT_EQ(found->second.category, row.category);
        EXPECT_EQ(found->second.safety, row.safety);
    }
}

TEST(ShippedRulesTest, BusyDeveloperDemonstration)
{
    expectTree(Fixtures::busyDeveloper(),
        {
            {"~/src/webapp", none, other, unknown},
            {"~/src/webapp/src/checkout.tsx", none, other, unknown},
            {"~/src/webapp/node_modules", "build.node.modules", buildArtifacts, regenerable},
            {"~/src/webapp/node_modules/typescript/typescript.js", "build.node.modules", buildArtifacts, regenerable},
            {"~/src/webapp/.git", "vcs.git", sourceRepos, userData},
            {"~/src/webapp/.git/objects/pack", "vcs.git", sourceRepos, userData},
            {"~/Library/Developer/Xcode/DerivedData/Storefront-bqzkxmvtuwjhgfcd", "xcode.derivedData", buildArtifacts,
                regenerable},
            {"~/Library/Developer/Xcode/DerivedData/Storefront-bqzkxmvtuwjhgfcd/Build/Products/Debug/"
             "libStorefrontKit.a",
                "xcode.derivedData", buildArtifacts, regenerable},
            {"~/Downloads/Xcode_16.2.dmg", none, archivesInstallers, userData},
            {"~/Library/Application Support/Steam/steamapps", "games.steam.library", applications, unknown},
            {"~/Library/Application Support/Steam/steamapps/appmanifest_1465360.acf", "games.steam.library",
                applications, unknown},
            {"~/Library/Application Support/Steam/steamapps/common/Starfall Tactics", "games.steam.games", applications,
                usuallySafe},
            {"~/Library/Application Support/Steam/steamapps/common/Starfall Tactics/Starfall Tactics.app",
                "games.steam.games", applications, usuallySafe},
            {"~/Library/Application Support/Steam/steamapps/common/Harbor Lights/Contents/MacOS/Harbor Lights",
                "games.steam.games", applications, usuallySafe},
            {"~/Library/Application Support/Steam/steamapps/shadercache/1465360", "games.steam.shaderCache", appCaches,
                regenerable},
            {"~/Library/Caches", "cache.macos.user", appCaches, regenerable},
            {"~/Library/Caches/com.google.Chrome/Default/Cache/Cache_Data/data_3", "browser.cache", appCaches,
                regenerable},
            {"~/Library/Caches/org.mozilla.firefox/cache2", "browser.cache", appCaches, regenerable},
            {"~/Library/Caches/com.spotify.client", "cache.macos.user", appCaches, regenerable},
            {"~/Library/Caches/com.apple.dt.Xcode/Downloads/XcodeDocumentation-16.2.tmp", "xcode.caches",
                developerCache, regenerable},
            {"~/Library/Caches/com.figma.Desktop", "cache.macos.user", appCaches, regenerable},
            {"~/Library/Caches/Homebrew/downloads/node--22.12.0.arm64_sequoia.bottle.tar.gz", "pkg.homebrew",
                packageManagerCache, regenerable},
            {"~/.nvm/alias/default", "versions.managerHome", developerTools, unknown},
            {"~/.nvm/versions/node/v22.12.0", "versions.nvm", developerTools, usuallySafe},
            {"~/.nvm/versions/node/v18.17.1/bin/node", "versions.nvm", developerTools, usuallySafe},
            {"~/.cache/huggingface/models/Mistral-7B-Instruct-v0.3.safetensors", "ml.huggingface", mlModels,
                usuallySafe},
            {"~/Movies/Screen Recording 2026-03-21 at 10.14.02.mov", "media.screenshotFiles", screenshots, userData},
            {"~/old-projects/todo-app/node_modules", "build.node.modules", buildArtifacts, regenerable},
            {"~/old-projects/rust-cli/src/main.rs", none, other, unknown},
            {"~/old-projects/homepage/index.html", none, other, unknown},
            {"~/.Trash", "trash.user", trash, disposable},
            {"~/Library/Application Support/com.apple.TCC", "system.macos.tcc", systemRequired, required},
            {"~/Library/Mobile Documents/com~apple~CloudDocs/Archive 2019", "media.icloudDrive", documents, userData},
        });
}

TEST(ShippedRulesTest, MostlySystemDemonstration)
{
    expectTree(Fixtures::mostlySystem(),
        {
            {"/System/Library/Frameworks/WebKit.framework/WebKit", "system.macos.system", systemRequired, required},
            {"/System/Library/dyld/dyld_shared_cache_arm64e", "system.macos.system", systemRequired, required},
            {"/usr/lib/libSystem.B.dylib", "system.unix.usr", systemRequired, required},
            {"/private/var/vm/swapfile0", "system.macos.vm", systemRequired, required},
            {"/private/var/db/diagnostics/0000000000000001.tracev3", "logs.macos.system", logs, required},
            {"/private/var/audit", "logs.macos.audit", logs, required},
            {"/.Spotlight-V100", "system.macos.volumeData", systemRequired, required},
            {"/.fseventsd", "system.macos.volumeData", systemRequired, required},
            {"/.DocumentRevisions-V100", "system.macos.volumeData", systemRequired, required},
            {"/Users/dev/Documents/Tax Return 2026.pdf", none, documents, userData},
            {"/Users/dev/Movies/Lisbon Trip.mov", none, media, userData},
            {"/Users/dev/Library/Caches/com.apple.Safari/Cache.db", "browser.cache", appCaches, regenerable},
            {"/Users/dev/.Trash", "trash.user", trash, disposable},
        });
}

TEST(ShippedRulesTest, LongTailHeavyDemonstration)
{
    expectTree(Fixtures::longTailHeavy(),
        {
            {"~/VMs/ubuntu-24.04-arm64.qcow2", none, vmImages, userData},
            {"~/.cache/huggingface/models/Qwen2.5-7B-Instruct.safetensors", "ml.huggingface", mlModels, usuallySafe},
            {"~/experiments/proj-000/main.py", none, other, unknown},
            {"~/experiments/proj-119", none, other, unknown},
        });
}

const HeuristicRule& expandedRule(std::string_view id, std::string_view home)
{
    static std::map<std::string, std::vector<HeuristicRule>, std::less<>> byHome;
    auto found = byHome.find(home);
    if (found == byHome.end()) {
        found = byHome.emplace(std::string(home), HeuristicsDatabase::loadBuiltInRules(home)).first;
    }
    const auto rule
        = std::find_if(found->second.begin(), found->second.end(), [&](const HeuristicRule& r) { return r.id == id; });
    EXPECT_NE(rule, found->second.end()) << id;
    return *rule;
}

std::vector<std::string> inUsePaths(const HeuristicRule& rule, const FileSystem& fileSystem)
{
    return resolveInUsePaths(*rule.inUse, rule.match.pathPrefixes->front(), fileSystem);
}

TEST(ShippedRulesTest, InUseVersionsOfTheDemonstration)
{
    const ScanFixture fixture = Fixtures::busyDeveloper();
    for (const HeuristicRule& rule : HeuristicsDatabase::loadBuiltInRules(fixture.homePath)) {
        if (!rule.inUse) {
            continue;
        }
        SCOPED_TRACE(rule.id);
        const std::vector<std::string> paths = inUsePaths(rule, *fixture.fileSystem);
        if (rule.id == "versions.nvm") {
            EXPECT_EQ(paths, std::vector<std::string> {"/Users/dev/.nvm/versions/node/v22.12.0"});
        } else {
            EXPECT_TRUE(paths.empty());
        }
    }

    // Through the database: the version in use is required, the other one stays offered.
    const HeuristicsDatabase database
        = HeuristicsDatabase::builtIn(fixture.homePath).addingInUseRules(*fixture.fileSystem);
    const auto classify = [&](const std::string& path) {
        const std::string_view name = nameOf(path);
        return database.classify(path, name, ObjType::directory, extensionOf(name), PathExists::never());
    };
    EXPECT_EQ(classify("/Users/dev/.nvm/versions/node/v22.12.0"),
        (Classification {developerTools, required, "versions.nvm.inUse"}));
    EXPECT_EQ(classify("/Users/dev/.nvm/versions/node/v22.12.0/lib"),
        (Classification {developerTools, required, "versions.nvm.inUse"}));
    EXPECT_EQ(classify("/Users/dev/.nvm/versions/node/v18.17.1"),
        (Classification {developerTools, usuallySafe, "versions.nvm"}));
}

// nvm's real layout: the default alias names an LTS line through two alias files.
TEST(ShippedRulesTest, NvmFollowsItsAliasFiles)
{
    const InMemoryFileSystem disk = VirtualFSBuilder("/home/ann", 1)
                                        .file("/home/ann/.nvm/versions/node/v18.20.4/bin/node", 1)
                                        .file("/home/ann/.nvm/versions/node/v20.18.0/bin/node", 1)
                                        .file("/home/ann/.nvm/versions/node/v22.12.0/bin/node", 1)
                                        .textFile("/home/ann/.nvm/alias/default", "lts/*\n")
                                        .textFile("/home/ann/.nvm/alias/lts/*", "lts/iron\n")
                                        .textFile("/home/ann/.nvm/alias/lts/iron", "v20.18.0\n")
                                        .build();
    EXPECT_EQ(inUsePaths(expandedRule("versions.nvm", linuxHome), disk),
        std::vector<std::string> {"/home/ann/.nvm/versions/node/v20.18.0"});

    const InMemoryFileSystem newest = VirtualFSBuilder("/home/ann", 1)
                                          .file("/home/ann/.nvm/versions/node/v18.20.4/bin/node", 1)
                                          .file("/home/ann/.nvm/versions/node/v22.12.0/bin/node", 1)
                                          .textFile("/home/ann/.nvm/alias/default", "node\n")
                                          .build();
    EXPECT_EQ(inUsePaths(expandedRule("versions.nvm", linuxHome), newest),
        std::vector<std::string> {"/home/ann/.nvm/versions/node/v22.12.0"});
}

// pyenv's global version file lists one version per line, possibly a prefix such as 3.12.
TEST(ShippedRulesTest, PyenvReadsItsGlobalVersionFile)
{
    const InMemoryFileSystem disk = VirtualFSBuilder("/home/ann", 1)
                                        .file("/home/ann/.pyenv/versions/3.11.9/bin/python", 1)
                                        .file("/home/ann/.pyenv/versions/3.12.1/bin/python", 1)
                                        .file("/home/ann/.pyenv/versions/3.12.4/bin/python", 1)
                                        .textFile("/home/ann/.pyenv/version", "3.12\n3.11.9\nsystem\n")
                                        .build();
    EXPECT_EQ(inUsePaths(expandedRule("versions.pyenv", linuxHome), disk),
        (std::vector<std::string> {"/home/ann/.pyenv/versions/3.12.4", "/home/ann/.pyenv/versions/3.11.9"}));
}

std::optional<std::string> identityTitle(std::string_view id, const std::string& path, const FileSystem& fileSystem)
{
    const NoBundleResolver bundles;
    const IdentityResolver resolver(fileSystem, bundles);
    const IdentityResolver::Result result
        = resolver.resolve(expandedRule(id, macHome), path, std::string(nameOf(path)));
    return result.identity ? std::optional(result.identity->displayTitle()) : std::nullopt;
}

TEST(ShippedRulesTest, IdentityPartsNameTheDemonstrationProject)
{
    const ScanFixture fixture = Fixtures::busyDeveloper();
    EXPECT_EQ(identityTitle("build.node.modules", "/Users/dev/src/webapp/node_modules", *fixture.fileSystem),
        "Dependencies of acme-storefront 3.4.1");
    EXPECT_EQ(identityTitle("vcs.git", "/Users/dev/src/webapp/.git", *fixture.fileSystem),
        "Git repository of acme-storefront 3.4.1");
    // The old project's package.json holds nothing readable.
    EXPECT_EQ(identityTitle("build.node.modules", "/Users/dev/old-projects/todo-app/node_modules", *fixture.fileSystem),
        std::nullopt);
}

std::string plist(std::string_view entries)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + std::string(entries)
        + "</dict></plist>\n";
}

// The descriptor files the identity parts read, in the layout the tools write them.
TEST(ShippedRulesTest, IdentityPartsReadTheToolsDescriptors)
{
    const std::string lib = "/Users/dev/Library";
    const InMemoryFileSystem disk
        = VirtualFSBuilder("/Users/dev", 1)
              .textFile(lib + "/Developer/CoreSimulator/Devices/5A1E/device.plist",
                  plist("<key>name</key><string>iPhone 16 Pro</string>"
                        "<key>runtime</key><string>com.apple.CoreSimulator.SimRuntime.iOS-18-2</string>"))
              .textFile(lib + "/Developer/Xcode/DerivedData/Shop-abc/info.plist",
                  plist("<key>WorkspacePath</key><string>/Users/dev/src/Shop/Shop.xcodeproj</string>"))
              .textFile(lib + "/Application Support/MobileSync/Backup/00008110/Info.plist",
                  plist("<key>Device Name</key><string>Ann's iPhone</string>"
                        "<key>Product Type</key><string>iPhone14,2</string>"))
              .textFile("/Users/dev/.vscode/extensions/ms-python.python-2024.22.0/package.json",
                  R"({"name": "python", "displayName": "Python", "version": "2024.22.0", "publisher": "ms-python"})")
              .textFile("/Applications/Maps.app/Contents/Info.plist",
                  plist("<key>CFBundleName</key><string>Maps</string>"
                        "<key>CFBundleShortVersionString</key><string>3.0</string>"))
              .build();
    EXPECT_EQ(identityTitle("xcode.simulators", lib + "/Developer/CoreSimulator/Devices/5A1E", disk),
        "Simulator: iPhone 16 Pro com.apple.CoreSimulator.SimRuntime.iOS-18-2");
    EXPECT_EQ(identityTitle("xcode.derivedData", lib + "/Developer/Xcode/DerivedData/Shop-abc", disk),
        "Xcode build data of /Users/dev/src/Shop/Shop.xcodeproj");
    EXPECT_EQ(identityTitle("backup.ios", lib + "/Application Support/MobileSync/Backup/00008110", disk),
        "Backup of Ann's iPhone iPhone14,2");
    EXPECT_EQ(identityTitle("ide.vscode.extensions", "/Users/dev/.vscode/extensions/ms-python.python-2024.22.0", disk),
        "Python 2024.22.0");
    EXPECT_EQ(identityTitle("apps.applications", "/Applications/Maps.app", disk), "Maps 3.0");
    // A container that stands for its children has no owner of its own.
    EXPECT_EQ(identityTitle("xcode.derivedData", lib + "/Developer/Xcode/DerivedData", disk), std::nullopt);
}

} // namespace
} // namespace bytemere
