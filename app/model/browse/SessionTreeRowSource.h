// The tree outline's files taken from the scan session: listings as the session keeps them (read on a
// worker, sorted and their small files summed there, shared with every other view), notable files as
// the session shares them, and the bytes of each listing's small files for as long as the listing lives.
#pragma once

#include "app/model/browse/TreeRows.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>

namespace bytemere {

class ScanSessionModel;

class SessionTreeRowSource final : public TreeRowSource {
public:
    // `session` must outlive the source.
    explicit SessionTreeRowSource(ScanSessionModel& session);

    // Null until the session's listing is in, and for a folder the running scan has not measured:
    // such a folder shows its notable files and an aggregate of the rest meanwhile.
    [[nodiscard]] SharedFileList listing(const DirNode& folder) override;
    [[nodiscard]] SharedFileList notableFiles(const DirNode& folder) override;
    [[nodiscard]] std::int64_t bytesFrom(const SharedFileList& listing, std::size_t first) override;

private:
    ScanSessionModel& session_;
    // By listing; a listing no longer alive can't be asked about, and its address may be taken again.
    struct Tail {
        std::weak_ptr<const FileList> listing;
        std::size_t first = 0;
        std::int64_t bytes = 0;
    };
    std::unordered_map<const FileList*, Tail> tails_;
};

} // namespace bytemere
