// The original platform's programs and features that Bytemere's texts name, and the words that stand
// in for them here. Every user-visible text takes such words from this one table, so the port speaks
// of Linux consistently and a reviewer finds every replacement in one place.
#pragma once

#include <array>
#include <string_view>

namespace bytemere::platform {

struct PlatformWord {
    std::string_view original;
    std::string_view here;
};

inline constexpr std::array platformWords {
    PlatformWord {"macOS", "Linux"},
    PlatformWord {"this Mac", "this computer"},
    PlatformWord {"iCloud", "cloud storage"},
    PlatformWord {"Finder", "the file manager"},
};

// The word used here for `original`; a word missing from the table does not compile.
consteval std::string_view standIn(std::string_view original)
{
    for (const PlatformWord& word : platformWords) {
        if (word.original == original) {
            return word.here;
        }
    }
    throw "no stand-in for this word";
}

} // namespace bytemere::platform
