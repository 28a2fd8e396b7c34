// What a staging list takes as staged.json, worked out from its items without writing the text: the
// bytes of the text StagingStore::save writes, and what reading that text back counts against the
// reader's memory limit (platform::jsonCost). Both are exact, so that a change the store would refuse
// to write can be refused before it is made.
#pragma once

#include "core/decisions/StagingFile.h"

#include <cstddef>

namespace bytemere {

struct StagingFileSize {
    std::size_t textBytes = 0;
    std::size_t readMemory = 0;

    [[nodiscard]] static StagingFileSize of(const StagingFile& file);

    bool operator==(const StagingFileSize&) const = default;
};

} // namespace bytemere
