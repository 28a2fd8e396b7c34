/*
 * Lists mounts through QStorageInfo and filters them in three steps. isOfferedVolume drops mounts
 * by exact file system type and by mount folder, a look at the root on disk drops anything that is
 * not a directory, and onePerFileSystem folds mounts sharing a device number into one row.
 * Capacities of zero or less become unknown.
 */
#include "app/model/desktop/MountedVolumes.h"

#include "core/platform/FileIdentity.h"

#include <QStorageInfo>

#include <algorithm>
#include <array>

namespace bytemere::platform {
namespace {

// Compared to the type as a whole, so "fuse.sshfs" is hidden while another fuse type is offered.
constexpr std::array hiddenFileSystems = {
    std::string_view("proc"),
    std::string_view("sysfs"),
    std::string_view("tmpfs"),
    std::string_view("devtmpfs"),
    std::string_view("overlay"),
    std::string_view("squashfs"),
    std::string_view("ramfs"),
    std::string_view("devpts"),
    std::string_view("cgroup"),
    std::string_view("cgroup2"),
    std::string_view("mqueue"),
    std::string_view("debugfs"),
    std::string_view("tracefs"),
    std::string_view("securityfs"),
    std::string_view("pstore"),
    std::string_view("bpf"),
    std::string_view("autofs"),
    std::string_view("fusectl"),
    std::string_view("configfs"),
    std::string_view("hugetlbfs"),
    std::string_view("binfmt_misc"),
    std::string_view("efivarfs"),
    std::string_view("nsfs"),
    std::string_view("rpc_pipefs"),
    std::string_view("selinuxfs"),
    std::string_view("nfs"),
    std::string_view("nfs4"),
    std::string_view("cifs"),
    std::string_view("smb3"),
    std::string_view("smbfs"),
    std::string_view("9p"),
    std::string_view("fuse.sshfs"),
    std::string_view("fuse.gvfsd-fuse"),
    std::string_view("fuse.portal"),
    std::string_view("fuse.lxcfs"),
};

constexpr std::array hiddenFolders = {
    std::string_view("/proc"),
    std::string_view("/sys"),
    std::string_view("/dev"),
    std::string_view("/run"),
    std::string_view("/snap"),
    std::string_view("/boot"),
};

// A prefix counts only at a path boundary: for "/run", both "/run" and "/run/x" match, but
// "/runner" does not.
bool isAtOrUnderMount(std::string_view path, std::string_view folder)
{
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

// Zero or negative counts become nullopt, so no size is given for them rather than zero.
std::optional<std::int64_t> known(qint64 bytes)
{
    return bytes > 0 ? std::optional<std::int64_t>(bytes) : std::nullopt;
}

} // namespace

bool isOfferedVolume(std::string_view rootPath, std::string_view fileSystemType)
{
    for (std::string_view hidden : hiddenFileSystems) {
        if (fileSystemType == hidden) {
            return false;
        }
    }
    for (std::string_view folder : hiddenFolders) {
        if (isAtOrUnderMount(rootPath, folder)) {
            return false;
        }
    }
    // A root that is not absolute, including an empty one, is never offered.
    return rootPath.starts_with('/');
}

std::vector<MountedVolume> onePerFileSystem(std::vector<MountedVolume> volumes)
{
    // Two volumes match only when both device numbers are known and equal, so a volume without one
    // is never folded into another.
    const auto sameFileSystem
        = [](const MountedVolume& a, const MountedVolume& b) { return a.device && b.device && *a.device == *b.device; };
    std::vector<MountedVolume> kept;
    kept.reserve(volumes.size());
    for (MountedVolume& volume : volumes) {
        const auto shown = std::find_if(
            kept.begin(), kept.end(), [&](const MountedVolume& other) { return sameFileSystem(volume, other); });
        if (shown == kept.end()) {
            kept.push_back(std::move(volume));
        } else if (volume.isRoot && !shown->isRoot) {
            *shown = std::move(volume);
        }
    }
    return kept;
}

std::vector<MountedVolume> mountedVolumes()
{
    std::vector<MountedVolume> volumes;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        if (!storage.isValid() || !storage.isReady()) {
            continue;
        }
        const QByteArray root = storage.rootPath().toUtf8();
        const QByteArray type = storage.fileSystemType();
        if (!isOfferedVolume(
                std::string_view(root.constData(), root.size()), std::string_view(type.constData(), type.size()))) {
            continue;
        }
        // The root is looked at on disk because container mounts can be single files; a failed
        // look drops the mount too.
        const auto identity = identityOfPath(root.constData());
        if (!identity || !identity->isDirectory()) {
            continue;
        }
        volumes.push_back({
            .rootPath = root.toStdString(),
            .name = storage.name().toStdString(),
            .isRoot = storage.isRoot(),
            .availableBytes = known(storage.bytesAvailable()),
            .totalBytes = known(storage.bytesTotal()),
            .device = identity->device,
        });
    }
    return onePerFileSystem(std::move(volumes));
}

} // namespace bytemere::platform
