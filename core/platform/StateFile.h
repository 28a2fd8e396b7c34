// Reading, replacing and setting aside the program's own state files (the JSON stores).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace bytemere::platform {

// Far above any state file the program writes (10,000 staged items take about 2.5 MB), and small
// enough that reading and refusing any file up to it takes well under a second.
inline constexpr std::size_t stateFileSizeLimit = std::size_t {16} << 20;

// The whole content of the regular file at `path` (symbolic links followed), or nullopt with `error`
// set to the failing call's errno: ENOENT when there is no file, EISDIR for a folder, EINVAL for
// anything else that is not a regular file, EFBIG for a file larger than `limit` bytes.
[[nodiscard]] std::optional<std::string> readWholeFile(
    const std::string& path, std::error_code& error, std::size_t limit = stateFileSizeLimit);

// Why a state file of `size` bytes at `path` cannot be saved: it passes stateFileSizeLimit, so it would
// not be read back. In words for the user; nullopt when it fits.
[[nodiscard]] std::optional<std::string> oversizeMessage(const std::string& path, std::size_t size);

// Replaces the file at `path` with `bytes` so that a reader sees either the old or the new content,
// never a mix, also across a crash: creates the missing folders, removes the temporary files of earlier
// replaces that never finished, writes a new file (mode 0600) in the same folder, holding a lock on it
// (flock) until it is in place, flushes it to disk and renames it over the target. Answers no error, or the errno of
// the step that failed (EFBIG for more than stateFileSizeLimit bytes, which readWholeFile would refuse); on failure the
// target is untouched and the temporary file is gone.
[[nodiscard]] std::error_code replaceFileAtomically(const std::string& path, std::string_view bytes);

// Removes the temporary files that replaceFileAtomically left beside `path` when it was stopped
// mid-write ("<name>.tmp-" and six letters or digits, regular files only); nothing else is touched. A
// temporary file whose lock is held is being written by a running copy and stays; one on a file system
// without locks goes only when it is more than a day old. Best effort: what cannot be removed stays.
void removeStaleTemporaries(const std::string& path);

// Renames a state file that could not be used to "<path>.unreadable", or "<path>.unreadable-2", "-3"...
// when that name is taken, so that the next save does not destroy it. Answers the new path, or nullopt
// with `error` set (ENOENT when there is nothing to set aside).
[[nodiscard]] std::optional<std::string> setAsideFile(const std::string& path, std::error_code& error);

} // namespace bytemere::platform
