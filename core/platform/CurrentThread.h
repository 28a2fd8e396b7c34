// Name and priority of the calling thread.
#pragma once

#include <string_view>

namespace bytemere::platform {

// Names the calling thread for debuggers and process lists; Linux keeps at most 15 bytes, so a
// longer name is cut. Failures are ignored: a name is a convenience.
void setCurrentThreadName(std::string_view name);

// Makes the calling thread, and every thread it starts later, `increment` steps nicer (a lower
// scheduling priority). Only ever lowers the priority; failures are ignored.
void lowerCurrentThreadPriority(int increment);

} // namespace bytemere::platform
