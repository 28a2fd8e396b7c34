#include "core/explain/ExplanationCache.h"

#include "core/explain/JsonValues.h"
#include "core/platform/JsonReading.h"
#include "core/platform/StateFile.h"
#include "core/platform/UserFolders.h"
#include "core/taxonomy/HashCombine.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace bytemere {

namespace {

constexpr std::int64_t fileVersion = 2;

// Answers with a confidence JSON cannot carry are clamped; finite values are kept as the model gave them.
double storableConfidence(double confidence) noexcept
{
    if (std::isnan(confidence)) {
        return 0;
    }
    if (std::isinf(confidence)) {
        return confidence > 0 ? 1.0 : 0.0;
    }
    return confidence;
}

std::optional<ExplanationCache::StoredEntry> storedEntryFromJson(const nlohmann::json& json)
{
    const auto* key = jsonvalues::member(json, "key");
    const auto* value = jsonvalues::member(json, "value");
    if (key == nullptr || value == nullptr) {
        return std::nullopt;
    }
    const auto* path = jsonvalues::member(*key, "path");
    const auto* modifiedSec = jsonvalues::member(*key, "modifiedSec");
    if (path == nullptr || modifiedSec == nullptr) {
        return std::nullopt;
    }
    auto keyPath = jsonvalues::text(*path);
    const auto keySec = int64Value(*modifiedSec);
    auto explanation = explanationFromJson(*value);
    if (!keyPath || !keySec || !explanation) {
        return std::nullopt;
    }
    auto entry = ExplanationCache::StoredEntry {};
    entry.key = {std::move(*keyPath), *keySec};
    entry.value = std::move(*explanation);
    if (const auto* lastUsed = jsonvalues::member(json, "lastUsed")) {
        entry.lastUsed = jsonvalues::number(*lastUsed);
        if (!entry.lastUsed) {
            return std::nullopt;
        }
    }
    return entry;
}

// The entries of a version-2 file, or nullopt when any part of it fails to decode.
std::optional<std::vector<ExplanationCache::StoredEntry>> decodeFile(const std::string& bytes)
{
    const std::optional<nlohmann::json> parsed = platform::parseJson(bytes);
    if (!parsed) {
        return std::nullopt;
    }
    const nlohmann::json& json = *parsed;
    const auto* version = jsonvalues::member(json, "version");
    const auto* entries = jsonvalues::member(json, "entries");
    if (version == nullptr || entries == nullptr || !entries->is_array()) {
        return std::nullopt;
    }
    if (int64Value(*version) != fileVersion) {
        return std::nullopt;
    }
    std::vector<ExplanationCache::StoredEntry> decoded;
    decoded.reserve(entries->size());
    for (const auto& item : *entries) {
        auto entry = storedEntryFromJson(item);
        if (!entry) {
            return std::nullopt;
        }
        decoded.push_back(std::move(*entry));
    }
    return decoded;
}

} // namespace

std::size_t ExplanationCache::KeyHash::operator()(const Key& key) const noexcept
{
    std::size_t seed = 0;
    hashCombineValue(seed, key.path);
    hashCombineValue(seed, key.modifiedSec);
    return seed;
}

ExplanationCache::ExplanationCache(std::optional<std::string> filePath, std::int64_t capacity, Clock clock)
    : filePath_(std::move(filePath))
    , capacity_(std::max<std::int64_t>(capacity, 1))
    , clock_(clock ? std::move(clock) : Clock(systemClock))
{
    load();
}

double ExplanationCache::systemClock()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::int64_t ExplanationCache::wholeSeconds(double secondsSince1970) noexcept
{
    if (std::isnan(secondsSince1970)) {
        return 0;
    }
    // -2^63 and 2^63 are exact doubles; everything strictly between them truncates into range.
    if (secondsSince1970 <= -0x1p63) {
        return std::numeric_limits<std::int64_t>::min();
    }
    if (secondsSince1970 >= 0x1p63) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(secondsSince1970);
}

std::optional<std::string> ExplanationCache::defaultFilePath()
{
    return platform::applicationSupportFolder() + "/explanations.json";
}

void ExplanationCache::load()
{
    if (!filePath_) {
        return;
    }
    std::error_code error;
    const auto bytes = platform::readWholeFile(*filePath_, error);
    if (!bytes) {
        unusableFileOnDisk_ = error != std::errc::no_such_file_or_directory;
        return;
    }
    auto decoded = decodeFile(*bytes);
    if (!decoded) {
        unusableFileOnDisk_ = true;
        return;
    }
    for (auto& entry : *decoded) {
        const double lastUsed = entry.lastUsed && std::isfinite(*entry.lastUsed) ? *entry.lastUsed : 0;
        latestUse_ = std::max(latestUse_, lastUsed);
        entry.value.confidence = storableConfidence(entry.value.confidence);
        entries_.insert_or_assign(std::move(entry.key), Slot {std::move(entry.value), lastUsed});
    }
}

double ExplanationCache::nextUseTime()
{
    // Every use gets a time later than all before it, so the recency order is total and survives a
    // restart even when the clock is coarse or goes back.
    double now = clock_();
    if (!(now > latestUse_)) {
        now = std::nextafter(latestUse_, std::numeric_limits<double>::infinity());
    }
    if (std::isfinite(now)) {
        latestUse_ = now;
    }
    return latestUse_;
}

std::optional<Explanation> ExplanationCache::lookup(const std::string& path, double modified)
{
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(Key {path, wholeSeconds(modified)});
    if (found == entries_.end()) {
        return std::nullopt;
    }
    found->second.lastUsed = nextUseTime();
    return found->second.value;
}

void ExplanationCache::store(Explanation explanation, const std::string& path, double modified)
{
    explanation.confidence = storableConfidence(explanation.confidence);
    const std::lock_guard lock(mutex_);
    const std::int64_t modifiedSec = wholeSeconds(modified);
    std::erase_if(entries_,
        [&](const auto& entry) { return entry.first.path == path && entry.first.modifiedSec != modifiedSec; });
    entries_.insert_or_assign(Key {path, modifiedSec}, Slot {std::move(explanation), nextUseTime()});
    evictLocked();
    saveLocked();
}

void ExplanationCache::evictIfNeeded()
{
    const std::lock_guard lock(mutex_);
    evictLocked();
}

void ExplanationCache::evictLocked()
{
    const auto excess = static_cast<std::int64_t>(entries_.size()) - capacity_;
    if (excess <= 0) {
        return;
    }
    std::vector<std::pair<double, const Key*>> byUse;
    byUse.reserve(entries_.size());
    for (const auto& [key, slot] : entries_) {
        byUse.emplace_back(slot.lastUsed, &key);
    }
    const auto cut = byUse.begin() + excess;
    std::nth_element(byUse.begin(), cut - 1, byUse.end(),
        [](const auto& left, const auto& right) { return left.first < right.first; });
    std::vector<Key> doomed;
    doomed.reserve(static_cast<std::size_t>(excess));
    for (auto it = byUse.begin(); it != cut; ++it) {
        doomed.push_back(*it->second);
    }
    for (const auto& key : doomed) {
        entries_.erase(key);
    }
}

std::int64_t ExplanationCache::count() const
{
    const std::lock_guard lock(mutex_);
    return static_cast<std::int64_t>(entries_.size());
}

std::vector<ExplanationCache::StoredEntry> ExplanationCache::storedEntries() const
{
    std::vector<StoredEntry> stored;
    stored.reserve(entries_.size());
    for (const auto& [key, slot] : entries_) {
        stored.push_back(StoredEntry {key, slot.value, slot.lastUsed});
    }
    // Oldest first keeps the file's order stable from one save to the next.
    std::sort(stored.begin(), stored.end(),
        [](const StoredEntry& left, const StoredEntry& right) { return *left.lastUsed < *right.lastUsed; });
    return stored;
}

void ExplanationCache::save()
{
    const std::lock_guard lock(mutex_);
    saveLocked();
}

void ExplanationCache::saveLocked()
{
    if (!filePath_) {
        return;
    }
    std::string text = "{\"entries\":[";
    bool first = true;
    for (const auto& entry : storedEntries()) {
        auto json = nlohmann::json::object();
        json["key"] = {{"path", entry.key.path}, {"modifiedSec", entry.key.modifiedSec}};
        json["value"] = entry.value;
        json["lastUsed"] = *entry.lastUsed;
        std::string line;
        try {
            line = json.dump();
        } catch (const nlohmann::json::type_error&) {
            // A path or text that is not UTF-8 cannot be written as JSON: that answer stays in memory
            // only, and the others still reach the file.
            continue;
        }
        if (!first) {
            text += ',';
        }
        text += line;
        first = false;
    }
    text += "],\"version\":" + std::to_string(fileVersion) + "}";

    if (unusableFileOnDisk_) {
        std::error_code error;
        if (!platform::setAsideFile(*filePath_, error) && error != std::errc::no_such_file_or_directory) {
            return; // never overwrite a file we could not read and could not keep
        }
        unusableFileOnDisk_ = false;
    }
    (void)platform::replaceFileAtomically(*filePath_, text);
}

} // namespace bytemere
