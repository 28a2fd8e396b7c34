// One bar of the icicle chart, in canvas points (origin top left, y downwards).
#pragma once

#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/SafetyClass.h"

#include <QRectF>

#include <cstdint>
#include <optional>
#include <string>

namespace bytemere {

struct IcicleCell {
    enum class Kind : std::uint8_t {
        directory, // a folder
        files, // the folder's own files, those not inside any subfolder
        aggregate, // several small folders gathered into one bar
    };

    QRectF rect;
    std::string name; // the folder's name, "loose files", or "…N more"
    std::int64_t bytes = 0;
    FileCategory category = FileCategory::other;
    SafetyClass safety = SafetyClass::unknown;
    int depth = 0; // 0 for the top row, the scope folder's children
    // The folder's id; for "loose files" the id of the folder holding them; absent for an aggregate.
    std::optional<std::uint32_t> nodeID;
    Kind kind = Kind::directory;

    bool operator==(const IcicleCell&) const = default;
};

} // namespace bytemere
