// The on-device model's answers by path and modification second, kept in explanations.json.
#pragma once

#include "core/explain/Explanation.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace bytemere {

// An actor: every operation takes the cache's own lock, so one cache may be shared by any number of
// threads. Holds at most `capacity` answers after an eviction, least recently used going first, and
// rewrites the whole file after every store. Failures to read or write the file are never reported:
// the cache then starts empty or keeps its answers in memory only.
class ExplanationCache {
public:
    static constexpr std::int64_t defaultCapacity = 1000;

    // Seconds since 1970 with a fraction.
    using Clock = std::function<double()>;

    struct Key {
        std::string path; // the request's path exactly as given ("~" for the home folder)
        std::int64_t modifiedSec = 0; // whole seconds, the fraction cut off toward zero

        bool operator==(const Key&) const = default;
    };

    struct KeyHash {
        std::size_t operator()(const Key& key) const noexcept;
    };

    struct StoredEntry {
        Key key;
        Explanation value;
        std::optional<double> lastUsed;

        bool operator==(const StoredEntry&) const = default;
    };

    // Loads `filePath` when given; without it the cache lives in memory only. A capacity below 1
    // counts as 1. A file that cannot be read, does not decode at any depth or has another version
    // than 2 gives an empty cache, and is set aside before the first save replaces it.
    explicit ExplanationCache(
        std::optional<std::string> filePath, std::int64_t capacity = defaultCapacity, Clock clock = systemClock);

    ExplanationCache(const ExplanationCache&) = delete;
    ExplanationCache& operator=(const ExplanationCache&) = delete;

    // The answer stored for the path and the whole second of `modified`; a hit counts as a use.
    // Never touches the file.
    [[nodiscard]] std::optional<Explanation> lookup(const std::string& path, double modified);

    // Stores the answer under the path and the whole second of `modified`, drops the path's answers
    // for other seconds, evicts beyond capacity and saves. A confidence that is not a finite number is
    // clamped (NaN to 0) first, so the file only ever holds numbers JSON can carry.
    void store(Explanation explanation, const std::string& path, double modified);

    // Drops the least recently used answers beyond capacity.
    void evictIfNeeded();

    [[nodiscard]] std::int64_t count() const;

    // Writes every answer to the file (nothing without a file location).
    void save();

    // <Application Support>/explanations.json.
    [[nodiscard]] static std::optional<std::string> defaultFilePath();

    [[nodiscard]] static double systemClock();

    // The whole seconds of a date, cut toward zero; NaN gives 0 and dates beyond the 64-bit range
    // the nearest end of it.
    [[nodiscard]] static std::int64_t wholeSeconds(double secondsSince1970) noexcept;

private:
    struct Slot {
        Explanation value;
        double lastUsed = 0;
    };

    [[nodiscard]] std::vector<StoredEntry> storedEntries() const;
    void load();
    double nextUseTime();
    void evictLocked();
    void saveLocked();

    const std::optional<std::string> filePath_;
    const std::int64_t capacity_;
    const Clock clock_;

    mutable std::mutex mutex_;
    std::unordered_map<Key, Slot, KeyHash> entries_;
    double latestUse_ = 0;
    bool unusableFileOnDisk_ = false;
};

} // namespace bytemere
