// The user's own folders the staging policy protects besides the fixed ones, in every form a path may
// name them by. A scan starts at the resolved path of the folder the user picked, so with the home folder
// (or a folder in it) behind a link its items name the folder as the kernel reaches it, not as $HOME or
// the XDG configuration write it: both forms are protected, and "~" stands for either. Resolved once when
// made, so that asking the policy never reads the disk.
#pragma once

#include <string>
#include <vector>

namespace bytemere::platform {
class Trash;
}

namespace bytemere {

struct ProtectedFolders {
    // Further forms of the home folder: its resolved path when that differs from the one given. The
    // standard folders in it are protected under each, and each is written as "~" in the policy's words.
    std::vector<std::string> homes;
    // Further folders protected as those exact paths: the configured XDG user folders and the home
    // Trash with its "files" and "info" folders, as given and resolved.
    std::vector<std::string> folders;

    // For the user whose home folder is `home`, with `trash` as the Trash: reads the XDG configuration and
    // resolves each folder on the disk.
    [[nodiscard]] static ProtectedFolders forUser(const std::string& home, const platform::Trash& trash);

    bool operator==(const ProtectedFolders&) const = default;
};

} // namespace bytemere
