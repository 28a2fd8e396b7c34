// A failed change to the user's files: the errno of the call that failed and a sentence for the user.
#pragma once

#include <string>
#include <string_view>

namespace bytemere::platform {

struct FileError {
    int code = 0; // an errno value
    std::string message; // complete, ready to show

    bool operator==(const FileError&) const = default;
};

// A file's name or path as the messages show it, between curly quotation marks.
[[nodiscard]] inline std::string curlyQuoted(std::string_view text)
{
    return "\u201C" + std::string(text) + "\u201D";
}

} // namespace bytemere::platform
