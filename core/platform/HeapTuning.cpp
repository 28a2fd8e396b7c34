#include "core/platform/HeapTuning.h"

#include <malloc.h>

namespace bytemere::platform {

void keepHeapForScanning()
{
    // 16 MiB a heap: measured against 4 MiB and the default 128 KiB on a warm 500,000-entry scan,
    // with no measurable change in peak memory. A refusal leaves the default in place.
    constexpr int keptBytes = 16 << 20;
    (void)::mallopt(M_TOP_PAD, keptBytes);
}

} // namespace bytemere::platform
