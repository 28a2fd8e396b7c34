// The environment the process was started with.
#pragma once

#include <string>
#include <vector>

namespace bytemere::platform {

// Every "NAME=value" entry of the process's environment, with the bytes as given (paths that are not
// UTF-8 included).
[[nodiscard]] std::vector<std::string> environmentEntries();

} // namespace bytemere::platform
