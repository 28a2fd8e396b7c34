// A whole scan folded into one value.
#pragma once

#include "core/scan/ScanEvent.h"

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

namespace bytemere {

struct ScanResult {
    // First-seen order, the latest record for each id, each with its whole path filled in.
    std::vector<DirRecord> directories {};
    std::unordered_map<std::uint32_t, DirAggregate> aggregates {}; // the latest per folder id
    std::vector<FileRecord> notableFiles {}; // the latest per file id, in no defined order
    ScanSummary summary {}; // all zero and not cancelled when the scan never finished
    std::optional<ScanError> error {}; // the last failure, when the scan could not start

    // The aggregate of summary.rootID, when there is one.
    [[nodiscard]] const DirAggregate* rootAggregate() const
    {
        const auto found = aggregates.find(summary.rootID);
        return found == aggregates.end() ? nullptr : &found->second;
    }

    bool operator==(const ScanResult&) const = default;
};

} // namespace bytemere
