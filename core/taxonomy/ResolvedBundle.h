// An installed application found by its bundle identifier.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace bytemere {

struct ResolvedBundle {
    std::string name; // the application's name
    std::string path; // where the application is installed
    std::optional<std::string> version; // its short version string
    bool isAppStore = false; // the installed copy came from a store

    bool operator==(const ResolvedBundle&) const = default;
};

} // namespace bytemere

template <>
struct std::hash<bytemere::ResolvedBundle> {
    [[nodiscard]] std::size_t operator()(const bytemere::ResolvedBundle& bundle) const noexcept;
};
