// Which icon stands for an item on disk: the icon a desktop entry names for an application (a .desktop
// file), or for a folder the icon its .directory file names, else the icon of the first application
// entry inside it. Plain files and folders without either have none: views show a symbol for them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bytemere {

struct IconSource {
    enum class Kind { themeName, imageFile };

    Kind kind = Kind::themeName;
    std::string value; // an icon name of the theme, or the absolute path of an image file

    bool operator==(const IconSource&) const = default;
};

// Desktop entries larger than this are not read: real ones stay far below it.
inline constexpr std::size_t desktopEntrySizeLimit = 256 * 1024;
// A folder's application entries looked at, at most, in name order.
inline constexpr std::size_t folderEntryCandidateLimit = 32;

// The Icon= value of the [Desktop Entry] group (the untranslated key), turned into a source: an absolute
// path is an image file (not checked here), a bare name a theme icon (an image suffix some entries
// wrongly carry is dropped); nullopt for no such key, an empty value, a relative path, or text over
// the size limit.
[[nodiscard]] std::optional<IconSource> desktopEntryIcon(std::string_view text);

// The source for `path` (absolute, bytes as the kernel gave them). Reads the disk: never call it on
// the interface thread. Paths that vanished or cannot be read have none.
[[nodiscard]] std::optional<IconSource> iconSource(const std::string& path, bool isDirectory);

} // namespace bytemere
