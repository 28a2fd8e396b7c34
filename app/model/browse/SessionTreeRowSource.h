// The tree outline's files taken from the scan session: listings as the session keeps them (read on a
// worker, shared with every other view), notable files kept here until the tree version changes.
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

    // Null until the session's listing is in, and for a folder the running scan has not measured:
    // such a folder shows its notable files and an aggregate of the rest meanwhile.
    [[nodiscard]] SharedFileList listing(const DirNode& folder) override;
    [[nodiscard]] SharedFileList notableFiles(const DirNode& folder) override;

private:
    // Drops everything kept for an earlier scan (folder ids restart with every scan).
    void forgetOtherScans();

    ScanSessionModel& session_;
    quint64 scanIdentity_ = 0;
    qint64 notableVersion_ = -1;
    std::unordered_map<std::uint32_t, SharedFileList> notable_;
};

} // namespace bytemere
