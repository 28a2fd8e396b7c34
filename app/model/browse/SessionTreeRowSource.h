// The tree outline's listings taken from the scan session, shared between rebuilds: a folder's listing is
// read again only when the folder's own bytes change, its notable files only when the tree version does.
#pragma once

#include "app/model/browse/TreeRows.h"

#include <QtGlobal>

#include <cstdint>
#include <unordered_map>

namespace bytemere {

class ScanSessionModel;

class SessionTreeRowSource final : public TreeRowSource {
public:
    // `session` must outlive the source.
    explicit SessionTreeRowSource(ScanSessionModel& session);

    // A folder the running scan has not finished is not listed: its own bytes change with every
    // snapshot, and reading its listing again each time would keep the interface thread at the disk.
    // Such a folder shows its notable files and an aggregate of the rest until it is measured.
    [[nodiscard]] SharedFileList listing(const DirNode& folder) override;
    [[nodiscard]] SharedFileList notableFiles(const DirNode& folder) override;

private:
    struct Listing {
        std::int64_t ownBytes = 0;
        SharedFileList files; // null: the folder can't be listed
    };

    // Drops everything kept for an earlier scan (folder ids restart with every scan).
    void forgetOtherScans();

    ScanSessionModel& session_;
    quint64 scanIdentity_ = 0;
    std::unordered_map<std::uint32_t, Listing> listings_;
    qint64 notableVersion_ = -1;
    std::unordered_map<std::uint32_t, SharedFileList> notable_;
};

} // namespace bytemere
