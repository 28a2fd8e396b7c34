// The user's own folders the staging policy protects besides the fixed ones, in every form a path may
// name them by. A scan starts at the resolved path of the folder the user picked, so with the home folder
// (or a folder in it) behind a link its items name the folder as the kernel reaches it, not as $HOME or
// the XDG configuration write it: every form is protected, and "~" stands for each. A bind mount can
// reach a folder by a path no link explains, so each protected folder, the fixed ones and the folders
// above the home, a user folder or the Trash included, is also known by its device and inode. Resolved
// once when made, so that asking the policy never reads the disk.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere::platform {
class Trash;
}

namespace bytemere {

struct ProtectedFolders {
    // What makes a folder the same folder whatever path reaches it.
    struct Identity {
        std::uint64_t device = 0;
        std::uint64_t inode = 0;

        bool operator==(const Identity&) const = default;
    };

    // The folders protected as these exact paths on any system: the other platform's system folders,
    // kept because a volume written there may be scanned here, and this system's own.
    static constexpr std::array<std::string_view, 28> systemFolders {
        "/System",
        "/Library",
        "/Applications",
        "/Users",
        "/usr",
        "/bin",
        "/sbin",
        "/private",
        "/var",
        "/etc",
        "/tmp",
        "/Volumes",
        "/opt",
        "/cores",
        "/dev",
        "/boot",
        "/home",
        "/lib",
        "/lib32",
        "/lib64",
        "/libx32",
        "/proc",
        "/root",
        "/run",
        "/srv",
        "/sys",
        "/media",
        "/mnt",
    };

    // The folders directly in the home folder that are protected under every form of it: the other
    // platform's standard ones, the XDG user folders under their default names, and where this system
    // keeps settings, data and the Trash.
    static constexpr std::array<std::string_view, 16> standardHomeFolders {
        "Library",
        "Desktop",
        "Documents",
        "Downloads",
        "Pictures",
        "Movies",
        "Music",
        "Applications",
        "Public",
        ".Trash",
        "Templates",
        "Videos",
        ".config",
        ".local",
        ".local/share",
        ".local/share/Trash",
    };

    // Every form of the home folder: as given, with "//" and "/./" made single (HOME may be written
    // so, a scanned path never is), and as the kernel resolves it (links and ".." followed, never cut from
    // the text), each once. The standard folders in it are protected under each, and each is written as
    // "~" in the policy's words.
    std::vector<std::string> homes;
    // Further folders protected as those exact paths: the configured XDG user folders under every form of
    // the home and resolved, and the home Trash with its "files" and "info" folders, as given and resolved.
    std::vector<std::string> folders;
    // The device and inode of every protected folder that existed when these were taken, links followed:
    // "/" and the system folders (and the links among them, as themselves), the homes with their standard
    // folders, the further folders, and every folder above the resolved home or above a further folder's
    // resolved form (a user folder or the Trash kept outside the home).
    std::vector<Identity> identities;

    // For the user whose home folder is `home` (absolute, as given), whose XDG configuration lies in
    // `configHome`, with `trash` as the Trash: reads user-dirs.dirs, resolves each folder and takes its
    // identity on the disk. Reads the disk: call it once, at launch.
    [[nodiscard]] static ProtectedFolders forUser(
        const std::string& home, const std::string& configHome, const platform::Trash& trash);

    // Whether the object with this identity is one of the protected folders.
    [[nodiscard]] bool holdsIdentity(const Identity& identity) const noexcept;

    // The identity of the folder `path` names, a link at its end not followed; none when nothing is
    // there or it is neither a folder nor a symbolic link (a link may be a protected one, as /bin is).
    // Reads the disk.
    [[nodiscard]] static std::optional<Identity> folderIdentityAt(const std::string& path);

    bool operator==(const ProtectedFolders&) const = default;
};

} // namespace bytemere
