// The application the desktop opens a kind of file with, from the freedesktop.org MIME associations
// (mimeapps.list, then the desktop database's mimeinfo.cache). Reads small text files only; nothing in
// them is run.
#pragma once

#include "app/model/desktop/AppEnvironment.h"

#include <optional>
#include <string>
#include <vector>

namespace bytemere {

struct DefaultApplication {
    std::string desktopID; // "org.gnome.TextEditor.desktop"
    std::string name; // the entry's Name=, else the id without ".desktop"
    std::string desktopFile; // absolute path of the entry

    bool operator==(const DefaultApplication&) const = default;
};

// The folders the associations are read from, most important first.
struct MimeAssociationFolders {
    std::vector<std::string> listFolders; // each may hold a mimeapps.list
    std::vector<std::string> applicationFolders; // each holds <id>.desktop files and may hold mimeinfo.cache

    // $XDG_CONFIG_HOME, $XDG_CONFIG_DIRS, then $XDG_DATA_HOME/applications and each of
    // $XDG_DATA_DIRS/applications, with the standard defaults for unset or relative values. `paths` are
    // the application's, read from `environment` at launch; nothing here reads the disk.
    [[nodiscard]] static MimeAssociationFolders fromEnvironment(
        const EnvironmentMap& environment, const AppPaths& paths);
};

// The first installed, not hidden application for the first of `mimeTypes` that has one (pass a type
// followed by the types it inherits from): the user's and the system's default choices first, then
// their added associations, then the desktop database. None when no application is found.
[[nodiscard]] std::optional<DefaultApplication> defaultApplicationFor(
    const std::vector<std::string>& mimeTypes, const MimeAssociationFolders& folders);

} // namespace bytemere
