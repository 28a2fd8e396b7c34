#include "app/model/desktop/PathPresence.h"

#include "core/platform/FileStatus.h"
#include "core/scan/FileSystem.h"

#include <cerrno>

namespace bytemere {

PathPresence diskPresence(const std::string& path)
{
    const auto status = platform::statPath(path, platform::LinkPolicy::describe);
    if (status.ok()) {
        return PathPresence::present;
    }
    // ENOTDIR: a component above is now a file, so nothing can be at the path.
    return status.error() == ENOENT || status.error() == ENOTDIR ? PathPresence::absent : PathPresence::unknown;
}

PresenceProbe presenceIn(const FileSystem& fileSystem)
{
    return [&fileSystem](const std::string& path) {
        return fileSystem.exists(path) ? PathPresence::present : PathPresence::absent;
    };
}

bool hasVanished(const std::string& path, const PresenceProbe& probe)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || path.size() <= 1) {
        return false;
    }
    if (probe(path) != PathPresence::absent) {
        return false;
    }
    return probe(slash == 0 ? std::string("/") : path.substr(0, slash)) == PathPresence::present;
}

} // namespace bytemere
