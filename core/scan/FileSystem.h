// The one way the core reads the disk: folder identity, folder listing, existence, file prefix.
#pragma once

#include "core/scan/DirIdentity.h"
#include "core/scan/DirReadResult.h"
#include "core/scan/FolderPlace.h"
#include "core/scan/OpenFolder.h"
#include "core/scan/WorkSharing.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace bytemere {

// Implementations hold no mutable state and are called from several threads at once
// (reader threads list folders while the walk tests paths). No call throws: failures are values.
class FileSystem {
public:
    // Marker files (property lists, JSON) are read up to this many bytes.
    static constexpr std::size_t markerFileLimit = 1048576;

    virtual ~FileSystem() = default;

    // Identity of the folder at `path`; none when nothing is there or it is not a folder. The real
    // file system follows a symbolic link at `path`: a link to a folder answers that folder's
    // identity, although readDirectory refuses to list the link.
    [[nodiscard]] virtual std::optional<DirIdentity> dirIdentity(const std::string& path) const = 0;

    // The entries of the folder at `path`; inaccessible, dataless or vanished instead of an error.
    [[nodiscard]] virtual DirReadResult readDirectory(const std::string& path) const = 0;

    // As `readDirectory` of `folder`'s path, offering the spare threads of `sharing`, when given, part
    // of a large folder's work (a file system that shares nothing ignores it). With `parent`, an open
    // folder this file system left in `keep` before, the folder is also the entry of `parent` that
    // its name names, and may be read from there without its whole path being built or walked again. With `listed`, the
    // identity the listing of the folder's parent gave it, which the file system may answer when it can tell cheaply
    // that the folder it read is still that one. With `keep`, a successful read may leave the folder open in it for the
    // reads of its subfolders; it stays empty when the file system keeps nothing open.
    [[nodiscard]] virtual DirReadResult readDirectoryFrom(const FolderPlace& folder, const OpenFolder* parent,
        const DirIdentity* listed, WorkSharing* sharing, std::unique_ptr<OpenFolder>* keep) const
    {
        (void)parent;
        (void)listed;
        (void)sharing;
        (void)keep;
        return readDirectory(folder.path());
    }

    // The folder at `path` as its parent's listing would describe it (its own allocated blocks and
    // modification time); none when the file system cannot tell, which counts it as occupying
    // nothing. The scan asks this of its root only, the one folder no listing of its describes.
    [[nodiscard]] virtual std::optional<RawEntry> describeFolder(const std::string& path) const
    {
        (void)path;
        return std::nullopt;
    }

    // Whether anything exists at `path`.
    [[nodiscard]] virtual bool exists(const std::string& path) const = 0;

    // At most the first `count` bytes of the file at `path` (raw bytes in a string); none when
    // it cannot be opened or read. The real file system follows a symbolic link at `path` and reads
    // only a regular file, without ever opening a FIFO, socket or device.
    [[nodiscard]] virtual std::optional<std::string> readPrefix(const std::string& path, std::size_t count) const = 0;

    // The first 1 MiB of a property-list or JSON file that a recognizer names.
    [[nodiscard]] std::optional<std::string> readMarkerFile(const std::string& path) const
    {
        return readPrefix(path, markerFileLimit);
    }

protected:
    FileSystem() = default;
    FileSystem(const FileSystem&) = default;
    FileSystem& operator=(const FileSystem&) = default;
};

} // namespace bytemere
