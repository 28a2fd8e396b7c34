#include "core/decisions/ProtectedFolders.h"

#include "core/platform/FileAccess.h"
#include "core/platform/Trash.h"
#include "core/platform/XdgUserFolders.h"

#include <algorithm>

namespace bytemere {

ProtectedFolders ProtectedFolders::forUser(const std::string& home, const platform::Trash& trash)
{
    ProtectedFolders protectedFolders;
    if (std::string resolved = platform::resolvedPath(home); resolved != home) {
        protectedFolders.homes.push_back(std::move(resolved));
    }
    std::vector<std::string>& folders = protectedFolders.folders;
    const auto add = [&folders](std::string folder) {
        if (std::ranges::find(folders, folder) == folders.end()) {
            folders.push_back(std::move(folder));
        }
    };
    for (const std::string& folder : platform::xdgUserFolders()) {
        add(folder);
        add(platform::resolvedPath(folder));
    }
    // The Trash knows its folders in both forms already.
    for (std::string& folder : trash.ownFolders()) {
        add(std::move(folder));
    }
    return protectedFolders;
}

} // namespace bytemere
