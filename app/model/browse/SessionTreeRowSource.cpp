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
        listings_.clear();
        notable_.clear();
        notableVersion_ = -1;
    }
}

SharedFileList SessionTreeRowSource::listing(const DirNode& folder)
{
    forgetOtherScans();
    if (session_.isScanning() && !folder.flags().contains(NodeFlags::measured)) {
        return nullptr;
    }
    if (const auto found = listings_.find(folder.id());
        found != listings_.end() && found->second.ownBytes == folder.ownBytes()) {
        return found->second.files;
    }
    SharedFileList files;
    if (auto listed = session_.listFolder(folder)) {
        files = std::make_shared<const FileList>(std::move(*listed));
    }
    listings_.insert_or_assign(folder.id(), Listing {folder.ownBytes(), files});
    return files;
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

} // namespace bytemere
