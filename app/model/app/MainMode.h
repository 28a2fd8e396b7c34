// The view mode of the main window's detail area.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace bytemere {

enum class MainMode : std::uint8_t { tree, blocks, map, icicle };

inline constexpr std::array<MainMode, 4> allMainModes {
    MainMode::tree, MainMode::blocks, MainMode::map, MainMode::icicle};

// The raw value: the mode's identity and its title in the mode picker.
[[nodiscard]] constexpr std::string_view title(MainMode mode) noexcept
{
    switch (mode) {
    case MainMode::tree: return "Tree";
    case MainMode::blocks: return "Treemap";
    case MainMode::map: return "Voronoi";
    case MainMode::icicle: return "Icicle";
    }
    return "Tree";
}

// Shown only while "Show experimental views" is on (or while the mode is already the current one).
[[nodiscard]] constexpr bool isExperimental(MainMode mode) noexcept
{
    return mode == MainMode::map || mode == MainMode::icicle;
}

} // namespace bytemere
