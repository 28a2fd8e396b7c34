// Writes an in-memory directory tree path by path and builds an InMemoryFileSystem from it.
#pragma once

#include "core/scan/InMemoryFileSystem.h"
#include "core/scan/TextMap.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bytemere {

// Every operation but addFile and ensureDirectory leaves the builder it is called on unchanged and
// returns the updated copy, so a tree reads as one chain of calls; on a temporary the chain moves
// instead of copying. Paths are normalised by dropping one trailing "/" (never from "/"); nothing
// else is resolved. Directories and files draw inode numbers from one counter starting at 1 (the
// root); a new directory chain is numbered from the deepest folder upwards. Nothing is checked for
// consistency: a path written twice is listed twice.
class VirtualFSBuilder {
public:
    VirtualFSBuilder(std::string_view root, std::uint64_t dev);

    [[nodiscard]] VirtualFSBuilder directory(std::string_view path) const&;
    [[nodiscard]] VirtualFSBuilder directory(std::string_view path) &&;

    // A regular file. `logical` absent means equal to `allocated`; `fileID` absent takes the next
    // inode number. Several entries sharing a file id and a link count of 2 or more are hard links.
    [[nodiscard]] VirtualFSBuilder file(std::string_view path, std::int64_t allocated,
        std::optional<std::int64_t> logical = std::nullopt, std::int64_t modified = 0, std::int64_t created = 0,
        std::int64_t accessed = 0, std::optional<std::uint64_t> fileID = std::nullopt,
        std::uint32_t linkCount = 1) const&;
    [[nodiscard]] VirtualFSBuilder file(std::string_view path, std::int64_t allocated,
        std::optional<std::int64_t> logical = std::nullopt, std::int64_t modified = 0, std::int64_t created = 0,
        std::int64_t accessed = 0, std::optional<std::uint64_t> fileID = std::nullopt, std::uint32_t linkCount = 1) &&;
    void addFile(std::string_view path, std::int64_t allocated, std::optional<std::int64_t> logical = std::nullopt,
        std::int64_t modified = 0, std::int64_t created = 0, std::int64_t accessed = 0,
        std::optional<std::uint64_t> fileID = std::nullopt, std::uint32_t linkCount = 1);

    // A regular file whose contents can be read back. `size` absent means the byte count of the
    // contents; a given size is listed as both sizes whatever the contents.
    [[nodiscard]] VirtualFSBuilder textFile(std::string_view path, std::string_view contents,
        std::optional<std::int64_t> size = std::nullopt, std::int64_t modified = 0) const&;
    [[nodiscard]] VirtualFSBuilder textFile(std::string_view path, std::string_view contents,
        std::optional<std::int64_t> size = std::nullopt, std::int64_t modified = 0) &&;

    // A symbolic link; only the byte length of the target is kept, as its logical size.
    [[nodiscard]] VirtualFSBuilder symlink(
        std::string_view path, std::string_view target, std::int64_t allocated = 0) const&;
    [[nodiscard]] VirtualFSBuilder symlink(
        std::string_view path, std::string_view target, std::int64_t allocated = 0) &&;

    // A directory that reads as `target` (same identity and entries) once built; an empty directory
    // of its own when the target is no directory. Folders below it are known only under the target.
    [[nodiscard]] VirtualFSBuilder alias(std::string_view path, std::string_view target) const&;
    [[nodiscard]] VirtualFSBuilder alias(std::string_view path, std::string_view target) &&;

    [[nodiscard]] VirtualFSBuilder markInaccessible(std::string_view path) const&;
    [[nodiscard]] VirtualFSBuilder markInaccessible(std::string_view path) &&;

    // A cloud-only placeholder directory; with `markEntry` its entry in the parent carries the
    // dataless flag too, as the disk reports it.
    [[nodiscard]] VirtualFSBuilder markDataless(std::string_view path, bool markEntry = false) const&;
    [[nodiscard]] VirtualFSBuilder markDataless(std::string_view path, bool markEntry = false) &&;

    // Leaves the builder usable.
    [[nodiscard]] InMemoryFileSystem build() const;

    // Makes the directory and its missing ancestors known, each listed in its parent.
    void ensureDirectory(std::string_view path);

    [[nodiscard]] const std::string& root() const { return root_; }
    [[nodiscard]] std::uint64_t dev() const { return dev_; }

private:
    template <typename Change>
    VirtualFSBuilder changedCopy(Change&& change) const&
    {
        VirtualFSBuilder copy(*this);
        change(copy);
        return copy;
    }
    template <typename Change>
    VirtualFSBuilder changed(Change&& change) &&
    {
        change(*this);
        return std::move(*this);
    }

    void addDirectory(std::string_view path);
    void addTextFile(
        std::string_view path, std::string_view contents, std::optional<std::int64_t> size, std::int64_t modified);
    void addSymlink(std::string_view path, std::string_view target, std::int64_t allocated);
    void addAlias(std::string_view path, std::string_view target);
    void addInaccessible(std::string_view path);
    void addDataless(std::string_view path, bool markEntry);
    std::vector<RawEntry>& parentEntries(const std::string& path);
    std::uint64_t takeInode() { return nextInode_++; }

    std::string root_;
    std::uint64_t dev_ = 0;
    std::uint64_t nextInode_ = 1;
    TextMap<std::uint64_t> dirInode_;
    TextMap<std::vector<RawEntry>> childEntries_;
    TextHashSet inaccessible_;
    TextHashSet dataless_;
    std::map<std::string, std::string, std::less<>> aliases_; // ordered, so builds are repeatable
    TextMap<std::string> contents_;
};

} // namespace bytemere
