#include "core/decisions/StagingStore.h"

#include "core/decisions/StagingFileSize.h"
#include "core/decisions/StoreJson.h"
#include "core/platform/UserFolders.h"

namespace bytemere {

StagingStore::StagingStore()
    : StagingStore(platform::applicationSupportFolder() + "/staged.json")
{
}

StagingStore::StagingStore(std::string fileURL)
    : file_(std::move(fileURL))
{
}

StagingFile StagingStore::load()
{
    return file_.load<StagingFile>().value_or(StagingFile::empty());
}

void StagingStore::save(const StagingFile& file)
{
    file_.save(storeText(nlohmann::json(file)));
}

std::optional<std::string> StagingStore::refusal(const StagingFile& file) const
{
    const StagingFileSize size = StagingFileSize::of(file);
    return file_.refusal(size.textBytes, size.readMemory);
}

} // namespace bytemere
