// One item to preview: a scanned folder or a file, with the facts the scan knows about it.
#pragma once

#include "core/taxonomy/HashCombine.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace bytemere {

struct PeekItem {
    std::string path; // absolute
    std::string name;
    bool isDirectory = false;
    std::int64_t bytes = 0; // allocated; a folder's total
    std::int64_t modifiedSec = 0; // for a folder the time of its newest file
    // The scanned folder at `path`. Ids restart with every scan: use it only while that node still has `path`.
    std::optional<std::uint32_t> nodeID;
    bool isDataless = false; // a cloud placeholder whose contents are not on this computer

    bool operator==(const PeekItem&) const = default;
};

} // namespace bytemere

template <>
struct std::hash<bytemere::PeekItem> {
    std::size_t operator()(const bytemere::PeekItem& item) const noexcept
    {
        std::size_t seed = 0;
        bytemere::hashCombineValue(seed, item.path);
        bytemere::hashCombineValue(seed, item.name);
        bytemere::hashCombineValue(seed, item.isDirectory);
        bytemere::hashCombineValue(seed, item.bytes);
        bytemere::hashCombineValue(seed, item.modifiedSec);
        bytemere::hashCombineValue(seed, item.nodeID);
        bytemere::hashCombineValue(seed, item.isDataless);
        return seed;
    }
};
