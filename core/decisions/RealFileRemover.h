// Removes items from the real disk: into the Trash, or permanently.
#pragma once

#include "core/decisions/FileRemover.h"
#include "core/decisions/ProtectedFolders.h"
#include "core/platform/Trash.h"

#include <string>

namespace bytemere {

class RealFileRemover final : public FileRemover {
public:
    // Removes on behalf of the user whose home folder is `home`, with `trash` as the Trash and
    // `userFolders` as the further folders the staging policy protects.
    RealFileRemover(std::string home, platform::Trash trash, ProtectedFolders userFolders);

    // For this process's user: the home folder, Trash and XDG user folders of the environment, resolved.
    [[nodiscard]] static RealFileRemover forCurrentUser();

    // staged.json may have been written by anything, so the path is checked first: one that is not a
    // plain absolute path, or that the staging policy protects (by its path, or by the device and inode of
    // what it names, so a protected folder bound at another path too), throws a RemovalFailure with the
    // reason (removalCategory()). An item inside a Trash is deleted from it with its .trashinfo, whatever the
    // method. Otherwise it is moved to the Trash of its file system (never deleted when that fails) or
    // deleted without following links or entering another file system. Failures throw RemovalFailure
    // with the errno of the failing call in the generic category.
    void remove(const std::string& path, RemovalMethod method) override;
    // Deleting permanently, or from a Trash, stops between entries once `stop` is requested and throws
    // a RemovalFailure (ECANCELED); moving to the Trash is one rename and is not interrupted.
    void remove(const std::string& path, RemovalMethod method, std::stop_token stop) override;

private:
    std::string home_;
    platform::Trash trash_;
    ProtectedFolders userFolders_;
};

} // namespace bytemere
