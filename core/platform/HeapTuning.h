// How the process's heap hands memory back to the system.
#pragma once

namespace bytemere::platform {

// Lets every thread's heap keep some free memory at its top instead of handing it back to the
// system as soon as it is free. A scan's reader threads allocate and free folder listings at a
// high rate; giving the memory back only to fault it in again moments later cost about a twentieth
// of a warm scan's time. Process-wide, so called once, by main(), before any thread starts.
void keepHeapForScanning();

} // namespace bytemere::platform
