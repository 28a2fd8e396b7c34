#include "core/platform/LargePages.h"

#include <cstdint>
#include <sys/mman.h>

namespace bytemere::platform {

void preferLargePages(void* data, std::size_t bytes)
{
    constexpr std::uintptr_t largePage = std::uintptr_t {1} << 21;
    const std::uintptr_t begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + largePage - 1) & ~(largePage - 1);
    const std::uintptr_t last = (begin + bytes) & ~(largePage - 1);
    if (first < last) {
        // Refused where large pages are off or unsupported: nothing to do then.
        (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
}

} // namespace bytemere::platform
