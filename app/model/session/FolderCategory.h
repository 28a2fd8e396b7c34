// The category a scanned folder is coloured and filed by, read from its per-category bytes.
#pragma once

#include "core/taxonomy/FileCategory.h"

namespace bytemere {

class DirNode;

// The first largest of the folder's per-category bytes (`other` when that index names no category).
[[nodiscard]] FileCategory dominantCategory(const DirNode& folder);

} // namespace bytemere
