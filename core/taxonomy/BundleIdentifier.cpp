#include "core/taxonomy/BundleIdentifier.h"

#include "core/platform/Unicode.h"

#include <algorithm>
#include <array>
#include <string>

namespace bytemere {

namespace {

constexpr std::array<std::string_view, 24> topLevelNames {
    "com",
    "org",
    "net",
    "io",
    "co",
    "dev",
    "app",
    "me",
    "eu",
    "uk",
    "de",
    "fr",
    "jp",
    "cn",
    "ca",
    "au",
    "ai",
    "sh",
    "xyz",
    "group",
    "cloud",
    "tv",
    "is",
    "ly",
};

} // namespace

bool looksLikeBundleIdentifier(std::string_view name)
{
    if (std::count(name.begin(), name.end(), '.') < 2) {
        return false;
    }
    if (name.find(' ') != std::string_view::npos) {
        return false;
    }
    std::string_view firstPart;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = name.find('.', start);
        const std::string_view part = name.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (part.empty() || !platform::isLettersNumbersOr(part, "-_")) {
            return false;
        }
        if (start == 0) {
            firstPart = part;
        }
        if (dot == std::string_view::npos) {
            break;
        }
        start = dot + 1;
    }
    const std::string lower = platform::lowercased(firstPart);
    return std::find(topLevelNames.begin(), topLevelNames.end(), lower) != topLevelNames.end();
}

} // namespace bytemere
