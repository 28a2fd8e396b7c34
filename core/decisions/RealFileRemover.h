// Removes items from the real disk: into the Trash, or permanently.
#pragma once

#include "core/decisions/FileRemover.h"
#include "core/decisions/ProtectedFolders.h"
#include "core/platform/Trash.h"

#include <functional>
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
    // plain absolute path, or that the staging policy protects by its path, throws a RemovalFailure with
    // the reason (removalCategory()). An item inside a Trash is deleted from it with its .trashinfo, whatever
    // the method. Otherwise it is moved to the Trash of its file system (never deleted when that fails) or
    // deleted without following links or entering another file system. A protected folder is known by its
    // device and inode too, checked on the object the removal holds (a protected folder bound at another
    // path, or swapped into the item's place): the item itself is refused like a protected path, and one
    // inside a folder being deleted or moved to the Trash is left in place and reported, as is a mount
    // inside it. Failures throw RemovalFailure with the errno of the failing call in the generic category.
    void remove(const std::string& path, RemovalMethod method) override;
    // Deleting permanently, or from a Trash, stops between entries once `stop` is requested and throws
    // a RemovalFailure (ECANCELED); moving to the Trash stops while it looks through the folder, before
    // anything is moved, and the rename itself is not interrupted.
    void remove(const std::string& path, RemovalMethod method, std::stop_token stop) override;

    // Calls `afterCheck` in every removal between the last check of the item and the change to it, so
    // that a test can change the disk at that moment. Set it before the first removal.
    void setAfterCheck(std::function<void()> afterCheck) { afterCheck_ = std::move(afterCheck); }

private:
    std::string home_;
    platform::Trash trash_;
    ProtectedFolders userFolders_;
    std::function<void()> afterCheck_;
};

} // namespace bytemere
