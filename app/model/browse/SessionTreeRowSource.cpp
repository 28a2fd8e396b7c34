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

} // namespace bytemere
