// The item shown in the inspector: a scanned folder, a file, or a category instance.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace bytemere {

struct InspectorTarget {
    std::string path; // absolute; also the target's id
    std::string name;
    bool isDirectory = false;
    std::int64_t bytes = 0; // allocated; a folder's total
    std::optional<std::int64_t> logicalBytes;
    std::int64_t modifiedSec = 0; // for a scanned folder the newest modification inside it
    std::optional<std::string> ruleID;
    // The scanned folder at `path` when there is one. Folder ids restart with every scan, so a holder
    // checks that the node with this id still has `path` before acting on it.
    std::optional<std::uint32_t> nodeID;
    bool isMeasured = false;
    bool isDataless = false;
    bool isAlreadyCounted = false;
    bool isUnreadable = false; // a folder the scan could not open: its size says nothing

    [[nodiscard]] const std::string& id() const noexcept { return path; }

    bool operator==(const InspectorTarget&) const = default;
};

} // namespace bytemere
