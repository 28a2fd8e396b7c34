// Reaching an item to change it without following any link on the way: every folder from "/" down is
// opened by its one name relative to the folder above it, refusing a symbolic link, so whoever can
// write a folder above the item cannot turn the removal somewhere else by swapping a folder for a link.
#pragma once

#include "core/platform/FileDescriptor.h"
#include "core/platform/FileError.h"
#include "core/platform/FileIdentity.h"
#include "core/platform/SysResult.h"

#include <string>
#include <string_view>

namespace bytemere::platform {

// The message of a removal refused because a folder above the item is a symbolic link.
inline constexpr std::string_view linkAboveItemMessage
    = "A folder above this item was replaced by a link; nothing was removed.";

// The folder that holds an item, held open, and what is known of the item through it.
struct HeldItem {
    FileDescriptor parent; // O_PATH; good for the *at calls, not for listing
    FileIdentity parentIdentity;
    std::string name; // the item's name in `parent`
    FileDescriptor mountTop; // O_PATH, the root of the mount that holds `parent`
    std::string mountTopPath; // its path, "/" for the root
};

// Opens the folder above the absolute, normal `path` from "/" one name at a time, never following a
// link. Fails with ELOOP when a folder on the way is a symbolic link, ENOTDIR when it is something
// else that is not a folder, EINVAL for a path that is not absolute, names "/" itself, ends in "/" or
// holds a "." or ".." name, and otherwise with the errno of the open that failed. The item itself is
// not looked at.
[[nodiscard]] SysResult<HeldItem> holdItem(const std::string& path);

// The folder at the absolute `path`, reached the same way and opened O_PATH. Fails as holdItem, the
// folder itself included.
[[nodiscard]] SysResult<FileDescriptor> openFolderWithoutLinks(const std::string& path);

} // namespace bytemere::platform
