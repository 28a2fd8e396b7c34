#include "core/platform/XdgUserFolders.h"

#include "core/platform/FileAccess.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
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
    const std::string cleanHome = withoutTrailingSlashes(home);
    std::map<std::string, std::string, std::less<>> configured;
    std::ifstream file(configHome + "/user-dirs.dirs");
    for (std::string line; std::getline(file, line);) {
        const std::string_view text(line);
        const std::size_t equals = text.find('=');
        if (!text.starts_with("XDG_") || equals == std::string_view::npos || equals < 9
            || !text.substr(0, equals).ends_with("_DIR")) {
            continue;
        }
        // The shell reads the file: the last setting of a key wins.
        configured[std::string(text.substr(4, equals - 8))] = folderValue(text.substr(equals + 1), cleanHome);
    }
    std::vector<std::string> folders;
    for (const auto& [key, defaultName] : userFolderKeys) {
        const auto found = configured.find(key);
        std::string folder
            = found != configured.end() ? withoutTrailingSlashes(found->second) : pathInFolder(cleanHome, defaultName);
        if (folder.empty() || folder == cleanHome || std::ranges::find(folders, folder) != folders.end()) {
            continue;
        }
        folders.push_back(std::move(folder));
    }
    return folders;
}

} // namespace bytemere::platform
