// Whether something is at a path, as the staging list needs to know before it forgets an item: an
// answer of "absent" must be sure, so anything short of a clear "no such entry" is "unknown". The disk is
// asked as removal reaches an item, never through a link above it: what a link leads to is not the item.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace bytemere {

class FileSystem;

enum class PathPresence {
    present,
    absent, // the folder above was searched and has no such entry
    unknown, // the path could not be tested (no permission, I/O error, a stale network mount)
    behindLink, // a folder above is a symbolic link: the item is not there, nor gone, and removal refuses it
    folderAboveMoved, // the folder searched was replaced or moved meanwhile: it says nothing of the item
};

using PresenceProbe = std::function<PathPresence(const std::string& path)>;

// The real disk, reached from "/" one name at a time without following a link (holdItem): a link above
// the item is `behindLink`, a link at the path is present (even a dangling one). A folder without the
// item is looked up again by its path afterwards; when that is no longer the folder searched, the answer
// is `folderAboveMoved`. Safe to call from any thread.
[[nodiscard]] PathPresence diskPresence(const std::string& path);

// The same, calling `afterSearch` between the search of the folder above and the look at its path
// again (tests move folders there).
[[nodiscard]] PathPresence diskPresenceWithHook(const std::string& path, const std::function<void()>& afterSearch);

// The `exists` test of `fileSystem` (an in-memory demonstration tree): it knows no "unknown". The probe
// holds the tree, so that a probe still running on a worker never outlives it.
[[nodiscard]] PresenceProbe presenceIn(std::shared_ptr<const FileSystem> fileSystem);

// How long a second look at items that seem gone waits after the first: a folder above moved away and
// back, as a tool that renames folders does, is back by then.
inline constexpr std::chrono::milliseconds secondLookPause {50};

// Sleeps for secondLookPause.
void pauseBeforeSecondLook();

// The paths among the absolute `paths` whose items have gone from the disk, in the order given. An item
// has gone when it is absent while the folder that held it is present (an unmounted volume or an
// unreachable folder above therefore never counts), on a first look and again on a second look after
// `pause` returns. `pause` is called once, and only when some item seemed gone.
[[nodiscard]] std::vector<std::string> vanishedAmong(const std::vector<std::string>& paths, const PresenceProbe& probe,
    const std::function<void()>& pause = pauseBeforeSecondLook);

// Whether the item at the absolute `path` has gone (vanishedAmong of the one path).
[[nodiscard]] bool hasVanished(
    const std::string& path, const PresenceProbe& probe, const std::function<void()>& pause = pauseBeforeSecondLook);

} // namespace bytemere
