// The running totals of one folder, sent whenever they change.
#pragma once

#include "core/scan/NodeFlags.h"
#include "core/taxonomy/FileCategory.h"
#include "core/taxonomy/Stratum.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace bytemere {

// Invariants: the per-category and the per-stratum values each add up to totalBytes, and no
// value decreases during a scan.
struct DirAggregate {
    std::uint32_t id = 0;
    // Allocated bytes of the subtree: every file, link and other object, and the blocks every folder
    // in it occupies itself, this folder's own included; a hard-linked file counts once.
    std::int64_t totalBytes = 0;
    // Files, links, other objects and subfolders in the subtree, not the folder itself.
    std::int32_t totalCount = 0;
    std::int64_t ownBytes = 0; // the part of totalBytes directly in this folder
    std::int64_t newestMtimeSec = 0; // newest modification time in the subtree; 0 while empty
    std::array<std::int64_t, fileCategoryCount> bytesByCategory {}; // indexed by FileCategory
    std::array<std::int64_t, stratumCount> bytesByStratum {}; // indexed by Stratum
    std::optional<std::string> ruleID {}; // the rule that matched the folder itself, never an inherited one
    NodeFlags flags {};
    // Whether the parent's totals hold the folder itself (one entry, its own blocks): false while it is
    // only listed, not read (and for good when the scan stopped first). True for the root.
    bool countedInParent = true;

    bool operator==(const DirAggregate&) const = default;
};

} // namespace bytemere
