// Whether a path may be staged for deletion at all, and why not. Protected are the root, the home
// folder, the system's own folders and the user's standard folders, each as that exact path only:
// anything inside them may be staged. The home folder and the user's folders count in every form
// `ProtectedFolders` knows them by (as given and resolved), and by identity under any other path.
#pragma once

#include "core/decisions/ProtectedFolders.h"
#include "core/decisions/StagingVerdict.h"
#include "core/taxonomy/SafetyClass.h"

#include <optional>
#include <string>
#include <string_view>

namespace bytemere::platform {
class Trash;
}

namespace bytemere {

class StagingPolicy {
public:
    StagingPolicy() = delete;

    // In this order: a protected location is refused with protectedRefusal; a protected folder reached by
    // another path (a bind mount, a link above it) with "<name> is one of your protected folders, reached
    // here by another path..."; a cloud placeholder with the cloud message; safety `required` with the
    // system message; anything else is allowed. `userFolders` adds the other forms of the home folder and
    // the user's own folders (ProtectedFolders::forUser). `identity`, when the caller has read it from the
    // disk, is that of the object at `path`, which the second refusal needs.
    [[nodiscard]] static StagingVerdict verdict(std::string_view path, std::string_view home, SafetyClass safety,
        bool isDataless, const ProtectedFolders& userFolders = {},
        const std::optional<ProtectedFolders::Identity>& identity = std::nullopt);

    // Whether `path` is exactly the root, a system folder, the home folder or a standard folder in it (under
    // `home` or any of `userFolders.homes`), one of `userFolders.folders`, or a folder above the home or
    // one of those folders. Compared as bytes: "/usr/" and "/Usr" are not protected.
    [[nodiscard]] static bool isSystemOrTopLevel(
        std::string_view path, std::string_view home, const ProtectedFolders& userFolders = {});

    // "The startup disk" for "/", else the path with the home folder (`home` or one of `userFolders.homes`)
    // as "~", in curly quotation marks.
    [[nodiscard]] static std::string displayName(
        std::string_view path, std::string_view home, const ProtectedFolders& userFolders = {});

    // The refusal of a protected location, with the name as displayName gives it: "<name> holds your home
    // folder..." or "<name> holds your <folder's name> folder..." for a folder protected only because it
    // holds one of them, else "<name> is a system or top-level folder...".
    [[nodiscard]] static std::string protectedRefusal(
        std::string_view path, std::string_view home, const ProtectedFolders& userFolders = {});

    // The refusal of a folder protected by its identity alone, reached at `path` through a bind mount or a
    // link above it: "<name> is one of your protected folders, reached here by another path...".
    [[nodiscard]] static std::string reachedByAnotherPathRefusal(
        std::string_view path, std::string_view home, const ProtectedFolders& userFolders = {});

    // Whether `path` lies inside one of the user's Trash folders; such items are deleted, never trashed.
    [[nodiscard]] static bool isInTrash(std::string_view path, const platform::Trash& trash);
};

} // namespace bytemere
