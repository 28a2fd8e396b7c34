// Folds one hash value into another, for the hashes of records that must agree with their equality.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>

namespace bytemere {

inline void hashCombine(std::size_t& seed, std::size_t value) noexcept
{
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <typename T>
void hashCombineValue(std::size_t& seed, const T& value) noexcept
{
    hashCombine(seed, std::hash<T> {}(value));
}

// An absent value and a present one never hash alike by construction: a presence marker goes first.
template <typename T>
void hashCombineValue(std::size_t& seed, const std::optional<T>& value) noexcept
{
    hashCombine(seed, value ? 1 : 0);
    if (value) {
        hashCombineValue(seed, *value);
    }
}

} // namespace bytemere
