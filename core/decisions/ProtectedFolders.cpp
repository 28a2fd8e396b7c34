#include "core/decisions/ProtectedFolders.h"

#include "core/platform/FileAccess.h"
#include "core/platform/FileIdentity.h"
#include "core/platform/Trash.h"
#include "core/platform/XdgUserFolders.h"

#include <algorithm>

namespace bytemere {

namespace {

void addOnce(std::vector<std::string>& list, std::string item)
{
    if (std::ranges::find(list, item) == list.end()) {
        list.push_back(std::move(item));
    }
}

} // namespace

ProtectedFolders ProtectedFolders::forUser(
    const std::string& home, const std::string& configHome, const platform::Trash& trash)
{
    ProtectedFolders protectedFolders;
    const std::string givenHome = platform::withoutTrailingSlashes(home);
    addOnce(protectedFolders.homes, givenHome);
    addOnce(protectedFolders.homes, platform::resolvedPath(givenHome));
    std::vector<std::string>& folders = protectedFolders.folders;
    for (const std::string& folder : platform::xdgUserFolders(givenHome, configHome)) {
        addOnce(folders, folder);
        addOnce(folders, platform::resolvedPath(folder));
    }
    // The Trash knows its folders in both forms already.
    for (std::string& folder : trash.ownFolders()) {
        addOnce(folders, std::move(folder));
    }

    // The identities of what the paths reach, links followed; a folder that is not there has none.
    const auto addIdentity = [&protectedFolders](const std::string& path) {
        if (const auto found = platform::identityOfPath(path.c_str()); found && found->isDirectory()) {
            const Identity identity {found->device, found->inode};
            if (!protectedFolders.holdsIdentity(identity)) {
                protectedFolders.identities.push_back(identity);
            }
        }
    };
    for (const std::string& form : protectedFolders.homes) {
        addIdentity(form);
        for (const std::string_view name : standardHomeFolders) {
            addIdentity(platform::pathInFolder(form, name));
        }
    }
    std::ranges::for_each(folders, addIdentity);
    return protectedFolders;
}

std::optional<ProtectedFolders::Identity> ProtectedFolders::folderIdentityAt(const std::string& path)
{
    if (const auto found = platform::identityOfEntry(path.c_str()); found && found->isDirectory()) {
        return Identity {found->device, found->inode};
    }
    return std::nullopt;
}

bool ProtectedFolders::holdsIdentity(const Identity& identity) const noexcept
{
    return std::ranges::find(identities, identity) != identities.end();
}

} // namespace bytemere
