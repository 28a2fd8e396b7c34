#include "core/scan/RealFileSystem.h"

#include "core/platform/FileAccess.h"
#include "core/platform/FileStatus.h"
#include "core/scan/BulkDirectoryReader.h"

#include <exception>
#include <utility>

namespace bytemere {

RealFileSystem::RealFileSystem()
    : RealFileSystem(std::make_shared<BulkDirectoryReader>())
{
}

RealFileSystem::RealFileSystem(std::shared_ptr<const DirectoryReading> reader)
    : reader_(std::move(reader))
{
}

std::optional<DirIdentity> RealFileSystem::dirIdentity(const std::string& path) const
{
    // A link is not followed, as readDirectory does not follow it: a scan rooted at a link then
    // fails with a clear message rather than showing a readable folder as unreadable.
    platform::SysResult<platform::FileStatus> status = platform::statPath(path, platform::LinkPolicy::describe);
    if (!status || status->kind != ObjType::directory) {
        return std::nullopt;
    }
    return DirIdentity { status->device, status->inode };
}

DirReadResult RealFileSystem::readDirectory(const std::string& path) const
{
    return read(path, nullptr);
}

DirReadResult RealFileSystem::readDirectorySharing(const std::string& path, WorkSharing& sharing) const
{
    return read(path, &sharing);
}

DirReadResult RealFileSystem::read(const std::string& path, WorkSharing* sharing) const
{
    platform::SysResult<platform::FileDescriptor> folder = platform::openDirectory(path);
    if (!folder) {
        return DirReadResult::inaccessible();
    }
    platform::SysResult<platform::FileStatus> identity = platform::statDescriptor(folder->get());
    if (!identity) {
        return DirReadResult::inaccessible();
    }
    std::vector<RawEntry> entries;
    try {
        entries = sharing != nullptr ? reader_->readEntriesSharing(folder->get(), *sharing)
                                     : reader_->readEntries(folder->get());
    } catch (const std::exception&) {
        // A failed listing (or one too large to hold) leaves the folder unreadable, not the scan.
        return DirReadResult::inaccessible();
    }
    return DirReadResult::success(DirIdentity { identity->device, identity->inode }, std::move(entries));
}

bool RealFileSystem::exists(const std::string& path) const
{
    return platform::statPath(path, platform::LinkPolicy::follow).ok();
}

std::optional<std::string> RealFileSystem::readPrefix(const std::string& path, std::size_t count) const
{
    return platform::readFilePrefix(path, count);
}

} // namespace bytemere
