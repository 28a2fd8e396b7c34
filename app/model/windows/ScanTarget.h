// The places the welcome window offers for scanning: the home folder, then the mounted volumes.
#pragma once

#include "app/model/desktop/MountedVolumes.h"

#include <string>
#include <vector>

namespace bytemere {

struct ScanTarget {
    std::string path {}; // the folder or volume to scan; also the target's identity
    std::string name {}; // first line of the row
    std::string detail {}; // second line of the row
    std::string systemImage {}; // symbol shown in front of the row

    bool operator==(const ScanTarget&) const = default;
};

namespace ScanTargets {

// "Home Folder", its path as detail, symbol "house".
[[nodiscard]] ScanTarget home(const std::string& homePath);

// A volume's row: its label or else the last component of its path; "<free> free of <total>" when
// both capacities are known, else its path; "internaldrive" for the root file system, else
// "externaldrive".
[[nodiscard]] ScanTarget volume(const platform::MountedVolume& volume);

// The rows of `volumes`, the root file system first, then by name in plain character order (upper
// case before lower case); equal ones keep their order.
[[nodiscard]] std::vector<ScanTarget> volumes(const std::vector<platform::MountedVolume>& volumes);

// The home row followed by the volume rows.
[[nodiscard]] std::vector<ScanTarget> available(
    const std::string& homePath, const std::vector<platform::MountedVolume>& volumes);

} // namespace ScanTargets
} // namespace bytemere
