// Whether a folder name reads as an application's reverse-domain bundle identifier.
#pragma once

#include <string_view>

namespace bytemere {

// True for at least three non-empty dot-separated parts without spaces, each made of letters, numbers,
// "-" and "_", whose first part (lower-cased) is a common top-level name such as "com" or "io".
[[nodiscard]] bool looksLikeBundleIdentifier(std::string_view name);

} // namespace bytemere
