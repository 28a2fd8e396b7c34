/*
 * Turns the home path and the mounted volumes into welcome-window rows, each with a path, a name,
 * a second line and a symbol. volume fills one row from a volume's label and capacities, falling
 * back to its path; volumes sorts those rows with the root file system first and the rest by name;
 * available puts the home row in front of them.
 */
#include "app/model/windows/ScanTarget.h"

#include "core/platform/FileAccess.h"
#include "core/platform/LocaleFormat.h"

#include <algorithm>

namespace bytemere::ScanTargets {
namespace {

std::string targetName(const std::string& path)
{
    // Trailing slashes go first, so "/Volumes/Data/" gives "Data" and not the empty text; the
    // check for "/" keeps the root from becoming the empty text after its only slash.
    const std::string trimmed = platform::withoutTrailingSlashes(path);
    const auto slash = trimmed.rfind('/');
    if (slash == std::string::npos || trimmed == "/") {
        return trimmed;
    }
    return trimmed.substr(slash + 1);
}

} // namespace

ScanTarget home(const std::string& homePath)
{
    return {.path = homePath, .name = "Home Folder", .detail = homePath, .systemImage = "house"};
}

ScanTarget volume(const platform::MountedVolume& volume)
{
    ScanTarget target;
    target.path = volume.rootPath;
    // An empty label falls back to the path's last component.
    target.name = volume.name.empty() ? targetName(volume.rootPath) : volume.name;
    // Both capacities must be known; with either one missing the path stands on the second line
    // instead.
    if (volume.availableBytes && volume.totalBytes) {
        target.detail
            = platform::fileSizeText(*volume.availableBytes) + " free of " + platform::fileSizeText(*volume.totalBytes);
    } else {
        target.detail = volume.rootPath;
    }
    target.systemImage = volume.isRoot ? "internaldrive" : "externaldrive";
    return target;
}

std::vector<ScanTarget> volumes(const std::vector<platform::MountedVolume>& volumes)
{
    // Each row carries its volume's isRoot flag beside it, because the finished ScanTarget keeps
    // that only as a symbol name.
    std::vector<std::pair<ScanTarget, bool>> rows;
    rows.reserve(volumes.size());
    for (const platform::MountedVolume& v : volumes) {
        rows.emplace_back(volume(v), v.isRoot);
    }
    // A root row sorts before a non-root one; rows alike in that compare names byte by byte, and
    // stable_sort keeps rows with equal names in their input order.
    std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) {
            return a.second;
        }
        return a.first.name < b.first.name;
    });
    std::vector<ScanTarget> result;
    result.reserve(rows.size());
    for (auto& row : rows) {
        result.push_back(std::move(row.first));
    }
    return result;
}

std::vector<ScanTarget> available(const std::string& homePath, const std::vector<platform::MountedVolume>& volumes)
{
    std::vector<ScanTarget> result {home(homePath)};
    for (ScanTarget& target : ScanTargets::volumes(volumes)) {
        result.push_back(std::move(target));
    }
    return result;
}

} // namespace bytemere::ScanTargets
