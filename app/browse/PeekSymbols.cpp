/*
 * Finds the theme icon name for a symbol by linear search of a fixed table; a name and its ".fill"
 * form map to the same icon.
 */
#include "app/browse/PeekSymbols.h"

#include <array>
#include <utility>

namespace bytemere {

QIcon peekSymbol(std::string_view symbol)
{
    static constexpr std::array<std::pair<std::string_view, const char*>, 6> table {{
        {"folder", "folder"},
        {"folder.fill", "folder"},
        {"doc", "text-x-generic"},
        {"doc.fill", "text-x-generic"},
        {"lock", "changes-prevent-symbolic"},
        {"eye.slash", "view-conceal-symbolic"},
    }};
    for (const auto& [name, themeName] : table) {
        if (name == symbol) {
            return QIcon::fromTheme(QString::fromLatin1(themeName));
        }
    }
    // Names not in the table give a null QIcon.
    return {};
}

} // namespace bytemere
