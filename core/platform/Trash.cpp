#include "core/platform/Trash.h"

#include "core/platform/DirectoryStream.h"
#include "core/platform/FileAccess.h"
#include "core/platform/FileDescriptor.h"
#include "core/platform/FileIdentity.h"
#include "core/platform/HeldPath.h"
#include "core/platform/MountTable.h"
#include "core/platform/RemoveTree.h"
#include "core/platform/UserFolders.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace bytemere::platform {

namespace {

constexpr std::string_view infoSuffix = ".trashinfo";
constexpr std::size_t maxNameBytes = 255;
constexpr int maxNameAttempts = 10000;

// The folder `name` in `dirFd`, created with mode 0700 when missing; never a symbolic link.
int openOrCreateFolder(int dirFd, const char* name)
{
    if (::mkdirat(dirFd, name, 0700) != 0 && errno != EEXIST) {
        return -1;
    }
    return openAt(dirFd, name, folderReadFlags);
}

// Opens the absolute folder `path`, creating it and every missing folder above it with mode 0700, never
// through a link: this opens the home Trash at its resolved path, where the links the user made on the
// way (a data folder kept on another disk) were resolved when the Trash was made, so moving into it
// reaches the very folder deleting from it does. Each folder is opened only to be passed through (O_PATH),
// as the kernel walks a path: a folder above the home that its user may enter but not list (/home of mode
// 0711) does not stand in the way.
FileDescriptor openOrCreatePath(const std::string& path)
{
    constexpr int passFlags = O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    FileDescriptor current(openAt(AT_FDCWD, "/", passFlags));
    std::string_view rest(path);
    while (current.isOpen() && !rest.empty()) {
        const auto start = rest.find_first_not_of('/');
        if (start == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(start);
        const std::string component(rest.substr(0, rest.find('/')));
        rest.remove_prefix(component.size());
        if (::mkdirat(current.get(), component.c_str(), 0700) != 0 && errno != EEXIST) {
            return FileDescriptor();
        }
        current = FileDescriptor(openAt(current.get(), component.c_str(), passFlags));
    }
    return current;
}

// The Path key of a .trashinfo file: a percent-encoded path with "/" and the unreserved characters kept.
std::string trashInfoEncoded(std::string_view path)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') || c == '/'
            || c == '-' || c == '.' || c == '_' || c == '~') {
            encoded += c;
        } else {
            encoded += '%';
            encoded += hex[byte >> 4];
            encoded += hex[byte & 0xF];
        }
    }
    return encoded;
}

std::string deletionDate()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return std::string(text, length);
}

// The name the item gets in "files": its own, or with ".2", ".3"... when that is taken, cut so that
// "<name>.trashinfo" fits a file name, never inside a UTF-8 sequence.
std::string candidateName(const std::string& name, int attempt)
{
    const std::string suffix = attempt == 1 ? std::string() : "." + std::to_string(attempt);
    const std::size_t room = maxNameBytes - infoSuffix.size() - suffix.size();
    std::size_t length = std::min(name.size(), room);
    while (length > 0 && length < name.size() && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) {
        --length;
    }
    return name.substr(0, length) + suffix;
}

// Whether `path` lies inside the folder `folder`, the folder itself not counted.
bool isStrictlyInside(std::string_view path, std::string_view folder)
{
    return path.size() > folder.size() + 1 && path.starts_with(folder) && path[folder.size()] == '/';
}

// Whether `path` is `folder` or a folder above it.
bool isAtOrAbove(std::string_view path, std::string_view folder)
{
    return folder.starts_with(path) && (folder.size() == path.size() || folder[path.size()] == '/');
}

// Whether the folder `path` is the root of a mount (for "/" always).
bool isMountTop(const std::string& path)
{
    if (path == "/") {
        return true;
    }
    const auto identity = identityOfPath(path.c_str());
    if (!identity) {
        return false;
    }
    if (identity->isMountRoot) {
        return true;
    }
    const auto parent = identityOfPath(parentFolder(path).c_str());
    return parent && identity->onOtherMount(*parent);
}

// The identity of `path`, or of the nearest folder above it that exists.
SysResult<FileIdentity> identityOfNearest(std::string path)
{
    while (true) {
        auto identity = identityOfPath(path.c_str());
        if (identity || identity.error() != ENOENT || path == "/") {
            return identity;
        }
        path = parentFolder(path);
    }
}

// Whether an open or a look failed because this user may not see inside the folder (its mode, or another
// owner's folder): not a failure to move it, which needs no right inside it.
bool isLockedOut(int code)
{
    return code == EACCES || code == EPERM;
}

// Looks through a folder about to go to the Trash for what must stay where it is: another file system
// mounted anywhere below it (the rename would take the mount along, and emptying the Trash would delete
// what it holds) or a folder `guard` protects. Every entry is described relative to its folder's
// descriptor, never following a link nor triggering an automount, and a mount is never entered. One
// descriptor is open at a time whatever the depth: the walk backs up through "..", checking that it is
// the folder it came from. It costs a statx per entry and an open and a listing per folder. A folder whose
// listing shows no folders is not entered: nothing can be mounted below it, and one its user may list but
// not search could not be left through "..". A folder this user may not look into is asked of the mount
// table instead (lockedFolder).
class InsideCheck {
public:
    InsideCheck(const std::string& path, const std::string& name, const FileIdentity& item, const RemovalGuard& guard,
        std::stop_token stop)
        : path_(path)
        , name_(name)
        , item_(item)
        , guard_(guard)
        , stop_(std::move(stop))
    {
    }

    // Looks through the folder `name` of `parentFd`, checked to be the item. Nothing: it may go whole.
    std::optional<FileError> run(int parentFd)
    {
        std::vector<Level> levels;
        levels.push_back(Level {{}, item_, {}});
        FileDescriptor current(openAt(parentFd, name_.c_str(), folderReadFlags));
        if (!current.isOpen()) {
            const int code = errno;
            return isLockedOut(code) ? lockedFolder(levels) : unreadable(code, {});
        }
        if (!sameObject(current.get(), item_)) {
            return changed({});
        }
        if (auto failure = list(current.get(), levels)) {
            return failure;
        }
        while (true) {
            if (stop_.stop_requested()) {
                return stopped();
            }
            Level& level = levels.back();
            if (!level.folders.empty()) {
                std::string child = std::move(level.folders.back());
                level.folders.pop_back();
                FileDescriptor next(openAt(current.get(), child.c_str(), folderReadFlags));
                if (!next.isOpen()) {
                    const int code = errno;
                    if (code == ENOENT) {
                        continue; // gone meanwhile: nothing to take along
                    }
                    if (!isLockedOut(code)) {
                        return unreadable(code, pathOf(levels, child));
                    }
                    const auto identity = identityOf(current.get(), child.c_str());
                    if (!identity) {
                        return unreadable(identity.error(), pathOf(levels, child));
                    }
                    if (auto failure = refusal(*identity, levels, child)) {
                        return failure;
                    }
                    levels.push_back(Level {std::move(child), *identity, {}});
                    if (auto failure = lockedFolder(levels)) {
                        return failure;
                    }
                    levels.pop_back();
                    continue;
                }
                // What the descriptor holds is checked again: the name may lead elsewhere by now.
                const auto identity = identityOf(next.get(), "");
                if (!identity) {
                    return unreadable(identity.error(), pathOf(levels, child));
                }
                if (auto failure = refusal(*identity, levels, child)) {
                    return failure;
                }
                levels.push_back(Level {std::move(child), *identity, {}});
                if (auto failure = list(next.get(), levels)) {
                    return failure;
                }
                if (levels.back().folders.empty()) {
                    levels.pop_back();
                    continue;
                }
                current = std::move(next);
                continue;
            }
            levels.pop_back();
            if (levels.empty()) {
                return mountInside_ ? std::optional(mountPastTheLook(*mountInside_)) : std::nullopt;
            }
            FileDescriptor parent(openAt(current.get(), "..", folderReadFlags));
            if (!parent.isOpen() || !sameObject(parent.get(), levels.back().identity)) {
                return changed(pathOf(levels, {}));
            }
            current = std::move(parent);
        }
    }

private:
    // One folder being looked through: its name in the folder above, who it is, its folders still to
    // look through.
    struct Level {
        std::string name;
        FileIdentity identity;
        std::vector<std::string> folders;
    };

    // Lists the innermost folder, open as `dirFd`. One this user may not look into is asked of the mount
    // table, with nothing to look through below it.
    std::optional<FileError> list(int dirFd, std::vector<Level>& levels)
    {
        DirectoryStream stream(dirFd, buffer_);
        while (auto entry = stream.next()) {
            if (stop_.stop_requested()) {
                return stopped();
            }
            const auto identity = identityOf(dirFd, entry->name.data());
            if (!identity) {
                if (identity.error() == ENOENT) {
                    continue;
                }
                if (isLockedOut(identity.error())) {
                    return lockedListing(levels);
                }
                return unreadable(identity.error(), pathOf(levels, entry->name));
            }
            if (auto failure = refusal(*identity, levels, entry->name)) {
                return failure;
            }
            if (identity->isDirectory()) {
                levels.back().folders.emplace_back(entry->name);
            }
        }
        if (stream.error() != 0) {
            return isLockedOut(stream.error()) ? lockedListing(levels) : unreadable(stream.error(), pathOf(levels, {}));
        }
        return std::nullopt;
    }

    std::optional<FileError> lockedListing(std::vector<Level>& levels)
    {
        levels.back().folders.clear();
        return lockedFolder(levels);
    }

    // The innermost folder of `levels` is one this user may not look into. It still goes with the item (a
    // rename needs no right inside it) unless another file system is mounted inside it, which only the mount
    // table can tell. The kernel keeps the table by path, so once the table is read the item's path is checked
    // to lead to the item still, without following a link, once; a folder's path is made only when the table
    // lists something mounted inside the item, so a deep tree costs no path nor walk per folder. A mount the
    // table lists inside the item keeps it out even where no folder it could not open holds it, as one moved
    // away from the path it was looked for at would (mountPastTheLook). Nothing is known there of a protected
    // folder moved inside it since launch; in the Trash it stays restorable.
    std::optional<FileError> lockedFolder(const std::vector<Level>& levels)
    {
        if (!table_) {
            table_ = MountTable::read();
            if (*table_) {
                if (!leadsTo(path_, item_)) {
                    return changed({});
                }
                mountInside_ = (*table_)->mountAtOrBelow(path_);
            }
        }
        if (!*table_) {
            const std::string inside = pathOf(levels, {});
            return FileError {EXDEV,
                "Couldn’t move " + curlyQuoted(name_)
                    + " to the Trash: " + (inside.empty() ? std::string("it") : curlyQuoted(inside) + " in it")
                    + " is a folder you can’t open, and the mount table can’t be read ("
                    + std::strerror(table_->error())
                    + ") to tell whether another file system is mounted inside it. Nothing was moved."};
        }
        if (!mountInside_) {
            return std::nullopt;
        }
        const std::string inside = pathOf(levels, {});
        const std::string path = inside.empty() ? path_ : path_ + "/" + inside;
        if (const auto mounted = (*table_)->mountAtOrBelow(path)) {
            const std::string at = *mounted == path_ ? name_ : mounted->substr(path_.size() + 1);
            if (inside.empty()) {
                return FileError {EXDEV,
                    curlyQuoted(name_) + ", a folder you can’t open, holds another file system mounted at "
                        + curlyQuoted(at) + ". It was left alone; nothing was moved to the Trash."};
            }
            return FileError {EXDEV,
                curlyQuoted(name_) + " holds another file system mounted at " + curlyQuoted(at)
                    + (at == inside ? std::string() : ", inside " + curlyQuoted(inside))
                    + ", a folder you can’t open. It was left alone; nothing was moved to the Trash."};
        }
        return std::nullopt;
    }

    // The look is done and found nothing, yet the mount table read during it lists `mounted` at or below the
    // item: the folder that held it was somewhere else by the time the look came to it.
    FileError mountPastTheLook(const std::string& mounted) const
    {
        if (mounted == path_) {
            return changed({});
        }
        return FileError {EXDEV,
            curlyQuoted(name_) + " holds another file system mounted at "
                + curlyQuoted(mounted.substr(path_.size() + 1))
                + ". It was left alone; nothing was moved to the Trash."};
    }

    // Whether the absolute `path`, reached without following a link, names the object `expected`.
    static bool leadsTo(const std::string& path, const FileIdentity& expected)
    {
        const SysResult<HeldItem> held = holdItem(path);
        if (!held) {
            return false;
        }
        const auto identity = identityOf(held->parent.get(), held->name.c_str());
        return identity && identity->device == expected.device && identity->inode == expected.inode;
    }

    // Why the entry `child` of the innermost folder, seen as `identity`, keeps the item out of the Trash.
    std::optional<FileError> refusal(
        const FileIdentity& identity, const std::vector<Level>& levels, std::string_view child) const
    {
        if (identity.isMountRoot || item_.onOtherMount(identity)) {
            return FileError {EXDEV,
                curlyQuoted(name_) + " holds another file system mounted at " + curlyQuoted(pathOf(levels, child))
                    + ". It was left alone; nothing was moved to the Trash."};
        }
        if (identity.isDirectory() && guard_.isProtected(identity)) {
            return FileError {protectedInsideError,
                curlyQuoted(name_) + " holds " + curlyQuoted(pathOf(levels, child))
                    + ", a protected folder. It was left alone; nothing was moved to the Trash."};
        }
        return std::nullopt;
    }

    static bool sameObject(int fd, const FileIdentity& expected)
    {
        const auto identity = identityOf(fd, "");
        return identity && identity->device == expected.device && identity->inode == expected.inode;
    }

    // The path below the item of `child` in the innermost folder (of that folder itself when `child` is
    // empty), made only for a message.
    static std::string pathOf(const std::vector<Level>& levels, std::string_view child)
    {
        std::string path;
        for (std::size_t i = 1; i < levels.size(); ++i) {
            path += levels[i].name;
            path += '/';
        }
        if (child.empty() && !path.empty()) {
            path.pop_back();
        }
        return path.append(child);
    }

    FileError unreadable(int code, const std::string& inside) const
    {
        const std::string what
            = inside.empty() ? std::string("what it holds") : "what " + curlyQuoted(inside) + " holds";
        return FileError {code,
            "Couldn’t move " + curlyQuoted(name_) + " to the Trash: " + what + " can’t be checked ("
                + std::strerror(code) + "). Nothing was moved."};
    }

    FileError changed(const std::string& inside) const
    {
        const std::string what = inside.empty() ? std::string("it") : curlyQuoted(inside) + " in it";
        return FileError {ESTALE,
            "Couldn’t move " + curlyQuoted(name_) + " to the Trash: " + what
                + " changed while it was being checked. Nothing was moved."};
    }

    FileError stopped() const
    {
        return FileError {
            ECANCELED, "Stopped before " + curlyQuoted(name_) + " was moved to the Trash; nothing was moved."};
    }

    const std::string& path_;
    const std::string& name_;
    FileIdentity item_;
    const RemovalGuard& guard_;
    std::stop_token stop_;
    std::vector<std::byte> buffer_ = std::vector<std::byte>(64 * 1024);
    std::optional<SysResult<MountTable>> table_; // read at the first folder this user may not look into
    std::optional<std::string> mountInside_; // the first mount the table lists at or below the item
};

struct TrashChoice {
    std::string folder;
    std::string topdir; // empty for the home Trash, whose Path keys are absolute
};

class Mover {
public:
    Mover(const std::string& path, std::string name)
        : path_(path)
        , name_(std::move(name))
    {
    }

    FileError failure(int code, std::string_view reason) const
    {
        return FileError {code, "Couldn’t move " + curlyQuoted(name_) + " to the Trash: " + std::string(reason)};
    }

    FileError systemFailure(int code) const { return failure(code, std::string(std::strerror(code)) + "."); }

    FileError unusableTrash(int code, const std::string& folder) const
    {
        return failure(code,
            "the Trash folder " + curlyQuoted(folder) + " can’t be used (" + std::strerror(code)
                + "). Nothing was deleted.");
    }

    // Writes the info file under a free name, then renames the item next to it in "files".
    // `parentFd` holds the item; `trashFd` is the Trash folder `trash` names. "files" and "info" are
    // opened relative to it and never through a link.
    std::optional<FileError> move(int parentFd, int trashFd, const TrashChoice& trash, const FileIdentity& item,
        const RemovalGuard& guard) const
    {
        const auto trashIdentity = identityOf(trashFd, "");
        if (!trashIdentity || item.onOtherMount(*trashIdentity)) {
            return failure(EXDEV, "its file system has no Trash that can take it. Nothing was deleted.");
        }
        FileDescriptor files(openOrCreateFolder(trashFd, "files"));
        FileDescriptor info(files.isOpen() ? openOrCreateFolder(trashFd, "info") : -1);
        if (!files.isOpen() || !info.isOpen()) {
            return unusableTrash(errno, trash.folder);
        }
        std::string original = path_;
        if (!trash.topdir.empty()) {
            original = path_.substr(trash.topdir == "/" ? 1 : trash.topdir.size() + 1);
        }
        const std::string infoText
            = "[Trash Info]\nPath=" + trashInfoEncoded(original) + "\nDeletionDate=" + deletionDate() + "\n";

        for (int attempt = 1; attempt <= maxNameAttempts; ++attempt) {
            const std::string candidate = candidateName(name_, attempt);
            const std::string infoName = candidate + std::string(infoSuffix);
            // The info file comes first and claims the name: O_EXCL makes it ours alone.
            FileDescriptor infoFile(
                openAt(info.get(), infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
            if (!infoFile.isOpen()) {
                if (errno == EEXIST) {
                    continue;
                }
                return unusableTrash(errno, trash.folder);
            }
            auto dropInfo = [&] { ::unlinkat(info.get(), infoName.c_str(), 0); };
            if (const int code = writeAll(infoFile.get(), infoText); code != 0) {
                dropInfo();
                return unusableTrash(code, trash.folder);
            }
            infoFile.reset();
            guard.checked();
            if (::renameat2(parentFd, name_.c_str(), files.get(), candidate.c_str(), RENAME_NOREPLACE) == 0) {
                return movedIsItem(parentFd, files.get(), candidate, item, dropInfo);
            }
            int code = errno;
            if (code == EINVAL) {
                // A file system without RENAME_NOREPLACE: look, then rename.
                if (identityOf(files.get(), candidate.c_str()).error() == ENOENT) {
                    if (::renameat(parentFd, name_.c_str(), files.get(), candidate.c_str()) == 0) {
                        return movedIsItem(parentFd, files.get(), candidate, item, dropInfo);
                    }
                    code = errno;
                } else {
                    code = EEXIST;
                }
            }
            dropInfo();
            if (code != EEXIST) {
                return code == EXDEV
                    ? failure(EXDEV, "its file system has no Trash that can take it. Nothing was deleted.")
                    : systemFailure(code);
            }
        }
        return failure(EEXIST, "the Trash has no free name for it. Nothing was deleted.");
    }

private:
    // The rename took whatever bore the item's name at that moment. Anything but the item checked (a
    // folder swapped into its place) goes back where it came from, and the move fails.
    template <typename DropInfo>
    std::optional<FileError> movedIsItem(int parentFd, int filesFd, const std::string& candidate,
        const FileIdentity& item, const DropInfo& dropInfo) const
    {
        const auto moved = identityOf(filesFd, candidate.c_str());
        if (moved && moved->device == item.device && moved->inode == item.inode) {
            return std::nullopt;
        }
        if (putBack(filesFd, candidate, parentFd)) {
            dropInfo();
            return failure(ESTALE,
                "something else took its place while it was being moved. That was put back; nothing was moved.");
        }
        // Its place is taken again: it stays in the Trash with its .trashinfo, from where it can be put back.
        return failure(ESTALE,
            "something else took its place while it was being moved, and could not be put back: it is in the "
            "Trash as " + curlyQuoted(candidate) + ", where it can be restored.");
    }

    // Renames `candidate` back to the item's name unless something holds that name; a file system
    // without RENAME_NOREPLACE is asked by a look, then a plain rename, as the move itself is.
    bool putBack(int filesFd, const std::string& candidate, int parentFd) const
    {
        if (::renameat2(filesFd, candidate.c_str(), parentFd, name_.c_str(), RENAME_NOREPLACE) == 0) {
            return true;
        }
        return errno == EINVAL && identityOf(parentFd, name_.c_str()).error() == ENOENT
            && ::renameat(filesFd, candidate.c_str(), parentFd, name_.c_str()) == 0;
    }

    const std::string& path_;
    std::string name_;
};

} // namespace

Trash::Trash(std::string homeTrash, std::uint32_t uid)
    : homeTrash_(withoutTrailingSlashes(std::move(homeTrash)))
    , resolvedHomeTrash_(homeTrash_)
    , uid_(uid)
{
}

Trash Trash::resolving(std::string homeTrash, std::uint32_t uid)
{
    Trash trash(std::move(homeTrash), uid);
    trash.resolvedHomeTrash_ = resolvedPath(trash.homeTrash_);
    return trash;
}

Trash Trash::forCurrentUser()
{
    return resolving(dataHome() + "/Trash", static_cast<std::uint32_t>(::getuid()));
}

std::vector<std::string> Trash::ownFolders() const
{
    std::vector<std::string> folders {homeTrash_, homeTrash_ + "/files", homeTrash_ + "/info"};
    if (resolvedHomeTrash_ != homeTrash_) {
        folders.insert(folders.end(),
            {resolvedHomeTrash_, resolvedHomeTrash_ + "/files", resolvedHomeTrash_ + "/info"});
    }
    return folders;
}

std::optional<std::string> Trash::folderHolding(std::string_view path) const
{
    for (const std::string* home : {&homeTrash_, &resolvedHomeTrash_}) {
        if (isStrictlyInside(path, *home)) {
            return *home;
        }
    }
    const std::string uid = std::to_string(uid_);
    for (const std::string& marker : {"/.Trash-" + uid + "/", "/.Trash/" + uid + "/"}) {
        for (auto at = path.find(marker); at != std::string_view::npos; at = path.find(marker, at + 1)) {
            const std::string topdir = at == 0 ? std::string("/") : std::string(path.substr(0, at));
            const std::size_t end = at + marker.size(); // just past the "/" after the Trash folder
            if (path.size() > end && isMountTop(topdir)) {
                return std::string(path.substr(0, end - 1));
            }
        }
    }
    return std::nullopt;
}

std::optional<FileError> Trash::moveToTrash(
    const std::string& path, std::stop_token stop, const RemovalGuard& guard) const
{
    const auto slash = path.rfind('/');
    if (path.empty() || path.front() != '/' || slash + 1 == path.size()) {
        return FileError {
            EINVAL, "Couldn’t move " + curlyQuoted(path) + " to the Trash: it is not the path of a file or folder."};
    }
    const std::string name = path.substr(slash + 1);
    const Mover mover(path, name);
    if (holds(path)) {
        return mover.failure(EINVAL, "it is in the Trash already.");
    }
    if (isAtOrAbove(path, homeTrash_) || isAtOrAbove(path, resolvedHomeTrash_)) {
        return mover.failure(EINVAL, "it holds the Trash itself. Nothing was deleted.");
    }
    SysResult<HeldItem> held = holdItem(path);
    if (!held) {
        switch (held.error()) {
        case ELOOP: return FileError {ELOOP, std::string(linkAboveItemMessage)};
        case EINVAL: return mover.failure(EINVAL, "it is not the path of a file or folder.");
        default: return mover.systemFailure(held.error());
        }
    }
    const int parent = held->parent.get();
    const auto item = identityOf(parent, name.c_str());
    if (!item) {
        return mover.systemFailure(item.error());
    }
    if (guard.isProtected(*item)) {
        return mover.failure(protectedItemError, "it is protected. Nothing was deleted.");
    }
    if (item->isMountRoot || held->parentIdentity.onOtherMount(*item)) {
        return mover.failure(EXDEV, "it is a mounted file system. Unmount it instead; nothing was deleted.");
    }
    if (item->isDirectory()) {
        if (auto failure = InsideCheck(path, name, *item, guard, std::move(stop)).run(parent)) {
            return failure;
        }
    }

    // Items on the home Trash's file system go there; others to the Trash at the top of their own mount.
    const auto home = identityOfNearest(resolvedHomeTrash_);
    if (home && !item->onOtherMount(*home)) {
        FileDescriptor homeFd = openOrCreatePath(resolvedHomeTrash_);
        if (!homeFd.isOpen()) {
            return mover.unusableTrash(errno, homeTrash_);
        }
        return mover.move(parent, homeFd.get(), TrashChoice {homeTrash_, {}}, *item, guard);
    }
    // The top of the item's mount was reached on the way to the item, so no link leads there either.
    const std::string& topdir = held->mountTopPath;
    const int top = held->mountTop.get();
    const std::string uid = std::to_string(uid_);
    const std::string base = topdir == "/" ? std::string() : topdir;
    // An administrator's shared $topdir/.Trash counts only as a sticky folder, never a symbolic link.
    if (const auto shared = identityOf(top, ".Trash");
        shared && shared->isDirectory() && (shared->mode & S_ISVTX) != 0) {
        FileDescriptor sharedFd(openAt(top, ".Trash", folderReadFlags));
        FileDescriptor own(sharedFd.isOpen() ? openOrCreateFolder(sharedFd.get(), uid.c_str()) : -1);
        if (own.isOpen()) {
            if (const auto ownIdentity = identityOf(own.get(), ""); ownIdentity && ownIdentity->uid == uid_) {
                return mover.move(parent, own.get(), TrashChoice {base + "/.Trash/" + uid, topdir}, *item, guard);
            }
        }
    }
    const std::string ownName = ".Trash-" + uid;
    FileDescriptor own(openOrCreateFolder(top, ownName.c_str()));
    if (!own.isOpen()) {
        return mover.failure(EXDEV,
            "its file system has no Trash that can take it (" + std::string(std::strerror(errno))
                + "). Nothing was deleted.");
    }
    if (const auto ownIdentity = identityOf(own.get(), ""); !ownIdentity || ownIdentity->uid != uid_) {
        return mover.unusableTrash(EACCES, base + "/" + ownName);
    }
    return mover.move(parent, own.get(), TrashChoice {base + "/" + ownName, topdir}, *item, guard);
}

std::optional<FileError> Trash::eraseFromTrash(
    const std::string& path, std::stop_token stop, const RemovalGuard& guard) const
{
    const std::optional<std::string> trash = folderHolding(path);
    if (!trash) {
        return FileError {EINVAL, "Couldn’t delete " + curlyQuoted(path) + " from the Trash: it is not in the Trash."};
    }
    // An item under the home Trash's given path is reached under its resolved one.
    const std::string& folder = *trash == homeTrash_ ? resolvedHomeTrash_ : *trash;
    const std::string item = folder + path.substr(trash->size());
    if (auto failure = removeTree(item, std::move(stop), guard)) {
        return failure;
    }
    const std::string filesFolder = folder + "/files";
    if (parentFolder(item) == filesFolder) {
        // The item is gone; an info file left behind only lists a missing item, so a failure here is
        // not worth failing the removal for.
        // The info folder is reached without links, as the item was.
        const std::string infoName = item.substr(filesFolder.size() + 1) + std::string(infoSuffix);
        if (const SysResult<FileDescriptor> info = openFolderWithoutLinks(folder + "/info")) {
            ::unlinkat(info->get(), infoName.c_str(), 0);
        }
    }
    return std::nullopt;
}

} // namespace bytemere::platform
