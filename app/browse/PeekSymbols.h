// The icons of the peek panel's symbols, from the desktop icon theme.
#pragma once

#include <QIcon>

#include <string_view>

namespace bytemere {

// The theme icon standing in for `symbol` ("folder", "folder.fill", "doc", "doc.fill", "lock",
// "eye.slash"); a null icon for other names.
[[nodiscard]] QIcon peekSymbol(std::string_view symbol);

} // namespace bytemere
