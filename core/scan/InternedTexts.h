// One stored copy of each distinct text, for records that would otherwise each own a copy.
#pragma once

#include "core/scan/TextMap.h"

#include <optional>
#include <string>

namespace bytemere {

// The copies never move while the set lives, so holders keep plain pointers to them: a tree of
// many nodes naming one of a few recognizers then owns no string per node.
class InternedTexts final {
public:
    // The stored copy of `text`; nullptr for none.
    [[nodiscard]] const std::string* intern(const std::optional<std::string>& text)
    {
        return text ? &*texts_.insert(*text).first : nullptr;
    }
    // Invalidates every pointer handed out.
    void clear() noexcept { texts_.clear(); }

private:
    TextHashSet texts_;
};

} // namespace bytemere
