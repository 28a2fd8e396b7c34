#include "core/platform/HeldPath.h"

#include "core/platform/FileAccess.h"

#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <vector>

namespace bytemere::platform {

namespace {

constexpr int pathFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The names of an absolute path, or nothing for one that is not absolute or holds "." or "..".
std::optional<std::vector<std::string_view>> namesOf(std::string_view path)
{
    if (path.empty() || path.front() != '/') {
        return std::nullopt;
    }
    std::vector<std::string_view> names;
    while (!path.empty()) {
        const auto start = path.find_first_not_of('/');
        if (start == std::string_view::npos) {
            break;
        }
        path.remove_prefix(start);
        const std::string_view name = path.substr(0, path.find('/'));
        if (name == "." || name == "..") {
            return std::nullopt;
        }
        names.push_back(name);
        path.remove_prefix(name.size());
    }
    return names;
}

// Everything the walk keeps: the folder reached last and the root of the mount it lies on.
struct Walk {
    FileDescriptor folder;
    FileIdentity identity;
    FileDescriptor mountTop;
    std::string mountTopPath;
};

// Walks from "/" through `names` (all of them folders), never following a link.
SysResult<Walk> walk(const std::vector<std::string_view>& names)
{
    Walk state;
    state.folder = FileDescriptor(openAt(AT_FDCWD, "/", pathFlags));
    state.mountTop = FileDescriptor(openAt(AT_FDCWD, "/", pathFlags));
    state.mountTopPath.assign(1, '/');
    if (!state.folder.isOpen() || !state.mountTop.isOpen()) {
        return SysResult<Walk>::failure(errno);
    }
    const auto root = identityOf(state.folder.get(), "");
    if (!root) {
        return SysResult<Walk>::failure(root.error());
    }
    state.identity = *root;
    std::string path;
    for (const std::string_view name : names) {
        const std::string component(name);
        FileDescriptor next(openAt(state.folder.get(), component.c_str(), pathFlags));
        if (!next.isOpen()) {
            int code = errno;
            // O_NOFOLLOW with O_DIRECTORY answers ENOTDIR for a link; look at what is there to say which.
            // Only something seen to be neither a link nor a folder is ENOTDIR: a folder there now, or
            // nothing, means the name was swapped between the two looks, which is a link's doing.
            if (code == ENOTDIR || code == ELOOP) {
                const auto there = identityOf(state.folder.get(), component.c_str());
                code = there && !there->isSymlink() && !there->isDirectory() ? ENOTDIR : ELOOP;
            }
            return SysResult<Walk>::failure(code);
        }
        const auto identity = identityOf(next.get(), "");
        if (!identity) {
            return SysResult<Walk>::failure(identity.error());
        }
        path += '/';
        path += component;
        if (identity->isMountRoot || state.identity.onOtherMount(*identity)) {
            const int top = ::fcntl(next.get(), F_DUPFD_CLOEXEC, 0);
            if (top < 0) {
                return SysResult<Walk>::failure(errno);
            }
            state.mountTop = FileDescriptor(top);
            state.mountTopPath = path;
        }
        state.folder = std::move(next);
        state.identity = *identity;
    }
    return state;
}

} // namespace

SysResult<HeldItem> holdItem(const std::string& path)
{
    auto names = namesOf(path);
    if (!names || names->empty() || path.back() == '/') {
        return SysResult<HeldItem>::failure(EINVAL);
    }
    const std::string name(names->back());
    names->pop_back();
    SysResult<Walk> reached = walk(*names);
    if (!reached) {
        return SysResult<HeldItem>::failure(reached.error());
    }
    return HeldItem {std::move(reached->folder), reached->identity, name, std::move(reached->mountTop),
        std::move(reached->mountTopPath)};
}

SysResult<FileDescriptor> openFolderWithoutLinks(const std::string& path)
{
    const auto names = namesOf(path);
    if (!names) {
        return SysResult<FileDescriptor>::failure(EINVAL);
    }
    SysResult<Walk> reached = walk(*names);
    if (!reached) {
        return SysResult<FileDescriptor>::failure(reached.error());
    }
    return std::move(reached->folder);
}

} // namespace bytemere::platform
