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

// The absolute `path` with every run of "/" made one and every "." name dropped; ".." is kept, since
// what it leads to depends on the links before it.
std::string withSingleSlashesAndNoDots(std::string_view path)
{
    std::string cleaned;
    while (!path.empty()) {
        const auto start = path.find_first_not_of('/');
        if (start == std::string_view::npos) {
            break;
        }
        path.remove_prefix(start);
        const std::string_view name = path.substr(0, path.find('/'));
        path.remove_prefix(name.size());
        if (name != ".") {
            cleaned += '/';
            cleaned += name;
        }
    }
    return cleaned.empty() ? std::string("/") : cleaned;
}

} // namespace

ProtectedFolders ProtectedFolders::forUser(
    const std::string& home, const std::string& configHome, const platform::Trash& trash)
{
    ProtectedFolders protectedFolders;
    std::vector<std::string>& homes = protectedFolders.homes;
    const std::string givenHome = platform::withoutTrailingSlashes(home);
    const std::string resolvedHome = platform::resolvedPath(givenHome);
    addOnce(homes, givenHome);
    addOnce(homes, withSingleSlashesAndNoDots(givenHome));
    addOnce(homes, resolvedHome);
    std::vector<std::string>& folders = protectedFolders.folders;
    for (const std::string& folder : platform::xdgUserFolders(homes, configHome)) {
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
    addIdentity("/");
    for (const std::string_view name : systemFolders) {
        const std::string folder(name);
        addIdentity(folder);
        // A system folder that is a link (/bin on a merged /usr) is protected as the link as well.
        if (const auto entry = platform::identityOfEntry(folder.c_str()); entry && entry->isSymlink()) {
            if (const Identity link {entry->device, entry->inode}; !protectedFolders.holdsIdentity(link)) {
                protectedFolders.identities.push_back(link);
            }
        }
    }
    for (const std::string& form : homes) {
        addIdentity(form);
        for (const std::string_view name : standardHomeFolders) {
            addIdentity(platform::pathInFolder(form, name));
        }
    }
    // Removing a folder above the home, or above a user folder or the Trash kept elsewhere, would remove
    // that folder with it: each folder above their resolved forms is protected too ("/" is already).
    const auto addAbove = [&addIdentity](const std::string& resolved) {
        for (std::string above = platform::parentFolder(resolved); above.starts_with('/') && above != "/";
             above = platform::parentFolder(above)) {
            addIdentity(above);
        }
    };
    addAbove(resolvedHome);
    std::ranges::for_each(folders, addIdentity);
    for (const std::string& folder : folders) {
        addAbove(platform::resolvedPath(folder));
    }
    return protectedFolders;
}

std::optional<ProtectedFolders::Identity> ProtectedFolders::folderIdentityAt(const std::string& path)
{
    if (const auto found = platform::identityOfEntry(path.c_str());
        found && (found->isDirectory() || found->isSymlink())) {
        return Identity {found->device, found->inode};
    }
    return std::nullopt;
}

bool ProtectedFolders::holdsIdentity(const Identity& identity) const noexcept
{
    return std::ranges::find(identities, identity) != identities.end();
}

} // namespace bytemere
