#include "app/model/desktop/PathPresence.h"

#include "core/platform/FileIdentity.h"
#include "core/platform/HeldPath.h"
#include "core/scan/FileSystem.h"

#include <cerrno>

namespace bytemere {

PathPresence diskPresence(const std::string& path)
{
    if (path == "/") {
        return PathPresence::present;
    }
    const auto held = platform::holdItem(path);
    if (!held) {
        switch (held.error()) {
        // ENOTDIR: a component above is now a file, so nothing can be at the path.
        case ENOENT:
        case ENOTDIR: return PathPresence::absent;
        case ELOOP: return PathPresence::behindLink;
        default: return PathPresence::unknown;
        }
    }
    const auto item = platform::identityOf(held->parent.get(), held->name.c_str());
    if (item) {
        return PathPresence::present;
    }
    return item.error() == ENOENT ? PathPresence::absent : PathPresence::unknown;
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
