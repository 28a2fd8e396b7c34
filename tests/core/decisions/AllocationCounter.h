// Counts the allocations made through operator new in this test program, so a test can check that a
// lookup allocates nothing.
#pragma once

#include <cstddef>

namespace bytemere::testing {

// The number of operator new calls since the program started.
[[nodiscard]] std::size_t allocationCount() noexcept;

} // namespace bytemere::testing
