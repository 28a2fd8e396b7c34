/*
 * Names a folder's category from its per-category bytes, or other when the lookup yields none.
 */
#include "app/model/session/FolderCategory.h"

#include "app/model/common/CategorySafety.h"
#include "app/model/session/DirNode.h"

namespace bytemere {

FileCategory dominantCategory(const DirNode& folder)
{
    return dominantCategory(folder.bytesByCategory()).value_or(FileCategory::other);
}

} // namespace bytemere
