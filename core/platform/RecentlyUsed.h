// The desktop's list of recently used files (recently-used.xbel), as applications record them when
// they open a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace bytemere::platform {

struct RecentUse {
    std::optional<double> lastUsed; // seconds since 1970: the latest time an application opened the file
    std::int64_t useCount = 0; // how often applications opened it, all applications together

    bool operator==(const RecentUse&) const = default;
};

// $XDG_DATA_HOME/recently-used.xbel (~/.local/share/recently-used.xbel).
[[nodiscard]] std::string defaultRecentlyUsedPath();

// What the list at `listPath` records for the file at the absolute `path` (compared byte for byte
// with the list's decoded file: address). nullopt when the list is missing, unreadable, not XBEL, or
// does not name the file.
[[nodiscard]] std::optional<RecentUse> recentUse(const std::string& listPath, const std::string& path);

// Seconds since 1970 of an ISO 8601 time as the list writes it ("2024-01-05T10:20:30.5Z", an offset
// such as "+02:00" in place of "Z", or no zone for UTC); nullopt for anything else.
[[nodiscard]] std::optional<double> parseListTime(std::string_view text);

} // namespace bytemere::platform
