// Absolute-path lookups of the staging list: the item staged at a path, the staged folder that contains
// it, and the path's StagedState. Rebuilt whole after every change of the list.
#pragma once

#include "core/decisions/PathCoverIndex.h"
#include "core/decisions/StagedItem.h"
#include "core/decisions/StagedState.h"

#include <string_view>
#include <vector>

namespace bytemere {

class StagingIndex {
public:
    StagingIndex() = default;

    // Keys are the items' paths with "~" expanded; of two items with one absolute path the later is held.
    StagingIndex(const std::vector<StagedItem>& items, std::string_view home);

    // The item staged at exactly this absolute path, or nullptr. Pointers live as long as the index.
    [[nodiscard]] const StagedItem* item(std::string_view path) const { return index_.exactValue(path); }

    // The item at the path, else that of the outermost staged folder that contains it, else nullptr.
    [[nodiscard]] const StagedItem* coveringItem(std::string_view path) const { return index_.value(path); }

    [[nodiscard]] StagedState state(std::string_view path) const;

    [[nodiscard]] bool isEmpty() const noexcept { return index_.isEmpty(); }

private:
    PathCoverIndex<StagedItem> index_;
};

} // namespace bytemere
