// One box of the block treemap: a folder, the loose files of a folder, or several small items gathered
// into one box, in canvas points (origin top left, y downwards).
#pragma once

#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/SafetyClass.h"

#include <QRectF>

#include <cstdint>
#include <optional>
#include <string>

namespace bytemere {

struct BlockTreemapCell {
    enum class Kind : std::uint8_t { directory, files, aggregate };

    QRectF rect;
    std::string name; // the folder's name, "loose files", or "…N more"
    std::int64_t bytes = 0;
    FileCategory category = FileCategory::other;
    SafetyClass safety = SafetyClass::unknown;
    int depth = 0; // 0 for the boxes of the scope's own children
    // The folder of a directory box, the folder holding the loose files of a files box; absent for an
    // aggregate box.
    std::optional<std::uint32_t> nodeID;
    Kind kind = Kind::directory;
    // Divided into boxes of its own, which follow it in the list and cover it.
    bool subdivided = false;

    bool operator==(const BlockTreemapCell&) const = default;
};

} // namespace bytemere
