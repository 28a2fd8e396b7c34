// The user's XDG folders (desktop, documents, downloads, music, pictures, public share, templates,
// videos) where the user's configuration (user-dirs.dirs) puts them: they may be renamed or translated.
#pragma once

#include <string>
#include <vector>

namespace bytemere::platform {

// The folders of the user whose home is `home`, as `<configHome>/user-dirs.dirs` sets them ("$HOME"
// standing for `home`), each under its default name in the home when the file does not set it. Absolute
// paths, without duplicates; a folder set to the home itself, or to a relative path, is left out. Reads
// the one file; nothing is created.
[[nodiscard]] std::vector<std::string> xdgUserFolders(const std::string& home, const std::string& configHome);

} // namespace bytemere::platform
