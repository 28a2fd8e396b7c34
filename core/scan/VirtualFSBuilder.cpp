/*
 * Builds an in-memory file tree for scans to read. Each folder path gets a number from takeInode
 * and its own listing, and every added entry (folder, file, text file or link) is appended to its
 * parent's listing. The parent is always created first through ensureDirectory. Inaccessible and
 * dataless marks, alias targets and text contents are kept beside the listings. build() then turns
 * them into an InMemoryFileSystem, and each add has a fluent const& and && form that applies the
 * same change.
 */
#include "core/scan/VirtualFSBuilder.h"

#include "core/platform/FileAccess.h"

#include <utility>

namespace bytemere {

namespace {

// Drops one trailing "/" unless the path is a single character: "/a/b/" becomes "/a/b" and "/"
// stays "/", but "/a//" only becomes "/a/".
std::string normalised(std::string_view path)
{
    if (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    return std::string(path);
}

// The text before the last "/"; "/" when that is the first character; the path itself when it
// has no "/".
std::string_view parentOf(std::string_view path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string_view::npos) {
        return path;
    }
    // "/a/b" gives "/a", "/a" gives "/" and "a" gives "a", so a path that is its own parent marks
    // the top of a climb.
    return slash == 0 ? path.substr(0, 1) : path.substr(0, slash);
}

} // namespace

VirtualFSBuilder::VirtualFSBuilder(std::string_view root, std::uint64_t dev)
    : root_(normalised(root))
    , dev_(dev)
{
    // The root is registered at once, so every later climb stops at it and the root itself is
    // never listed in a parent.
    ensureDirectory(root_);
}

void VirtualFSBuilder::ensureDirectory(std::string_view path)
{
    // Number the unknown folders from the deepest upwards, then list each in its parent from the top
    // down, so a parent is always known before it lists a child.
    std::vector<std::string> created;
    std::string current(path);
    // The climb stops at the first folder already known. With only "/r" known,
    // ensureDirectory("/r/a/b") numbers "/r/a/b" and then "/r/a" before stopping at "/r". The
    // reverse loop then lists "a" in "/r" before "b" in "/r/a".
    while (!dirInode_.contains(current)) {
        dirInode_.emplace(current, takeInode());
        // Every new folder gets an empty listing here, so parentEntries can find it for its
        // children even before anything is added.
        childEntries_.try_emplace(current);
        created.push_back(current);
        const std::string_view parent = parentOf(current);
        // The root, "/" and paths without any "/" are listed nowhere.
        if (current == root_ || parent == current) {
            break;
        }
        current = std::string(parent);
    }
    for (auto folder = created.rbegin(); folder != created.rend(); ++folder) {
        if (*folder == root_ || parentOf(*folder) == *folder) {
            continue;
        }
        RawEntry entry;
        entry.name = std::string(platform::lastComponent(*folder));
        entry.objType = ObjType::directory;
        entry.fileID = dirInode_.find(*folder)->second;
        // Folder entries always carry a link count of 2, whatever they hold.
        entry.linkCount = 2;
        parentEntries(*folder).push_back(std::move(entry));
    }
}

std::vector<RawEntry>& VirtualFSBuilder::parentEntries(const std::string& path)
{
    // This requires the parent's listing to exist; every caller runs ensureDirectory on the parent
    // or the path first.
    return childEntries_.find(parentOf(path))->second;
}

void VirtualFSBuilder::addDirectory(std::string_view path)
{
    ensureDirectory(normalised(path));
}

void VirtualFSBuilder::addFile(std::string_view path, std::int64_t allocated, std::optional<std::int64_t> logical,
    std::int64_t modified, std::int64_t created, std::int64_t accessed, std::optional<std::uint64_t> fileID,
    std::uint32_t linkCount)
{
    const std::string file = normalised(path);
    // Adding the same path twice appends a second entry with the same name rather than replacing
    // the first.
    ensureDirectory(parentOf(file));
    RawEntry entry;
    entry.name = std::string(platform::lastComponent(file));
    entry.objType = ObjType::regular;
    // A given id is used as it stands, so several files may share one; without one, a fresh number
    // is taken.
    entry.fileID = fileID ? *fileID : takeInode();
    entry.createdSec = created;
    entry.modifiedSec = modified;
    entry.accessedSec = accessed;
    entry.linkCount = linkCount;
    // Without a logical size the file reports its allocated size for both.
    entry.logicalSize = logical.value_or(allocated);
    entry.allocatedSize = allocated;
    parentEntries(file).push_back(std::move(entry));
}

void VirtualFSBuilder::addTextFile(
    std::string_view path, std::string_view contents, std::optional<std::int64_t> size, std::int64_t modified)
{
    const std::string file = normalised(path);
    // An explicit size only changes what the listing reports. Contents "abc" with size 10 list as
    // 10 bytes while all three bytes are kept.
    const std::int64_t listedSize = size.value_or(static_cast<std::int64_t>(contents.size()));
    ensureDirectory(parentOf(file));
    RawEntry entry;
    entry.name = std::string(platform::lastComponent(file));
    entry.objType = ObjType::regular;
    entry.fileID = takeInode();
    entry.modifiedSec = modified;
    entry.linkCount = 1;
    entry.logicalSize = listedSize;
    entry.allocatedSize = listedSize;
    parentEntries(file).push_back(std::move(entry));
    // Adding the path again replaces the stored contents, though the listing gains another entry.
    contents_.insert_or_assign(file, std::string(contents));
}

void VirtualFSBuilder::addSymlink(std::string_view path, std::string_view target, std::int64_t allocated)
{
    const std::string link = normalised(path);
    ensureDirectory(parentOf(link));
    RawEntry entry;
    entry.name = std::string(platform::lastComponent(link));
    entry.objType = ObjType::symlink;
    entry.fileID = takeInode();
    entry.linkCount = 1;
    // Only the target's length is kept: a target "../x" lists a logical size of 4, and the target
    // text itself is not stored.
    entry.logicalSize = static_cast<std::int64_t>(target.size());
    entry.allocatedSize = allocated;
    parentEntries(link).push_back(std::move(entry));
}

void VirtualFSBuilder::addAlias(std::string_view path, std::string_view target)
{
    const std::string alias = normalised(path);
    // The alias becomes an ordinary listed folder now and only takes the target's listing in
    // build(); the target is not created here.
    ensureDirectory(alias);
    aliases_.insert_or_assign(alias, normalised(target));
}

void VirtualFSBuilder::addInaccessible(std::string_view path)
{
    const std::string folder = normalised(path);
    ensureDirectory(folder);
    inaccessible_.insert(folder);
}

void VirtualFSBuilder::addDataless(std::string_view path, bool markEntry)
{
    const std::string folder = normalised(path);
    ensureDirectory(folder);
    dataless_.insert(folder);
    // Only with markEntry does the parent's entry get the dataless flag; the root and parentless
    // paths have no entry to flag.
    if (!markEntry || folder == root_ || parentOf(folder) == folder) {
        return;
    }
    const std::string_view name = platform::lastComponent(folder);
    for (RawEntry& entry : parentEntries(folder)) {
        if (entry.name == name) {
            entry.flags |= RawEntry::datalessFlag;
            // Only the first entry with that name is flagged.
            break;
        }
    }
}

InMemoryFileSystem VirtualFSBuilder::build() const
{
    TextMap<InMemoryFileSystem::VDir> dirs;
    dirs.reserve(dirInode_.size());
    for (const auto& [path, inode] : dirInode_) {
        InMemoryFileSystem::VDir dir;
        dir.identity = DirIdentity {dev_, inode};
        dir.accessible = !inaccessible_.contains(path);
        dir.dataless = dataless_.contains(path);
        // Each listing is copied into its folder, so the builder stays usable after build().
        if (const auto entries = childEntries_.find(path); entries != childEntries_.end()) {
            dir.entries = entries->second;
        }
        dirs.emplace(path, std::move(dir));
    }
    // An alias copies its target as written, never another alias's copy, so the outcome does not
    // depend on the order the aliases are applied in.
    const TextMap<InMemoryFileSystem::VDir> written = dirs;
    for (const auto& [alias, target] : aliases_) {
        // An alias whose target was never added keeps the empty folder addAlias made for it.
        if (const auto found = written.find(target); found != written.end()) {
            dirs.insert_or_assign(alias, found->second);
        }
    }
    // Text contents are passed by path alongside the folders.
    return InMemoryFileSystem(std::move(dirs), contents_);
}

// The const& forms apply the change through changedCopy, and the && forms through changed on the
// moved builder. Both run the same add method, so a chain of calls on a temporary and on a named
// builder describe the same tree.
VirtualFSBuilder VirtualFSBuilder::directory(std::string_view path) const&
{
    return changedCopy([&](VirtualFSBuilder& builder) { builder.addDirectory(path); });
}
VirtualFSBuilder VirtualFSBuilder::directory(std::string_view path) &&
{
    return std::move(*this).changed([&](VirtualFSBuilder& builder) { builder.addDirectory(path); });
}

VirtualFSBuilder VirtualFSBuilder::file(std::string_view path, std::int64_t allocated,
    std::optional<std::int64_t> logical, std::int64_t modified, std::int64_t created, std::int64_t accessed,
    std::optional<std::uint64_t> fileID, std::uint32_t linkCount) const&
{
    return changedCopy([&](VirtualFSBuilder& builder) {
        builder.addFile(path, allocated, logical, modified, created, accessed, fileID, linkCount);
    });
}
VirtualFSBuilder VirtualFSBuilder::file(std::string_view path, std::int64_t allocated,
    std::optional<std::int64_t> logical, std::int64_t modified, std::int64_t created, std::int64_t accessed,
    std::optional<std::uint64_t> fileID, std::uint32_t linkCount) &&
{
    return std::move(*this).changed([&](VirtualFSBuilder& builder) {
        builder.addFile(path, allocated, logical, modified, created, accessed, fileID, linkCount);
    });
}

VirtualFSBuilder VirtualFSBuilder::textFile(
    std::string_view path, std::string_view contents, std::optional<std::int64_t> size, std::int64_t modified) const&
{
    return changedCopy([&](VirtualFSBuilder& builder) { builder.addTextFile(path, contents, size, modified); });
}
VirtualFSBuilder VirtualFSBuilder::textFile(
    std::string_view path, std::string_view contents, std::optional<std::int64_t> size, std::int64_t modified) &&
{
    return std::move(*this).changed(
        [&](VirtualFSBuilder& builder) { builder.addTextFile(path, contents, size, modified); });
}

VirtualFSBuilder VirtualFSBuilder::symlink(
    std::string_view path, std::string_view target, std::int64_t allocated) const&
{
    return changedCopy([&](VirtualFSBuilder& builder) { builder.addSymlink(path, target, allocated); });
}
VirtualFSBuilder VirtualFSBuilder::symlink(std::string_view path, std::string_view target, std::int64_t allocated) &&
{
    return std::move(*this).changed([&](VirtualFSBuilder& builder) { builder.addSymlink(path, target, allocated); });
}

VirtualFSBuilder VirtualFSBuilder::alias(std::string_view path, std::string_view target) const&
{
    return changedCopy([&](VirtualFSBuilder& builder) { builder.addAlias(path, target); });
}
VirtualFSBuilder VirtualFSBuilder::alias(std::string_view path, std::string_view target) &&
{
    return std::move(*this).changed([&](VirtualFSBuilder& builder) { builder.addAlias(path, target); });
}

VirtualFSBuilder VirtualFSBuilder::markInaccessible(std::string_view path) const&
{
    return changedCopy([&](VirtualFSBuilder& builder) { builder.addInaccessible(path); });
}
VirtualFSBuilder VirtualFSBuilder::markInaccessible(std::string_view path) &&
{
    return std::move(*this).changed([&](VirtualFSBuilder& builder) { builder.addInaccessible(path); });
}

VirtualFSBuilder VirtualFSBuilder::markDataless(std::string_view path, bool markEntry) const&
{
    return changedCopy([&](VirtualFSBuilder& builder) { builder.addDataless(path, markEntry); });
}
VirtualFSBuilder VirtualFSBuilder::markDataless(std::string_view path, bool markEntry) &&
{
    return std::move(*this).changed([&](VirtualFSBuilder& builder) { builder.addDataless(path, markEntry); });
}

} // namespace bytemere
