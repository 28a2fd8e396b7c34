// A failed change to the user's files: the errno of the call that failed and a sentence for the user.
#pragma once

#include <string>

namespace bytemere::platform {

struct FileError {
    int code = 0;        // an errno value
    std::string message; // complete, ready to show

    bool operator==(const FileError&) const = default;
};

} // namespace bytemere::platform
