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
struct HeuristicRule;
struct InUseSpec;

// A version number as its components, oldest-first comparable with the vector's own ordering:
// at the first difference the smaller component is older, and a shorter list that runs out
// first is older ([1, 2] is older than [1, 2, 0]).
using Version = std::vector<std::int64_t>;

// List and alias files are small: only this many leading bytes are ever read.
inline constexpr std::size_t inUseFileLimit = 4096;

// The non-empty lines at the start of a small text file, trimmed of tabs and Unicode spaces.
// Empty when the file cannot be read, is empty, or is not valid UTF-8 (also when byte 4096
// cuts a character in two). Any of LF, VT, FF, CR, CRLF, NEL, LS and PS ends a line; a leading
// byte-order mark is dropped.
[[nodiscard]] std::vector<std::string> readTrimmedLines(const std::string& path, const FileSystem& fileSystem);

// "v2.10.0" and "2.10.0" give [2, 10, 0]. Each "."-separated part must be an optional sign and
// ASCII digits that fit in 64 bits; none for "", "v", "2.x", "1..2", "1.2-beta" or " 1.2".
[[nodiscard]] std::optional<Version> parseVersion(std::string_view text);

// The name of the newest candidate; among equal versions the first listed. None when empty.
[[nodiscard]] std::optional<std::string> newestVersion(const std::vector<std::pair<std::string, Version>>& candidates);

// Whether `version` starts with `prefix`: [1, 2, 3] starts with [1, 2], [1, 20] does not.
[[nodiscard]] bool versionStartsWith(const Version& version, const Version& prefix);

// The subfolder name that one list line stands for, or none. Tried in turn, for at most eight
// names (the line, then up to seven reached through alias files, so alias cycles end):
// an exact subfolder name; a newest-keyword, meaning the newest subfolder that is a version;
// a version V, meaning the newest subfolder whose version starts with V (a version line never
// goes on to the aliases); otherwise the first line of the alias file named after it.
[[nodiscard]] std::optional<std::string> resolveName(const InUseSpec& inUse, const std::string& line,
    const std::vector<std::string>& subfolderNames, const FileSystem& fileSystem);

// The in-use subfolders of `baseFolder`, one per list line that resolves, in line order (a
// folder named by two lines is listed twice). Empty when the base folder cannot be read, which
// also leaves the list file unread. Symbolic links to folders are not subfolders here.
[[nodiscard]] std::vector<std::string> resolveInUsePaths(
    const InUseSpec& inUse, const std::string& baseFolder, const FileSystem& fileSystem);

// The in-use variant of `base`: a required rule for exactly `inUsePaths` (its only criterion), with
// the in-use title and explanation, the base rule's id followed by ".inUse", and neither
// representsChildren nor an in-use part of its own.
[[nodiscard]] HeuristicRule inUseVariant(const HeuristicRule& base, std::vector<std::string> inUsePaths);

} // namespace bytemere
