// The user's XDG folders (desktop, documents, downloads, music, pictures, public share, templates,
// videos) where the user's configuration puts them: they may be renamed or translated.
#pragma once

#include <string>
#include <vector>

namespace bytemere::platform {

// Absolute paths, without duplicates; a folder the configuration sets to the home folder itself is left
// out. Nothing is created.
[[nodiscard]] std::vector<std::string> xdgUserFolders();

} // namespace bytemere::platform
