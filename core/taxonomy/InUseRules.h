// In-use variants of recognizer rules: which version folders the tools on this machine use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bytemere {

class FileSystem;

// A version number as its components, oldest-first comparable with the vector's own ordering:
// at the first difference the smaller component is older, and a shorter list that runs out
// first is older ([1, 2] is older than [1, 2, 0]).
using Version = std::vector<std::int64_t>;

// List and alias files are small: only this many leading bytes are ever read.
inline constexpr std::size_t inUseFileLimit = 4096;

// The non-empty lines at the start of a small text file, trimmed of tabs and Unicode spaces.
// Empty when the file cannot be read, is empty, or is not valid UTF-8 (also when byte 4096
// cuts a character in two). Any of LF, VT, FF, CR, CRLF, NEL, LS and PS ends a line.
[[nodiscard]] std::vector<std::string> readTrimmedLines(const std::string& path, const FileSystem& fileSystem);

// "v2.10.0" and "2.10.0" give [2, 10, 0]. Each "."-separated part must be an optional sign and
// ASCII digits that fit in 64 bits; none for "", "v", "2.x", "1..2", "1.2-beta" or " 1.2".
[[nodiscard]] std::optional<Version> parseVersion(std::string_view text);

// The name of the newest candidate; among equal versions the first listed. None when empty.
[[nodiscard]] std::optional<std::string>
newestVersion(const std::vector<std::pair<std::string, Version>>& candidates);

// Whether `version` starts with `prefix`: [1, 2, 3] starts with [1, 2], [1, 20] does not.
[[nodiscard]] bool versionStartsWith(const Version& version, const Version& prefix);

} // namespace bytemere
