// Whether something is at a path, as the staging list needs to know before it forgets an item: an
// answer of "absent" must be sure, so anything short of a clear "no such entry" is "unknown". The disk is
// asked as removal reaches an item, never through a link above it: what a link leads to is not the item.
#pragma once

#include <functional>
#include <string>

namespace bytemere {

class FileSystem;

enum class PathPresence {
    present,
    absent, // the folder above was searched and has no such entry
    unknown, // the path could not be tested (no permission, I/O error, a stale network mount)
    behindLink, // a folder above is a symbolic link: the item is not there, nor gone, and removal refuses it
};

using PresenceProbe = std::function<PathPresence(const std::string& path)>;

// The real disk, reached from "/" one name at a time without following a link (holdItem): a link above
// the item is `behindLink`, a link at the path is present (even a dangling one). Safe to call from any
// thread.
[[nodiscard]] PathPresence diskPresence(const std::string& path);

// The `exists` test of `fileSystem` (an in-memory demonstration tree): it knows no "unknown". The file
// system must outlive the probe.
[[nodiscard]] PresenceProbe presenceIn(const FileSystem& fileSystem);

// Whether the item at the absolute `path` has gone from the disk: it is absent while the folder that held
// it is present. An unmounted volume or an unreachable folder above therefore never counts as vanished.
[[nodiscard]] bool hasVanished(const std::string& path, const PresenceProbe& probe);

} // namespace bytemere
