// The user's XDG folders (desktop, documents, downloads, music, pictures, public share, templates,
// videos) where the user's configuration (user-dirs.dirs) puts them: they may be renamed or translated.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bytemere::platform {

// The folders of the user whose home is `home`, as `<configHome>/user-dirs.dirs` sets them ("$HOME"
// standing for `home`), each under its default name in the home when the file does not set it. Absolute
// paths, without duplicates; a folder set to the home itself, or to a relative path, is left out. Reads
// the one file, as the program's other state files are read: only a regular file (a link to one is
// followed, as dotfile managers make), opened without blocking and at most userDirsSizeLimit bytes long;
// anything else (a FIFO, a device, a larger file) counts as no file. Nothing is created.
[[nodiscard]] std::vector<std::string> xdgUserFolders(const std::string& home, const std::string& configHome);

// The same for several forms of one home (as given, cleaned, resolved): the file is read once, and the
// folders under every form are listed, each once, those of the first form first.
[[nodiscard]] std::vector<std::string> xdgUserFolders(
    const std::vector<std::string>& homes, const std::string& configHome);

// Far above what xdg-user-dirs writes (eight lines and a comment).
inline constexpr std::size_t userDirsSizeLimit = 64 * 1024;

} // namespace bytemere::platform
