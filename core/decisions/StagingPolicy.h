// Whether a path may be staged for deletion at all, and why not. Protected are the root, the home
// folder, the system's own folders and the user's standard folders, each as that exact path only:
// anything inside them may be staged.
#pragma once

#include "core/decisions/StagingVerdict.h"
#include "core/taxonomy/SafetyClass.h"

#include <string>
#include <string_view>
#include <vector>

namespace bytemere::platform {
class Trash;
}

namespace bytemere {

class StagingPolicy {
public:
    StagingPolicy() = delete;

    // In this order: a protected location is refused with "<name> is a system or top-level folder...";
    // a cloud placeholder with the cloud message; safety `required` with the system message; anything
    // else is allowed. `userFolders` are further absolute paths to protect exactly: the configured XDG
    // user folders and the Trash's own folders (see protectedUserFolders()).
    [[nodiscard]] static StagingVerdict verdict(std::string_view path, std::string_view home, SafetyClass safety,
        bool isDataless, const std::vector<std::string>& userFolders = {});

    // Whether `path` is exactly the root, the home folder, a system folder, a standard folder in the
    // home folder or one of `userFolders`. Compared as bytes: "/usr/" and "/Usr" are not protected.
    [[nodiscard]] static bool isSystemOrTopLevel(
        std::string_view path, std::string_view home, const std::vector<std::string>& userFolders = {});

    // "The startup disk" for "/", else the path with the home folder as "~", in curly quotation marks.
    [[nodiscard]] static std::string displayName(std::string_view path, std::string_view home);

    // Whether `path` lies inside one of the user's Trash folders; such items are deleted, never trashed.
    [[nodiscard]] static bool isInTrash(std::string_view path, const platform::Trash& trash);

    // The folders of this user to pass as `userFolders`: the configured XDG user folders and the home
    // Trash with its "files" and "info" folders.
    [[nodiscard]] static std::vector<std::string> protectedUserFolders(const platform::Trash& trash);
};

} // namespace bytemere
