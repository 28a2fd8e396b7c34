// The texts of the scan status footer and the unreadable-folders sheet, apart from the widgets so
// tests read them directly.
#pragma once

#include "core/scan/ScanEvent.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere::ScanStatusTexts {

// A folder's running totals, for the summary line before the scan has sent its summary.
struct Totals {
    std::int64_t count = 0;
    std::int64_t bytes = 0;

    bool operator==(const Totals&) const = default;
};

// "Scanning…" before the first progress event, then "12,345 items · 1.2 GB" ("items" stays plural).
[[nodiscard]] std::string progressText(const std::optional<ScanProgress>& progress);

// The summary's totals, else the root folder's, else the empty text.
[[nodiscard]] std::string summaryText(const std::optional<ScanSummary>& summary, const std::optional<Totals>& root);

// "1 folder couldn't be read", "2 folders couldn't be read".
[[nodiscard]] std::string unreadableCountText(std::int64_t count);

// A scan's failure as the user reads it: a root that is gone is "“name” is no longer on disk", as a
// staged item that went is; any other message as it stands.
[[nodiscard]] std::string failureText(std::string_view message);

// The path with the home folder written as "~".
[[nodiscard]] std::string displayPath(std::string_view path, std::string_view home);

// The paths one per line, with no line feed after the last.
[[nodiscard]] std::string copiedPaths(const std::vector<std::string>& paths);

inline constexpr std::string_view stoppedText = "Stopped before finishing";
inline constexpr std::string_view unreadableHelp
    = "These folders' contents aren't included in the totals. Click for the list.";

} // namespace bytemere::ScanStatusTexts
