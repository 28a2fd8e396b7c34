#include "core/scan/RealFileSystem.h"

#include "core/platform/FileAccess.h"
#include "core/platform/FileStatus.h"
#include "core/scan/BulkDirectoryReader.h"

#include <cerrno>
#include <cstdint>
#include <exception>
#include <utility>

namespace bytemere {

namespace {

class OpenDescriptor final : public OpenFolder {
public:
    explicit OpenDescriptor(platform::FileDescriptor folder)
        : folder_(std::move(folder))
    {
    }
    [[nodiscard]] int get() const { return folder_.get(); }

private:
    platform::FileDescriptor folder_;
};

// The parent to reach the folder from by its one name, when `parent` is one of ours; else none, and
// the folder is reached by its whole path.
const OpenDescriptor* parentToOpenFrom(const FolderPlace& folder, const OpenFolder* parent)
{
    const auto* open = dynamic_cast<const OpenDescriptor*>(parent);
    const std::string_view name = folder.name();
    return name.empty() || name.size() == folder.pathSize() ? nullptr : open;
}

platform::SysResult<platform::FileDescriptor> openFolder(const FolderPlace& folder, const OpenFolder* parent)
{
    const OpenDescriptor* from = parentToOpenFrom(folder, parent);
    return from == nullptr ? platform::openDirectory(folder.path())
                           : platform::openDirectoryAt(from->get(), std::string(folder.name()).c_str());
}

// Whether a folder still stands under the folder's name, looked at as openFolder opened it, without
// following a link or triggering an automount.
bool folderStillStands(const FolderPlace& folder, const OpenFolder* parent)
{
    const OpenDescriptor* from = parentToOpenFrom(folder, parent);
    const platform::SysResult<platform::FileStatus> status = from == nullptr
        ? platform::statPath(folder.path(), platform::LinkPolicy::describe)
        : platform::statEntry(from->get(), std::string(folder.name()).c_str());
    return status && status->kind == ObjType::directory;
}

} // namespace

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
    // A link to a folder is followed here, though readDirectory refuses to open it: a scan rooted at
    // one starts, and its root is flagged unreadable.
    platform::SysResult<platform::FileStatus> status = platform::statPath(path, platform::LinkPolicy::follow);
    if (!status || status->kind != ObjType::directory) {
        return std::nullopt;
    }
    return DirIdentity {status->device, status->inode};
}

std::optional<RawEntry> RealFileSystem::describeFolder(const std::string& path) const
{
    const platform::SysResult<platform::FileStatus> status = platform::describePath(path);
    if (!status || status->kind != ObjType::directory) {
        return std::nullopt;
    }
    RawEntry entry;
    applyStatus(entry, *status);
    return entry;
}

DirReadResult RealFileSystem::readDirectory(const std::string& path) const
{
    return readDirectoryFrom(FolderPlace(path), nullptr, nullptr, nullptr, nullptr);
}

DirReadResult RealFileSystem::readDirectoryFrom(const FolderPlace& place, const OpenFolder* parent,
    const DirIdentity* listed, WorkSharing* sharing, std::unique_ptr<OpenFolder>* keep) const
{
    platform::SysResult<platform::FileDescriptor> folder = openFolder(place, parent);
    if (!folder) {
        // Deleted since its parent was listed, or its name now holds a file or a link (the open
        // refuses both with ENOTDIR): the folder is gone, not unreadable. Only when one look more at
        // the name finds no folder there: a mount point whose automount failed also answers ENOENT.
        const int error = folder.error();
        const bool gone = (error == ENOENT || error == ENOTDIR) && !folderStillStands(place, parent);
        return gone ? DirReadResult::vanished() : DirReadResult::inaccessible();
    }
    std::vector<RawEntry> entries;
    std::uint64_t selfInode = 0;
    try {
        entries = reader_->readEntriesOf(folder->get(), sharing, selfInode);
    } catch (const std::exception&) {
        // A failed listing (or one too large to hold) leaves the folder unreadable, not the scan.
        return DirReadResult::inaccessible();
    }
    DirIdentity identity;
    if (listed != nullptr && selfInode != 0 && selfInode == listed->ino) {
        // The folder opened is the one its parent listed: a folder put in its place since has
        // another inode and is asked for its own identity below.
        identity = *listed;
    } else {
        const platform::SysResult<platform::FileStatus> status = platform::statDescriptor(folder->get());
        if (!status) {
            return DirReadResult::inaccessible();
        }
        identity = DirIdentity {status->device, status->inode};
    }
    if (keep != nullptr) {
        *keep = std::make_unique<OpenDescriptor>(std::move(*folder));
    }
    return DirReadResult::success(identity, std::move(entries));
}

bool RealFileSystem::exists(const std::string& path) const
{
    return platform::statPath(path, platform::LinkPolicy::follow).ok();
}

std::optional<std::string> RealFileSystem::readPrefix(const std::string& path, std::size_t count) const
{
    // A link at the path is followed: dotfile managers link version files and descriptors. What it
    // reaches is read only when it is a regular file, never opened otherwise (a FIFO would block).
    return platform::readFilePrefix(path, count, platform::LinkPolicy::follow);
}

} // namespace bytemere
