// Extended attributes of files, and the names of the ones the program reads.
#pragma once

#include <optional>
#include <string>

namespace bytemere::platform {

// Where a downloaded file came from and the page that linked to it, as browsers and download tools
// record them (freedesktop.org common extended attributes).
inline constexpr const char* originURLAttribute = "user.xdg.origin.url";
inline constexpr const char* referrerURLAttribute = "user.xdg.referrer.url";

// The raw bytes of the extended attribute `name` of the file at `path` (symbolic links followed);
// nullopt when it is absent, empty or unreadable, or changed size between the two reads.
[[nodiscard]] std::optional<std::string> extendedAttribute(const std::string& path, const char* name);

} // namespace bytemere::platform
