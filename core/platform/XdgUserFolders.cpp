#include "core/platform/XdgUserFolders.h"

#include "core/platform/FileAccess.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

namespace bytemere::platform {

namespace {

// The keys of user-dirs.dirs (XDG_<key>_DIR) with their default folder names.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> userFolderKeys {{
    {"DESKTOP", "Desktop"},
    {"DOCUMENTS", "Documents"},
    {"DOWNLOAD", "Downloads"},
    {"MUSIC", "Music"},
    {"PICTURES", "Pictures"},
    {"PUBLICSHARE", "Public"},
    {"TEMPLATES", "Templates"},
    {"VIDEOS", "Videos"},
}};

// The value of one `XDG_<key>_DIR="..."` line as a path: "$HOME" at its start stands for `home`, a
// backslash keeps the character after it. Empty when the value is neither "$HOME…" nor absolute.
std::string folderValue(std::string_view quoted, const std::string& home)
{
    if (quoted.size() < 2 || quoted.front() != '"') {
        return {};
    }
    std::string value;
    for (std::size_t i = 1; i < quoted.size() && quoted[i] != '"'; ++i) {
        if (quoted[i] == '\\' && i + 1 < quoted.size()) {
            ++i;
        }
        value += quoted[i];
    }
    constexpr std::string_view inHome = "$HOME/";
    if (value == "$HOME") {
        return home;
    }
    if (value.starts_with(inHome)) {
        return pathInFolder(home, std::string_view(value).substr(inHome.size()));
    }
    return value.starts_with('/') ? value : std::string();
}

} // namespace

std::vector<std::string> xdgUserFolders(const std::string& home, const std::string& configHome)
{
    return xdgUserFolders(std::vector<std::string> {home}, configHome);
}

std::vector<std::string> xdgUserFolders(const std::vector<std::string>& homes, const std::string& configHome)
{
    // Each key's value as written; the shell reads the file, so the last setting of a key wins.
    std::map<std::string, std::string, std::less<>> configured;
    const std::optional<std::string> text
        = readFilePrefix(configHome + "/user-dirs.dirs", userDirsSizeLimit + 1, LinkPolicy::follow);
    std::string_view rest = text && text->size() <= userDirsSizeLimit ? std::string_view(*text) : std::string_view();
    while (!rest.empty()) {
        const std::string_view line = rest.substr(0, rest.find('\n'));
        rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        const std::size_t equals = line.find('=');
        if (!line.starts_with("XDG_") || equals == std::string_view::npos || equals < 9
            || !line.substr(0, equals).ends_with("_DIR")) {
            continue;
        }
        configured[std::string(line.substr(4, equals - 8))] = std::string(line.substr(equals + 1));
    }
    std::vector<std::string> folders;
    for (const std::string& home : homes) {
        const std::string cleanHome = withoutTrailingSlashes(home);
        for (const auto& [key, defaultName] : userFolderKeys) {
            const auto found = configured.find(key);
            std::string folder = found != configured.end()
                ? withoutTrailingSlashes(folderValue(found->second, cleanHome))
                : pathInFolder(cleanHome, defaultName);
            if (folder.empty() || folder == cleanHome || std::ranges::find(folders, folder) != folders.end()) {
                continue;
            }
            folders.push_back(std::move(folder));
        }
    }
    return folders;
}

} // namespace bytemere::platform
