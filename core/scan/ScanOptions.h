// What one scan is asked to do.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace bytemere {

// How urgently a scan's thread runs, from most to least urgent.
enum class TaskPriority : std::uint8_t {
    userInitiated,
    utility,
    background,
};

// An ordered set of texts that also answers lookups by std::string_view.
using TextSet = std::set<std::string, std::less<>>;

struct ScanOptions {
    // Files of at least this many allocated bytes are reported as notable files.
    std::int64_t notableFileThreshold = 1048576;
    // Lower-case extensions (no dot) of folders flagged as packages; packages are still walked.
    TextSet packageExtensions = defaultPackageExtensions();
    // When false, a folder on another device than the root is kept as an empty folder.
    bool crossMountBoundaries = false;
    // Reference time for age strata; absent means the time the scan starts.
    std::optional<std::int64_t> referenceDateSec {};
    // Absolute folder paths dropped from the scan entirely, compared as exact texts.
    TextSet excludedPaths = defaultExcludedPaths();
    TaskPriority priority = TaskPriority::userInitiated;
    // Reader threads of the directory prefetcher; 0 or less reads on the scan's own thread.
    int readerThreads = 8;

    // Built once; every call returns the same set.
    [[nodiscard]] static const TextSet& defaultPackageExtensions();
    [[nodiscard]] static const TextSet& defaultExcludedPaths();

    bool operator==(const ScanOptions&) const = default;
};

} // namespace bytemere
