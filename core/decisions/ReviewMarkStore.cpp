#include "core/decisions/ReviewMarkStore.h"

#include "core/decisions/StoreJson.h"
#include "core/platform/UserFolders.h"

namespace bytemere {

ReviewMarkStore::ReviewMarkStore()
    : ReviewMarkStore(platform::applicationSupportFolder() + "/reviewed.json")
{
}

ReviewMarkStore::ReviewMarkStore(std::string fileURL)
    : file_(std::move(fileURL))
{
}

ReviewMarksFile ReviewMarkStore::load()
{
    return file_.load<ReviewMarksFile>().value_or(ReviewMarksFile::empty());
}

void ReviewMarkStore::save(const ReviewMarksFile& file)
{
    file_.save(storeText(nlohmann::json(file)));
}

} // namespace bytemere
