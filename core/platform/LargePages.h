// A hint that a large block of memory about to be filled should be backed by large pages.
#pragma once

#include <cstddef>

namespace bytemere::platform {

// Asks the kernel to back the whole large pages inside [data, data + bytes) with large pages when it
// first touches them: filling a list of a million entries otherwise takes tens of thousands of page
// faults, which cost more than the filling. Only a hint; the contents are unaffected and a refusal
// changes nothing.
void preferLargePages(void* data, std::size_t bytes);

} // namespace bytemere::platform
