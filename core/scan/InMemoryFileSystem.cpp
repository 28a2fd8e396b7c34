#include "core/scan/InMemoryFileSystem.h"

#include <algorithm>
#include <utility>

namespace bytemere {

InMemoryFileSystem::InMemoryFileSystem(TextMap<VDir> dirs, TextMap<std::string> contents)
    : dirs_(std::move(dirs))
    , contents_(std::move(contents))
{
}

std::optional<DirIdentity> InMemoryFileSystem::dirIdentity(const std::string& path) const
{
    const auto found = dirs_.find(path);
    if (found == dirs_.end()) {
        return std::nullopt;
    }
    return found->second.identity;
}

DirReadResult InMemoryFileSystem::readDirectory(const std::string& path) const
{
    const auto found = dirs_.find(path);
    if (found == dirs_.end()) {
        // A path never written (or below an alias) reads as an unreadable folder: nothing in a tree
        // that never changes can have been deleted since its parent was listed.
        return DirReadResult::inaccessible();
    }
    const VDir& dir = found->second;
    // A placeholder is reported as such even when it is also unreadable.
    if (dir.dataless) {
        return DirReadResult::dataless();
    }
    if (!dir.accessible) {
        return DirReadResult::inaccessible();
    }
    return DirReadResult::success(dir.identity, dir.entries);
}

bool InMemoryFileSystem::exists(const std::string& path) const
{
    if (dirs_.contains(path)) {
        return true;
    }
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return false;
    }
    const std::string_view parent = slash == 0 ? std::string_view("/") : std::string_view(path).substr(0, slash);
    const auto found = dirs_.find(parent);
    if (found == dirs_.end()) {
        return false;
    }
    // Names inside unreadable and placeholder folders exist too: the parent's flags are not consulted.
    const std::string_view name = std::string_view(path).substr(slash + 1);
    return std::any_of(found->second.entries.begin(), found->second.entries.end(),
        [name](const RawEntry& entry) { return entry.name == name; });
}

std::optional<std::string> InMemoryFileSystem::readPrefix(const std::string& path, std::size_t count) const
{
    const auto found = contents_.find(path);
    if (found == contents_.end()) {
        return std::nullopt;
    }
    return found->second.substr(0, count);
}

} // namespace bytemere
