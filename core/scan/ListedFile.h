// One file of a folder listing.
#pragma once

#include "core/taxonomy/Classification.h"

#include <cstdint>
#include <string>

namespace bytemere {

struct ListedFile {
    std::string name;
    std::string path; // absolute
    std::int64_t allocatedBytes = 0; // as read: every hard link is listed with its full size
    std::int64_t modifiedSec = 0;
    Classification classification {}; // the file's own, merged with its folder's

    bool operator==(const ListedFile&) const = default;
};

} // namespace bytemere
