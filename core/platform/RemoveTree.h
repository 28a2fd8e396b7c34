// Permanent deletion of a file or a folder with everything in it.
#pragma once

#include "core/platform/FileError.h"
#include "core/platform/RemovalGuard.h"

#include <optional>
#include <stop_token>
#include <string>

namespace bytemere::platform {

// Deletes the object at the absolute path `path` at once. A symbolic link at the path or anywhere inside
// is deleted itself, never followed: every step opens relative to its folder's descriptor with
// O_NOFOLLOW. Nothing on another mounted file system is touched: a folder inside that is a mount (a
// device of its own, or a bind or FUSE mount) is left alone with everything above it, and reported. A
// path that is itself a mount is refused. Whatever can go goes; the first problem is the answer.
// The folders above the path are reached from "/" one name at a time without following a link (see
// holdItem): a link among them fails with ELOOP and linkAboveItemMessage, and nothing is deleted.
// Once `stop` is requested the deletion stops before the next entry and answers ECANCELED, leaving the
// rest in place: deleting a huge folder never holds up a program that is quitting.
// A folder `guard` protects is never deleted: the item itself, checked on the descriptor that lists it,
// fails with protectedItemError and nothing deleted; one inside is left alone with the folders above it
// (protectedInsideError), as a mount is. A folder is removed only while its name still holds the folder
// that was emptied. A folder inside found empty is removed from the folder above without being entered, so
// one its user may list but not search goes as it would by name. A folder its user may not open at all (no
// read permission), the item or one inside, is removed from the folder above when it is empty, as rm removes
// it; one that holds anything stays and fails with the permission error, the rest of the tree going on.
[[nodiscard]] std::optional<FileError> removeTree(
    const std::string& path, std::stop_token stop = {}, const RemovalGuard& guard = {});

} // namespace bytemere::platform
