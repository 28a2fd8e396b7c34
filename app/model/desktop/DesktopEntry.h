// A strict reader of freedesktop.org desktop entry files (<id>.desktop): only the first group, which
// must be [Desktop Entry], and only the few keys that name an installed application. Nothing in the
// file is ever run or expanded.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bytemere {

struct DesktopEntry {
    std::string type; // "Application", "Link" or "Directory"
    std::optional<std::string> name; // the untranslated Name=, escapes resolved
    bool hidden = false; // Hidden=true: the user or the system deleted the entry

    // Larger files are refused unread: real entries stay far below this, translations included.
    static constexpr std::size_t sizeLimit = 256 * 1024;

    // The entry, or nullopt when the text is over the size limit, not UTF-8, holds a NUL byte, has
    // anything but blank lines and comments before a first group that is not [Desktop Entry], has a
    // line in that group that is neither a comment, a blank nor a key=value pair, repeats a key, or
    // lacks Type=. Groups after the first are not read.
    [[nodiscard]] static std::optional<DesktopEntry> parse(std::string_view text);

    bool operator==(const DesktopEntry&) const = default;
};

} // namespace bytemere
