/*
 * Finds the icon an item on disk names. iconSource takes only absolute paths; a .desktop file is
 * read whole up to the size limit and its [Desktop Entry] group searched for Icon=, while a folder
 * tries its own .directory file and then its .desktop entries in name order. sourceFromValue turns
 * the value into a theme name or an image path; nothing here loads the image.
 */
#include "app/model/desktop/IconSource.h"

#include "app/model/common/TrimmedText.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <vector>

namespace bytemere {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view desktopSuffix = ".desktop";

// An empty suffix always matches; a text shorter than the suffix never does.
bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// Example: "/opt/app/logo.png" stays an image path with its suffix, "firefox.png" becomes the
// theme name "firefox", "icons/app.png" is refused, and ".svg" leaves nothing and is refused. At
// most one suffix is dropped.
std::optional<IconSource> sourceFromValue(std::string_view value)
{
    if (value.empty() || value.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    if (value.front() == '/') {
        return IconSource {IconSource::Kind::imageFile, std::string(value)};
    }
    if (value.find('/') != std::string_view::npos) {
        return std::nullopt; // relative to what the entry never says
    }
    for (const std::string_view suffix : {".png", ".svg", ".xpm"}) {
        if (endsWith(value, suffix)) {
            value.remove_suffix(suffix.size());
            break;
        }
    }
    if (value.empty()) {
        return std::nullopt;
    }
    return IconSource {IconSource::Kind::themeName, std::string(value)};
}

std::optional<std::string> readSmallFile(const fs::path& path)
{
    std::error_code error;
    if (!fs::is_regular_file(path, error)) {
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    // One byte more than the limit is asked for, so a file exactly at the limit passes and a
    // larger one shows as a gcount above it without the rest being read.
    std::string text(desktopEntrySizeLimit + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > desktopEntrySizeLimit) {
        return std::nullopt;
    }
    return text;
}

std::optional<IconSource> entryFileIcon(const fs::path& path)
{
    const auto text = readSmallFile(path);
    return text ? desktopEntryIcon(*text) : std::nullopt;
}

std::optional<IconSource> folderIcon(const fs::path& folder)
{
    if (auto own = entryFileIcon(folder / ".directory")) {
        return own;
    }
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    // A listing error ends the walk but keeps the names gathered so far.
    for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
        if (error) {
            break;
        }
        const std::string name = it->path().filename().string();
        // A file named just ".desktop" has no id and is passed over.
        if (endsWith(name, desktopSuffix) && name.size() > desktopSuffix.size()) {
            names.push_back(name);
        }
    }
    // The kernel's listing order changes with every file added; name order keeps the choice stable.
    std::sort(names.begin(), names.end());
    // The cut comes after sorting, so the same first names are tried whatever the listing order.
    if (names.size() > folderEntryCandidateLimit) {
        names.resize(folderEntryCandidateLimit);
    }
    for (const std::string& name : names) {
        if (auto icon = entryFileIcon(folder / name)) {
            return icon;
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<IconSource> desktopEntryIcon(std::string_view text)
{
    if (text.size() > desktopEntrySizeLimit) {
        return std::nullopt;
    }
    // Groups before [Desktop Entry] and lines outside any group are skipped; once inside it, the
    // next group header ends the search. The first Icon key found answers, even when
    // sourceFromValue refuses its value; Icon[xx]= keys never match because the bracket stays in
    // the key.
    bool inEntryGroup = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmedText(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            if (inEntryGroup) {
                return std::nullopt; // the entry's own group has ended without an icon
            }
            inEntryGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntryGroup) {
            continue;
        }
        const auto equals = line.find('=');
        if (equals != std::string_view::npos && trimmedText(line.substr(0, equals)) == "Icon") {
            return sourceFromValue(trimmedText(line.substr(equals + 1)));
        }
    }
    return std::nullopt;
}

std::optional<IconSource> iconSource(const std::string& path, bool isDirectory)
{
    if (path.empty() || path.front() != '/') {
        return std::nullopt;
    }
    const fs::path item(path);
    if (isDirectory) {
        std::error_code error;
        return fs::is_directory(item, error) ? folderIcon(item) : std::nullopt;
    }
    if (endsWith(path, desktopSuffix)) {
        return entryFileIcon(item);
    }
    return std::nullopt;
}

} // namespace bytemere
