// A notable file: large, or matched by a recognizer rule itself.
#pragma once

#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/SafetyClass.h"
#include "core/taxonomy/Stratum.h"

#include <cstdint>
#include <optional>
#include <string>

namespace bytemere {

struct FileRecord {
    std::uint64_t id = 0; // inode number; hard links of one file share it
    std::uint32_t parentID = 0;
    std::string name {};
    std::string path {};
    // As read, also for a second hard link whose bytes the totals did not count again.
    std::int64_t allocatedBytes = 0;
    std::int64_t logicalBytes = 0;
    std::int64_t modifiedSec = 0;
    Stratum stratum = Stratum::active;
    // Category, safety and rule after inheriting from the folder.
    FileCategory category = FileCategory::other;
    SafetyClass safety = SafetyClass::unknown;
    std::optional<std::string> ruleID {};

    bool operator==(const FileRecord&) const = default;
};

} // namespace bytemere
