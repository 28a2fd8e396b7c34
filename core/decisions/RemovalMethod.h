// How an item is removed: moved to the Trash, or deleted at once with everything in it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace bytemere {

enum class RemovalMethod : std::uint8_t {
    moveToTrash,
    deletePermanently,
};

// "moveToTrash" or "deletePermanently".
[[nodiscard]] std::string_view rawValue(RemovalMethod method) noexcept;

// The method whose raw value is exactly `text`; nullopt for any other text.
[[nodiscard]] std::optional<RemovalMethod> removalMethodNamed(std::string_view text) noexcept;

} // namespace bytemere
