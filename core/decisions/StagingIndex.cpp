#include "core/decisions/StagingIndex.h"

#include "core/decisions/HomePath.h"

namespace bytemere {

StagingIndex::StagingIndex(const std::vector<StagedItem>& items, std::string_view home)
{
    std::vector<std::pair<std::string, StagedItem>> entries;
    entries.reserve(items.size());
    for (const StagedItem& item : items) {
        entries.emplace_back(expandHome(item.path, home), item);
    }
    index_ = PathCoverIndex<StagedItem>(std::move(entries));
}

StagedState StagingIndex::state(std::string_view path) const
{
    if (index_.exactValue(path) != nullptr) {
        return StagedState::staged;
    }
    return index_.value(path) != nullptr ? StagedState::coveredByAncestor : StagedState::notStaged;
}

} // namespace bytemere
