// The user's Trash as the freedesktop.org Trash standard lays it out: the home Trash
// ($XDG_DATA_HOME/Trash) for items on its file system and, on any other mounted file system,
// $topdir/.Trash/$uid (when an administrator made $topdir/.Trash a sticky folder) or $topdir/.Trash-$uid.
// Each Trash folder holds the items in "files" and one "<name>.trashinfo" per item in "info", which
// records where the item came from and when it was trashed. This is the one place that knows the Trash
// folders: the staging policy, removal and the texts that speak of the Trash all ask it.
#pragma once

#include "core/platform/FileError.h"
#include "core/platform/RemovalGuard.h"

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere::platform {

class Trash {
public:
    // `homeTrash` is an absolute path, taken as it stands; `uid` names the per-user Trash folders of other
    // file systems.
    Trash(std::string homeTrash, std::uint32_t uid);

    // As the constructor, with the links that lead to `homeTrash` resolved now, once (a data folder kept on
    // another disk): the home Trash is then known by both paths, and reached at the resolved one whichever
    // names an item. No other link is ever followed on the way to an item. Reads the disk.
    [[nodiscard]] static Trash resolving(std::string homeTrash, std::uint32_t uid);

    // The Trash of this process's user: dataHome() + "/Trash", resolved, and the real user id.
    [[nodiscard]] static Trash forCurrentUser();

    [[nodiscard]] const std::string& homeTrash() const noexcept { return homeTrash_; }
    // The home Trash as the kernel reached it when the Trash was made; homeTrash() when nothing was resolved.
    [[nodiscard]] const std::string& resolvedHomeTrash() const noexcept { return resolvedHomeTrash_; }

    // The Trash folder that `path` lies inside (the folder itself does not count), or nullopt. The home
    // Trash is recognised by either of its paths alone, and answered in the form `path` uses; a Trash of
    // another file system when the folder above ".Trash-$uid" or ".Trash/$uid" is the root of a mount.
    [[nodiscard]] std::optional<std::string> folderHolding(std::string_view path) const;
    [[nodiscard]] bool holds(std::string_view path) const { return folderHolding(path).has_value(); }

    // The home Trash and its "files" and "info" folders, under both its paths: these go only as a whole
    // Trash is emptied.
    [[nodiscard]] std::vector<std::string> ownFolders() const;

    // Moves the object at the absolute `path` (a symbolic link there is moved itself) into the Trash of
    // its file system, creating the Trash folders it needs, after writing its .trashinfo. Fails, and
    // changes nothing, when no Trash on that file system can take it: nothing is ever deleted instead.
    // The folders above the item are reached without following a link (holdItem): a link among them
    // fails with ELOOP and linkAboveItemMessage. So is a Trash at the top of another mount, and the home
    // Trash at its resolved path; "files", "info" and the .trashinfo are opened relative to their Trash
    // folder, never through a link. A folder `guard` protects is refused (protectedItemError). A folder is
    // looked through first, on descriptors, as removeTree looks through it: another file system mounted
    // anywhere below it fails the move with EXDEV and a folder `guard` protects with protectedInsideError,
    // each left where it is with everything else (the rename would take them along); so does a folder that
    // cannot be looked through, and a stop requested meanwhile (ECANCELED). A folder this user may not look
    // into (EACCES, EPERM) goes with the item unless the mount table lists a mount inside the item, or cannot
    // be read (no /proc): then the move fails with EXDEV and words that name that folder, never with a
    // permission error, since the item itself could be moved. A folder whose listing shows no folders is not
    // entered, so an empty one its user may list but not search goes too. The look costs a statx per entry,
    // and a walk from "/" to the item once when a folder inside cannot be looked into.
    // The move is a rename by name, so what it moved is looked at once it lies in the Trash: anything but the
    // item checked (a protected folder swapped into its place) is put back where it was taken from, and the
    // move fails.
    [[nodiscard]] std::optional<FileError> moveToTrash(
        const std::string& path, std::stop_token stop = {}, const RemovalGuard& guard = {}) const;

    // Deletes permanently an object that lies in a Trash, and, when it is a trashed item itself
    // ("<trash>/files/<name>"), its "<trash>/info/<name>.trashinfo"; both are reached as removeTree
    // reaches an item, without following a link. An item named under the home Trash's given path is
    // reached under its resolved path: the link resolved when the Trash was made is the one allowed.
    // Stops between entries once `stop` is requested (see removeTree), keeping the .trashinfo; leaves what
    // `guard` protects as removeTree does.
    [[nodiscard]] std::optional<FileError> eraseFromTrash(
        const std::string& path, std::stop_token stop = {}, const RemovalGuard& guard = {}) const;

private:
    std::string homeTrash_;
    std::string resolvedHomeTrash_;
    std::uint32_t uid_;
};

} // namespace bytemere::platform
