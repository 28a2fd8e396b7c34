// The mounted volumes a user may want to scan: real local and removable file systems, read from the
// kernel's mount table. Listing may block on a stalled mount, so callers run it off the interface thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere::platform {

struct MountedVolume {
    std::string rootPath {};
    std::string name {}; // the file system's label, empty when it has none
    bool isRoot = false;
    std::optional<std::int64_t> availableBytes {};
    std::optional<std::int64_t> totalBytes {};
    std::optional<std::uint64_t> device {}; // the file system's device number, when it could be read

    bool operator==(const MountedVolume&) const = default;
};

// Whether a mount is one to offer: not a virtual, memory or image file system (proc, sysfs, tmpfs,
// overlay, squashfs and their kind), not a network share, and not under /proc, /sys, /dev, /run,
// /snap or /boot (the system's own mounts, which the desktop hides too).
[[nodiscard]] bool isOfferedVolume(std::string_view rootPath, std::string_view fileSystemType);

// One volume for each file system: bind mounts show a file system again at other places, with the same
// name and capacities, and would read as copies of one row. The root file system's mount stands for
// its file system when it is one of them, else the first the kernel lists; a volume whose device is not
// known stays. The order is kept.
[[nodiscard]] std::vector<MountedVolume> onePerFileSystem(std::vector<MountedVolume> volumes);

// The offered volumes that are folders (containers mount single files too), one for each file system,
// in the kernel's order.
[[nodiscard]] std::vector<MountedVolume> mountedVolumes();

} // namespace bytemere::platform
