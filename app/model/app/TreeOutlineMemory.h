// What the tree outline leaves behind when another view takes its place, so that the next outline of
// the same scan opens the same folders at the same place. Folder ids restart with every scan, so the
// memory counts only for the scan it names.
#pragma once

#include <QtGlobal>

#include <cstdint>
#include <optional>
#include <unordered_set>

namespace bytemere {

struct TreeOutlineMemory {
    std::optional<quint64> scanIdentity;
    std::unordered_set<std::uint32_t> expanded; // open folder rows
    std::unordered_set<std::uint32_t> expandedSmaller; // folders whose smaller-files row is open
    std::optional<std::uint32_t> scrolledScope; // the scope the scroll offset belongs to
    int scrollOffset = 0; // of the list, in pixels
};

} // namespace bytemere
