/*
 * Resolves the user's home, data and config folders, each taken from an absolute environment
 * variable when there is one and otherwise derived: data and config fall back to fixed names under
 * homeFolder(), which itself falls back to the password database entry. No folder is created or
 * checked for existence.
 */
#include "core/platform/UserFolders.h"

#include "core/platform/FileAccess.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace bytemere::platform {

std::string accountHomeFolder()
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf answers -1 when the system sets no size, so a 16384-byte buffer is used then.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    // getpwuid_r can succeed yet leave `found` null when the user has no entry, so both are
    // checked.
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr
        && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return "/";
}

std::string homeFolder()
{
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    return accountHomeFolder();
}

std::string dataHome()
{
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        return data;
    }
    return pathInFolder(homeFolder(), ".local/share");
}

std::string configHome()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/') {
        return config;
    }
    return pathInFolder(homeFolder(), ".config");
}

std::string applicationSupportFolder()
{
    return dataHome() + "/Bytemere";
}

std::uint32_t currentUserID() noexcept
{
    return static_cast<std::uint32_t>(::getuid());
}

} // namespace bytemere::platform
