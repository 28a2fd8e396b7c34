// Where an absolute path stands against the staging list.
#pragma once

#include <cstdint>

namespace bytemere {

enum class StagedState : std::uint8_t {
    notStaged,
    staged, // the path itself is staged
    coveredByAncestor, // a folder that contains the path is staged
};

} // namespace bytemere
