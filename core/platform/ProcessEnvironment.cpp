#include "core/platform/ProcessEnvironment.h"

#include <unistd.h>

namespace bytemere::platform {

std::vector<std::string> environmentEntries()
{
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    return entries;
}

} // namespace bytemere::platform
