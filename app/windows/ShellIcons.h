// The icons of the shell's own rows and buttons, by the symbol names its views use, drawn from the
// desktop icon theme.
#pragma once

#include <QIcon>

#include <string_view>

namespace bytemere {

// The theme icon standing in for `symbol` ("house", "internaldrive", "externaldrive", "chevron.right",
// "lock.fill", "arrow.clockwise", "exclamationmark.triangle.fill", "sidebar.left", "sidebar.right");
// a null icon for other names.
[[nodiscard]] QIcon shellIcon(std::string_view symbol);

} // namespace bytemere

namespace bytemere {

// The application's icon: a drive-grey tile with a ring chart, drawn once at 256 pixels.
[[nodiscard]] QIcon applicationIcon();

} // namespace bytemere
