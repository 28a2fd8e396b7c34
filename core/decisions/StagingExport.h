// The staged items as text: a /bin/sh script of "rm -rf" lines for the user to read and run, and a plain
// list of paths for the clipboard.
#pragma once

#include "core/decisions/ProtectedFolders.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bytemere {

// The script and the items it leaves out, each with the reason the user is told.
struct RemovalScript {
    std::string text;
    std::vector<std::pair<std::string, std::string>> refused; // (path, message)

    bool operator==(const RemovalScript&) const = default;
};

class StagingExport {
public:
    StagingExport() = delete;

    // A header of comment lines (the date in ISO 8601 UTC), a PATH of the system's own folders that
    // the caller's cannot change, and a shell function named rm through which
    // every line below runs: it removes an item only from the folder its path names, checked when the
    // line runs, never crossing into a file system mounted inside it, skips the item with a message
    // naming it otherwise, and answers non-zero once any item failed; then per item an empty line, "# "
    // and its size, and "rm -rf -- " with its quoted path. Every line ends in a line feed. `items` are (absolute
    // path, bytes) in the order wanted. staged.json may have been written by anything, so each path is
    // checked again here: one that is not a normal absolute path, or that the staging policy protects,
    // gets no line and is listed in `refused` instead. When `userFolders` holds identities, each item's
    // is read from the disk, so that a protected folder reached by another path (a bind mount) gets no
    // line either, and the script carries them: an item that is or holds one of them when the script runs
    // is skipped. Each item's line then ends with the identities of the folder above it and of the item, and
    // the item is skipped when either has changed by the time its line runs (a bind mount over a folder
    // above). Call it off the interface thread then.
    [[nodiscard]] static RemovalScript shellScript(const std::vector<std::pair<std::string, std::int64_t>>& items,
        std::chrono::system_clock::time_point date, std::string_view home, const ProtectedFolders& userFolders = {});

    // The paths joined by line feeds, with one more at the end unless there are none.
    [[nodiscard]] static std::string pathList(const std::vector<std::string>& paths);

    // One single-quoted shell word for any bytes but NUL: every "'" becomes "'\''".
    [[nodiscard]] static std::string shellQuote(std::string_view text);

    // The date as 2024-05-01T09:30:00Z.
    [[nodiscard]] static std::string isoDate(std::chrono::system_clock::time_point date);
};

} // namespace bytemere
