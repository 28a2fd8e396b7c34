// The files of one folder, shared by everything that shows them so that no view copies a listing.
#pragma once

#include "core/taxonomy/CategoryInstance.h"

#include <memory>
#include <vector>

namespace bytemere {

using FileList = std::vector<CategoryInstance>;
using SharedFileList = std::shared_ptr<const FileList>;

} // namespace bytemere
