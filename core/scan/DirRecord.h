// A folder as first seen by a scan; sent once per folder.
#pragma once

#include "core/scan/NodeFlags.h"

#include <cstdint>
#include <optional>
#include <string>

namespace bytemere {

struct DirRecord {
    std::uint32_t id = 0; // assigned in walk order; 0 is the scanned root
    std::optional<std::uint32_t> parentID {}; // absent only for the root
    std::string name {};
    // The scanned root's absolute path. Empty in a scan's events for every other folder, whose path
    // is its parent's path, "/" and its name: a deep folder costs its name, not its whole path.
    // ScanEngine::fold fills it in for every folder.
    std::string path {};
    // What was known when the folder was first seen (package, matchedRule, dataless from its
    // entry); later flags arrive only through DirAggregate. Always empty for the root.
    NodeFlags flags {};

    bool operator==(const DirRecord&) const = default;
};

} // namespace bytemere
