// The application's icon: a slate tile with a ring chart, drawn once at 256 pixels.
#pragma once

#include <QIcon>

namespace bytemere {

[[nodiscard]] QIcon applicationIcon();

} // namespace bytemere
