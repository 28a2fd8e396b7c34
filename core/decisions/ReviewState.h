// Whether a view shows an item as reviewed.
#pragma once

#include <cstdint>

namespace bytemere {

enum class ReviewState : std::uint8_t {
    notReviewed,
    reviewed,
};

} // namespace bytemere
