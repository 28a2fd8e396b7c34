// The file system over the real disk: folders listed through a DirectoryReading.
#pragma once

#include "core/scan/DirectoryReading.h"
#include "core/scan/FileSystem.h"

#include <memory>

namespace bytemere {

// Holds nothing but its reader, so copies are cheap and every call can run on any thread:
// each call opens and closes its own descriptor.
class RealFileSystem final : public FileSystem {
public:
    // Lists folders with a BulkDirectoryReader.
    RealFileSystem();
    explicit RealFileSystem(std::shared_ptr<const DirectoryReading> reader);

    // Follows a symbolic link at the path, which readDirectory then refuses to open. The device is
    // the full 64-bit device number.
    [[nodiscard]] std::optional<DirIdentity> dirIdentity(const std::string& path) const override;

    // Never follows a symbolic link at the path: nothing there, a link or a non-folder is vanished;
    // a folder that stands there but cannot be opened or listed is inaccessible (a failed open is
    // checked with one more look at the name, so a mount point whose automount fails stays). Never
    // dataless: Linux has no cloud-only placeholders.
    [[nodiscard]] DirReadResult readDirectory(const std::string& path) const override;
    // From `parent`, the folder is opened by its one name, with the same refusals as by its path: a
    // folder that is no longer there under that name is vanished, and one put in its place is
    // read with its own identity. A parent moved since is read where it now is. The `listed`
    // identity is answered when the folder's own entry in its listing gives the listed inode;
    // otherwise the open folder is asked. What `keep` holds is the folder's open descriptor.
    [[nodiscard]] DirReadResult readDirectoryFrom(const FolderPlace& folder, const OpenFolder* parent,
        const DirIdentity* listed, WorkSharing* sharing, std::unique_ptr<OpenFolder>* keep) const override;

    // Not following a symbolic link at the path, as readDirectory does not.
    [[nodiscard]] std::optional<RawEntry> describeFolder(const std::string& path) const override;

    // Whether the path resolves to anything; a dangling symbolic link does not exist.
    [[nodiscard]] bool exists(const std::string& path) const override;

    // Only regular files are read (links followed); a FIFO, device or folder gives none at once.
    [[nodiscard]] std::optional<std::string> readPrefix(const std::string& path, std::size_t count) const override;

private:
    std::shared_ptr<const DirectoryReading> reader_;
};

// Whether reading a file can no longer make the system download cloud-only contents. Linux has
// no such files, so nothing is ever materialised and the answer is always yes.
struct DatalessMaterialization {
    DatalessMaterialization() = delete;
    [[nodiscard]] static constexpr bool isDisabled() { return true; }
};

} // namespace bytemere
