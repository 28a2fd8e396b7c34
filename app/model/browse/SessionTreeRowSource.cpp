#include "app/model/browse/SessionTreeRowSource.h"

#include "app/model/session/ScanSessionModel.h"

namespace bytemere {

SessionTreeRowSource::SessionTreeRowSource(ScanSessionModel& session)
    : session_(session)
    , scanIdentity_(session.scanIdentity())
{
}

void SessionTreeRowSource::forgetOtherScans()
{
    if (scanIdentity_ != session_.scanIdentity()) {
        scanIdentity_ = session_.scanIdentity();
        notable_.clear();
        notableVersion_ = -1;
        tails_.clear();
    }
}

SharedFileList SessionTreeRowSource::listing(const DirNode& folder)
{
    return session_.folderListing(folder).files;
}

SharedFileList SessionTreeRowSource::notableFiles(const DirNode& folder)
{
    forgetOtherScans();
    if (notableVersion_ != session_.version()) {
        notable_.clear();
        notableVersion_ = session_.version();
    }
    SharedFileList& files = notable_[folder.id()];
    if (!files) {
        files = std::make_shared<const FileList>(session_.filesInFolder(folder));
    }
    return files;
}

std::int64_t SessionTreeRowSource::bytesFrom(const SharedFileList& listing, std::size_t first)
{
    if (const auto kept = tails_.find(listing.get());
        kept != tails_.end() && !kept->second.listing.expired() && kept->second.first == first) {
        return kept->second.bytes;
    }
    std::erase_if(tails_, [](const auto& entry) { return entry.second.listing.expired(); });
    const std::int64_t bytes = TreeRowSource::bytesFrom(listing, first);
    tails_.insert_or_assign(listing.get(), Tail {listing, first, bytes});
    return bytes;
}

} // namespace bytemere
