// Byte counts the tests write sizes in.
#pragma once

#include <cstdint>

namespace bytemere::testing {

inline constexpr std::int64_t MiB = 1048576;

} // namespace bytemere::testing
