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

    bool operator==(const MountedVolume&) const = default;
};

// Whether a mount is one to offer: not a virtual, memory or image file system (proc, sysfs, tmpfs,
// overlay, squashfs and their kind), not a network share, and not under /proc, /sys, /dev, /run,
// /snap or /boot (the system's own mounts, which the desktop hides too).
[[nodiscard]] bool isOfferedVolume(std::string_view rootPath, std::string_view fileSystemType);

// The offered volumes that are folders (containers mount single files too), in the kernel's order.
[[nodiscard]] std::vector<MountedVolume> mountedVolumes();

} // namespace bytemere::platform
