#include "core/decisions/RealFileRemover.h"

#include "core/decisions/HomePath.h"
#include "core/decisions/RemovalError.h"
#include "core/decisions/StagingPolicy.h"
#include "core/platform/RemoveTree.h"
#include "core/platform/UserFolders.h"

namespace bytemere {

RealFileRemover::RealFileRemover(std::string home, platform::Trash trash, ProtectedFolders userFolders)
    : home_(std::move(home))
    , trash_(std::move(trash))
    , userFolders_(std::move(userFolders))
{
}

RealFileRemover RealFileRemover::forCurrentUser()
{
    platform::Trash trash = platform::Trash::forCurrentUser();
    std::string home = platform::homeFolder();
    ProtectedFolders folders = ProtectedFolders::forUser(home, platform::configHome(), trash);
    return RealFileRemover(std::move(home), std::move(trash), std::move(folders));
}

void RealFileRemover::remove(const std::string& path, RemovalMethod method)
{
    remove(path, method, std::stop_token {});
}

void RealFileRemover::remove(const std::string& path, RemovalMethod method, std::stop_token stop)
{
    if (!isNormalAbsolutePath(path)) {
        throw RemovalFailure(
            StagingPolicy::displayName(path, home_, userFolders_) + " is not a plain absolute path, so Bytemere won't remove it.",
            RemovalErrc::notNormalized);
    }
    const StagingVerdict verdict = StagingPolicy::verdict(path, home_, SafetyClass::unknown, false, userFolders_);
    if (!verdict.isAllowed()) {
        throw RemovalFailure(*verdict.refusal, RemovalErrc::refused);
    }
    // A protected folder may be reached by a path the policy does not know (a bind mount of the home), or
    // be swapped into the item's place: what the removal holds is compared by identity.
    // The item itself is the first object asked about; a refusal of it is worded as the policy's.
    bool asked = false;
    bool itemProtected = false;
    platform::RemovalGuard guard;
    if (!userFolders_.identities.empty()) {
        guard.protects = [this, &asked, &itemProtected](const platform::FileIdentity& identity) {
            const bool held = userFolders_.holdsIdentity({identity.device, identity.inode});
            itemProtected = itemProtected || (!asked && held);
            asked = true;
            return held;
        };
    }
    guard.afterCheck = afterCheck_;
    std::optional<platform::FileError> failure;
    if (trash_.holds(path)) {
        failure = trash_.eraseFromTrash(path, stop, guard);
    } else if (method == RemovalMethod::moveToTrash) {
        failure = trash_.moveToTrash(path, stop, guard);
    } else {
        failure = platform::removeTree(path, stop, guard);
    }
    if (failure && itemProtected) {
        // Refused by its identity: a path the policy would refuse as it stands is worded as the policy
        // words it, any other reaches a protected folder by another path.
        throw RemovalFailure(StagingPolicy::isSystemOrTopLevel(path, home_, userFolders_)
                ? StagingPolicy::protectedRefusal(path, home_, userFolders_)
                : StagingPolicy::reachedByAnotherPathRefusal(path, home_, userFolders_),
            RemovalErrc::refused);
    }
    if (failure) {
        throw RemovalFailure(failure->message, std::error_code(failure->code, std::generic_category()));
    }
}

} // namespace bytemere
