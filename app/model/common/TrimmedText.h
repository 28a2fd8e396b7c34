// Lines of the desktop's key files (desktop entries, mimeapps.list, icon theme indexes) without the blanks
// around them; a carriage return from a file saved with Windows line ends counts as one.
#pragma once

#include <string_view>

namespace bytemere {

[[nodiscard]] inline std::string_view trimmedText(std::string_view text)
{
    constexpr std::string_view blanks = " \t\r";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(blanks) + 1 - first);
}

} // namespace bytemere
