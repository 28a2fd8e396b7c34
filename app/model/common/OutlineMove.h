// The arrow keys of an outline list: left closes the selected row or climbs to its parent, right opens it.
#pragma once

#include <cstdint>

namespace bytemere {

enum class OutlineMove : std::uint8_t { left, right };

} // namespace bytemere
