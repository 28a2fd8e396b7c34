#include "core/platform/RemoveTree.h"

#include "core/platform/DirectoryStream.h"
#include "core/platform/FileAccess.h"
#include "core/platform/FileDescriptor.h"
#include "core/platform/FileIdentity.h"
#include "core/platform/HeldPath.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace bytemere::platform {

namespace {

// One folder being emptied: how it was reached, who it is, and the names still to remove in it.
struct Level {
    std::string name;
    FileIdentity identity;
    std::vector<std::string> pending;
};

class TreeRemover {
public:
    TreeRemover(std::string displayName, FileIdentity top, std::stop_token stop, const RemovalGuard& guard)
        : displayName_(std::move(displayName))
        , top_(top)
        , stop_(std::move(stop))
        , guard_(guard)
    {
    }

    // Empties the folder `name` of `parentFd` (seen there as `top_`) and removes it. The folder is
    // checked as the descriptor that lists it holds it: whatever takes its name afterwards is never
    // listed.
    std::optional<FileError> run(int parentFd, const std::string& name)
    {
        FileDescriptor current(openAt(parentFd, name.c_str(), folderReadFlags));
        const int openError = current.isOpen() ? 0 : errno;
        if (openError != 0 && !isPermissionError(openError)) {
            return fail(openError, "");
        }
        if (current.isOpen() && !sameObject(current.get(), top_)) {
            return fail(ESTALE, "");
        }
        if (guard_.isProtected(top_)) {
            return FileError {protectedItemError,
                "Couldn’t delete " + curlyQuoted(displayName_) + ": it is protected; nothing was deleted."};
        }
        guard_.checked();
        std::vector<Level> levels;
        if (openError != 0) {
            removeUnopened(parentFd, name, top_, openError, levels);
            return firstFailure_;
        }
        levels.push_back(Level {name, top_, {}});
        if (!list(current.get(), levels.back())) {
            return firstFailure_;
        }
        while (true) {
            if (stop_.stop_requested()) {
                return stopped();
            }
            Level& level = levels.back();
            if (!level.pending.empty()) {
                std::string child = std::move(level.pending.back());
                level.pending.pop_back();
                if (auto next = removeOrEnter(current.get(), child, levels)) {
                    current = std::move(*next);
                }
                continue;
            }
            const std::string done = std::move(level.name);
            const FileIdentity emptied = level.identity;
            levels.pop_back();
            if (levels.empty()) {
                break;
            }
            // Back up through "..", checking it is still the folder we came from: a folder moved
            // meanwhile must not lead the removal anywhere else.
            FileDescriptor parent(openAt(current.get(), "..", folderReadFlags));
            if (!parent.isOpen() || !sameObject(parent.get(), levels.back().identity)) {
                return fail(parent.isOpen() ? ESTALE : errno, relative(levels));
            }
            current = std::move(parent);
            removeEmptied(current.get(), done, emptied, levels);
        }
        current.reset();
        removeEmptied(parentFd, name, top_, levels);
        return firstFailure_;
    }

private:
    // The descriptor of `child` when it is a folder to empty next (and is pushed on `levels`);
    // otherwise the child has been removed (a folder found empty among them) or a failure recorded.
    std::optional<FileDescriptor> removeOrEnter(int dirFd, const std::string& child, std::vector<Level>& levels)
    {
        const auto identity = identityOf(dirFd, child.c_str());
        if (!identity) {
            if (identity.error() != ENOENT) {
                fail(identity.error(), relative(levels) + child);
            }
            return std::nullopt;
        }
        if (identity->isMountRoot || top_.onOtherMount(*identity)) {
            failMount(relative(levels) + child);
            return std::nullopt;
        }
        if (identity->isDirectory() && guard_.isProtected(*identity)) {
            failProtected(relative(levels) + child);
            return std::nullopt;
        }
        if (!identity->isDirectory()) {
            if (::unlinkat(dirFd, child.c_str(), 0) != 0 && errno != ENOENT) {
                fail(errno, relative(levels) + child);
            }
            return std::nullopt;
        }
        FileDescriptor next(openAt(dirFd, child.c_str(), folderReadFlags));
        const int openError = next.isOpen() ? 0 : errno;
        if (isPermissionError(openError)) {
            removeUnopened(dirFd, child, *identity, openError, levels);
            return std::nullopt;
        }
        if (openError != 0 || !sameObject(next.get(), *identity)) {
            fail(openError != 0 ? openError : ESTALE, relative(levels) + child);
            return std::nullopt;
        }
        levels.push_back(Level {child, *identity, {}});
        if (!list(next.get(), levels.back())) {
            levels.pop_back();
            return std::nullopt;
        }
        // A folder its user may list but not search could not be left through "..": an empty one is removed
        // from here, one that holds anything is left as it is, the rest of the tree going on.
        if (levels.back().pending.empty()) {
            levels.pop_back();
            next.reset();
            removeEmptied(dirFd, child, *identity, levels);
            return std::nullopt;
        }
        if (const auto first = identityOf(next.get(), levels.back().pending.back().c_str());
            !first && (first.error() == EACCES || first.error() == EPERM)) {
            fail(first.error(), relative(levels) + levels.back().pending.back());
            levels.pop_back();
            return std::nullopt;
        }
        return next;
    }

    // Removes the folder `name` of `dirFd`, emptied as `emptied`, unless something else has taken its
    // name meanwhile (a folder swapped in is never removed for the one emptied). `levels` are the folders
    // above it below the top, none for the top itself; its path is made only for a failure's message,
    // so that a deep tree costs no path per folder.
    void removeEmptied(
        int dirFd, const std::string& name, const FileIdentity& emptied, const std::vector<Level>& levels)
    {
        const auto inside = [&] { return levels.empty() ? std::string() : relative(levels) + name; };
        const auto there = identityOf(dirFd, name.c_str());
        if (!there) {
            if (there.error() != ENOENT) {
                fail(there.error(), inside());
            }
            return;
        }
        if (there->device != emptied.device || there->inode != emptied.inode) {
            if (!firstFailure_) {
                const std::string path = inside();
                const std::string where
                    = path.empty() ? curlyQuoted(displayName_) : curlyQuoted(path) + " in " + curlyQuoted(displayName_);
                firstFailure_ = FileError {ESTALE,
                    "Couldn’t delete " + where
                        + ": something else took its place while it was being emptied, and was left alone."};
            }
            return;
        }
        if (::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
            fail(errno, inside());
        }
    }

    // The folder `name` of `dirFd`, seen there as `seen`, which its user may not open (mode 000, 0100, 0300)
    // and so cannot list: as rm does, it is removed from the folder above when it is empty, while its name
    // still holds the folder seen; one that holds anything, or that something else has replaced, stays with
    // `code`, the permission error of the open. `levels` are as for removeEmptied.
    void removeUnopened(
        int dirFd, const std::string& name, const FileIdentity& seen, int code, const std::vector<Level>& levels)
    {
        const auto there = identityOf(dirFd, name.c_str());
        if (!there || there->device != seen.device || there->inode != seen.inode
            || ::unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) {
            fail(code, levels.empty() ? std::string() : relative(levels) + name);
        }
    }

    static bool isPermissionError(int code) { return code == EACCES || code == EPERM; }

    bool list(int dirFd, Level& level)
    {
        DirectoryStream stream(dirFd, buffer_);
        while (auto entry = stream.next()) {
            level.pending.emplace_back(entry->name);
        }
        if (stream.error() != 0) {
            fail(stream.error(), level.name);
            return false;
        }
        return true;
    }

    static bool sameObject(int fd, const FileIdentity& expected)
    {
        const auto identity = identityOf(fd, "");
        return identity && identity->device == expected.device && identity->inode == expected.inode;
    }

    // The path of the innermost folder below the top, with a trailing "/", for messages.
    static std::string relative(const std::vector<Level>& levels)
    {
        std::string path;
        for (std::size_t i = 1; i < levels.size(); ++i) {
            path += levels[i].name + "/";
        }
        return path;
    }

    FileError fail(int code, const std::string& inside)
    {
        if (!firstFailure_) {
            std::string where
                = inside.empty() ? curlyQuoted(displayName_) : curlyQuoted(inside) + " in " + curlyQuoted(displayName_);
            firstFailure_ = FileError {code, "Couldn’t delete " + where + ": " + std::strerror(code) + "."};
        }
        return *firstFailure_;
    }

    FileError stopped()
    {
        if (!firstFailure_) {
            firstFailure_ = FileError {ECANCELED,
                "Stopped before " + curlyQuoted(displayName_)
                    + " was deleted completely; what is left of it is still there."};
        }
        return *firstFailure_;
    }

    void failMount(const std::string& inside)
    {
        if (!firstFailure_) {
            firstFailure_ = FileError {EXDEV,
                curlyQuoted(displayName_) + " holds another file system mounted at " + curlyQuoted(inside)
                    + ". It was left alone; everything else that could go was deleted."};
        }
    }

    void failProtected(const std::string& inside)
    {
        if (!firstFailure_) {
            firstFailure_ = FileError {protectedInsideError,
                curlyQuoted(displayName_) + " holds " + curlyQuoted(inside)
                    + ", a protected folder. It was left alone with the folders above it; everything else that "
                      "could go was deleted."};
        }
    }

    std::string displayName_;
    FileIdentity top_;
    std::stop_token stop_;
    const RemovalGuard& guard_;
    std::optional<FileError> firstFailure_;
    std::vector<std::byte> buffer_ = std::vector<std::byte>(64 * 1024);
};

} // namespace

std::optional<FileError> removeTree(const std::string& path, std::stop_token stop, const RemovalGuard& guard)
{
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    SysResult<HeldItem> held = holdItem(path);
    if (!held) {
        switch (held.error()) {
        case ELOOP: return FileError {ELOOP, std::string(linkAboveItemMessage)};
        case EINVAL:
            return FileError {
                EINVAL, "Couldn’t delete " + curlyQuoted(path) + ": it is not the path of a file or folder."};
        default:
            return FileError {
                held.error(), "Couldn’t delete " + curlyQuoted(name) + ": " + std::strerror(held.error()) + "."};
        }
    }
    const int parent = held->parent.get();
    const auto identity = identityOf(parent, name.c_str());
    if (!identity) {
        const int code = identity.error();
        return FileError {code, "Couldn’t delete " + curlyQuoted(name) + ": " + std::strerror(code) + "."};
    }
    // A protected folder bound somewhere is refused as protected, not as a mount. A folder is checked
    // again on the descriptor that lists it.
    if (guard.isProtected(*identity)) {
        return FileError {
            protectedItemError, "Couldn’t delete " + curlyQuoted(name) + ": it is protected; nothing was deleted."};
    }
    if (identity->isMountRoot || held->parentIdentity.onOtherMount(*identity)) {
        return FileError {EXDEV,
            "Couldn’t delete " + curlyQuoted(name)
                + ": it is a mounted file system. Unmount it first; nothing was deleted."};
    }
    if (!identity->isDirectory()) {
        // Unlinking without AT_REMOVEDIR never takes a folder, whatever has taken the name meanwhile.
        guard.checked();
        if (::unlinkat(parent, name.c_str(), 0) != 0) {
            const int code = errno;
            return FileError {code, "Couldn’t delete " + curlyQuoted(name) + ": " + std::strerror(code) + "."};
        }
        return std::nullopt;
    }
    return TreeRemover(name, *identity, std::move(stop), guard).run(parent, name);
}

} // namespace bytemere::platform
