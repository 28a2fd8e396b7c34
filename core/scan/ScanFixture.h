// The built-in demonstration scans: fixed in-memory trees with a home folder and a reference time.
#pragma once

#include "core/scan/InMemoryFileSystem.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere {

// One demonstration scan. The application reads `fileSystem` wherever it would read the disk,
// expands "~" in the built-in rules to `homePath`, measures ages against `referenceDateSec` and
// scans `rootPath`.
struct ScanFixture {
    std::string name; // the value of BYTEMERE_FIXTURE that selects it
    std::string title; // shown to the user
    std::string rootPath;
    std::string homePath;
    std::int64_t referenceDateSec = 0; // the demonstration's "now", seconds since 1970
    // Shared by everything that reads the tree (scan threads, listings, rules); it never changes.
    std::shared_ptr<const InMemoryFileSystem> fileSystem;

    // The file URL of rootPath ("file:///Users/dev").
    [[nodiscard]] std::string rootURL() const;
};

// The three demonstration scans. Nothing is cached: every call writes and builds the trees again.
namespace Fixtures {

// 2027-01-15 08:00:00 UTC, the shared "now" of every demonstration.
inline constexpr std::int64_t referenceDateSec = 1800000000;

// A developer's home folder: projects, IDE and game data, caches, version-managed runtimes,
// models, unreadable folders and a cloud-only placeholder.
[[nodiscard]] ScanFixture busyDeveloper();
// A whole volume rooted at "/", mostly system files, with five unreadable folders.
[[nodiscard]] ScanFixture mostlySystem();
// A home folder with two large items and 120 small project folders.
[[nodiscard]] ScanFixture longTailHeavy();

// busyDeveloper, mostlySystem, longTailHeavy, in that order.
[[nodiscard]] std::vector<ScanFixture> all();

// The scan whose name equals `name` exactly (titles and other letter cases match nothing).
// All three are built before the names are compared.
[[nodiscard]] std::optional<ScanFixture> named(std::string_view name);

} // namespace Fixtures

} // namespace bytemere
