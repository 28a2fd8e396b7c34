#include "app/model/desktop/PathPresence.h"

#include "core/platform/FileAccess.h"
#include "core/platform/FileIdentity.h"
#include "core/platform/HeldPath.h"
#include "core/scan/FileSystem.h"

#include <cerrno>
#include <thread>

namespace bytemere {

namespace {

// One look: the item is absent and the folder that held it is present.
bool looksVanished(const std::string& path, const PresenceProbe& probe)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos || path.size() <= 1) {
        return false;
    }
    return probe(path) == PathPresence::absent && probe(platform::parentFolder(path)) == PathPresence::present;
}

} // namespace

PathPresence diskPresence(const std::string& path)
{
    return diskPresenceWithHook(path, {});
}

PathPresence diskPresenceWithHook(const std::string& path, const std::function<void()>& afterSearch)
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
    if (item.error() != ENOENT) {
        return PathPresence::unknown;
    }
    if (afterSearch) {
        afterSearch();
    }
    // The folder searched may have been moved away from the path, or another put in its place, while it
    // was reached: then its lacking the item says nothing of the item.
    const auto again = platform::openFolderWithoutLinks(platform::parentFolder(path));
    if (!again) {
        return again.error() == ELOOP ? PathPresence::behindLink : PathPresence::folderAboveMoved;
    }
    const auto folder = platform::identityOf(again->get(), "");
    if (!folder || folder->device != held->parentIdentity.device || folder->inode != held->parentIdentity.inode) {
        return PathPresence::folderAboveMoved;
    }
    return PathPresence::absent;
}

PresenceProbe presenceIn(std::shared_ptr<const FileSystem> fileSystem)
{
    return [fileSystem = std::move(fileSystem)](const std::string& path) {
        return fileSystem->exists(path) ? PathPresence::present : PathPresence::absent;
    };
}

void pauseBeforeSecondLook()
{
    std::this_thread::sleep_for(secondLookPause);
}

std::vector<std::string> vanishedAmong(
    const std::vector<std::string>& paths, const PresenceProbe& probe, const std::function<void()>& pause)
{
    std::vector<std::string> seemGone;
    for (const std::string& path : paths) {
        if (looksVanished(path, probe)) {
            seemGone.push_back(path);
        }
    }
    if (seemGone.empty()) {
        return seemGone;
    }
    // A folder above moved away and back between the two looks at an item and its folder makes it seem
    // gone; a second look a moment later finds it again.
    pause();
    std::vector<std::string> vanished;
    for (std::string& path : seemGone) {
        if (looksVanished(path, probe)) {
            vanished.push_back(std::move(path));
        }
    }
    return vanished;
}

bool hasVanished(const std::string& path, const PresenceProbe& probe, const std::function<void()>& pause)
{
    return !vanishedAmong({path}, probe, pause).empty();
}

} // namespace bytemere
